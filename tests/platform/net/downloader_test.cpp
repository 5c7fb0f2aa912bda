// The downloader against a real server on 127.0.0.1. Nothing here waits for a
// fixed time: each test pumps, as the frame loop does, until what it expects
// has happened, and fails if that takes longer than a generous deadline.

#include "platform/net/downloader.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "faulty_server.hpp"
#include "http_test_server.hpp"
#include "nginx_test_server.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using oxyra::Handle;
using oxyra::net::Downloader;
using oxyra::net::DownloaderOptions;
using oxyra::net::DownloadFailure;
using oxyra::net::DownloadResult;
using oxyra::test::FaultyServer;
using oxyra::test::HttpTestServer;
using oxyra::test::NginxTestServer;
using oxyra::test::testBody;

namespace {

// Owns a fresh folder that goes, with everything in it, when the object does. It can't be copied,
// since two owners would remove the same folder. The fixtures declare it before their downloader:
// members are destroyed in reverse order, so the downloader ends while the folder it writes into
// still exists.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X's in the buffer it is given, so the template is a mutable
        // string and path_ is taken from it only after the call.
        std::string tmpl = (fs::temp_directory_path() / "oxyra-net-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Reads in binary so that bodies compare byte for byte. A file that can't be opened reads as an
// empty string, so a test that expects an empty body has to check separately that the file exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the content is on disk before the caller goes on. Parent folders are not created.
void writeFile(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

/// Temporary files of the downloader anywhere below `dir`.
std::vector<fs::path> partFiles(const fs::path& dir) {
    // Matches on ".part-", the same mark that partialDownloadOwner looks for, and searches
    // subfolders too because some tests download into one.
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".part-") != std::string::npos) found.push_back(e.path());
    return found;
}

/// Pumps like the frame loop until `done` holds; false after the deadline.
bool pumpUntil(Downloader& d, const std::function<bool()>& done, std::chrono::seconds limit = 10s) {
    // Callbacks run inside pump(), on this thread, so a condition on Results can only come true
    // through this loop. The condition is tested before the clock: one that already holds returns
    // true without a pump, and one that came true in the last round still counts although the
    // deadline has just passed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        d.pump();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Waits, pumping nothing, until `done` holds; false after the deadline.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 10s) {
    // Without a pump, finished downloads stay queued. Tests use this to let ready() build up to a
    // known number before the one pump() they want to observe, or to wait when the downloader is
    // already gone.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Records each result by URL; a second result for one download is a fault.
struct Results {
    // Results are keyed by the URL as it was requested, so downloads that share one Results need
    // different URLs. The callback from record() holds a pointer to this object, which must
    // therefore stay where it is until the last result has been delivered.
    std::map<std::string, DownloadResult> byUrl;
    int calls = 0;
    oxyra::net::DownloadCallback record() {
        return [this](const DownloadResult& r) {
            ++calls;
            // Looked up before the assignment below, which would replace an earlier result and
            // hide the duplicate.
            EXPECT_EQ(byUrl.count(r.url), 0u) << "second result for " << r.url;
            byUrl[r.url] = r;
        };
    }
};

/// A port on 127.0.0.1 that is bound but not listening: connecting is refused.
class RefusingPort {
public:
    // The address is zeroed, so the port asked for is 0 and the system picks a free one;
    // getsockname then tells which. Keeping the socket open without listen() reserves that port,
    // so no other program can start answering on it during the test.
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Passed to getsockname as the size of the buffer and overwritten by it with the size of
        // the address.
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A working server, a folder, a downloader with default options and a recorder. The order of the
// members matters: destruction runs backwards, so the downloader stops before the folder is
// removed and before the server goes.
class DownloaderTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a server that couldn't start shows
    // up as itself and not as a string of download errors.
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    HttpTestServer server;  // declared first: outlives the downloader
    TempDir dir;
    Downloader downloader;
    Results results;
};

// ------------------------------------------------------------ success

TEST_F(DownloaderTest, StoresBodiesExactlyAndReportsOnceFromPump) {
    struct Case {
        std::string path;
        std::string body;
    };
    // The server answers /data/<size>/<seed> with testBody(size, seed), so the expected content
    // can be computed here. The empty body is a case of its own: it must still leave a file, which
    // is why existence is asserted before the content is compared.
    const std::vector<Case> cases = {
        {"/data/0/1", ""},
        {"/data/1/2", testBody(1, 2)},
        {"/data/300001/3", testBody(300001, 3)},  // many writes, not a multiple of any buffer
        {"/redirect/5", "landed"},                // five redirects are followed
        {"/status/203", "status 203"},            // any 2xx is a success
    };
    std::vector<Handle> handles;
    for (std::size_t i = 0; i < cases.size(); ++i)
        handles.push_back(
            downloader.get(server.url(cases[i].path), dir / ("f" + std::to_string(i)), results.record()));
    // A download counts as active until pump() has delivered its result. All five still count
    // here, even if some transfers have already finished in the background.
    EXPECT_EQ(downloader.active(), cases.size());
    EXPECT_EQ(results.calls, 0) << "get() must never call back";
    for (const auto& h : handles) EXPECT_TRUE(h.active());

    ASSERT_TRUE(pumpUntil(downloader, [&] { return results.calls == int(cases.size()); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const auto& r = results.byUrl.at(server.url(cases[i].path));
        EXPECT_FALSE(r.isError) << r.error;
        EXPECT_EQ(r.status, cases[i].path == "/status/203" ? 203 : 200);
        EXPECT_EQ(r.file, dir / ("f" + std::to_string(i)));
        ASSERT_TRUE(fs::exists(r.file));
        EXPECT_EQ(readFile(r.file), cases[i].body);
        EXPECT_FALSE(handles[i].active());
    }
    EXPECT_EQ(downloader.active(), 0u);
    EXPECT_TRUE(partFiles(dir.path()).empty());
    for (auto& h : handles) h.cancel();  // cancelling a finished download does nothing
    // One more pump after the cancels shows that no result is delivered a second time.
    downloader.pump();
    EXPECT_EQ(results.calls, int(cases.size()));
}

TEST_F(DownloaderTest, EightyAtOnceAllEndWithTheirOwnContentOverFewReusedConnections) {
    // A course download: 80 at once to one host, then, as the next visit
    // does, 80 more. They share the default 8 connections, which stay open
    // from the first batch to the second.
    constexpr int n = 80;
    // Both batches write to the same file names but ask for different seeds: file3.bin first holds
    // testBody(102400, 3) and then testBody(102400, 83). A file left over from the first batch
    // would therefore fail the comparison in the second.
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        Results got;
        std::vector<Handle> handles;
        for (int i = 0; i < n; ++i)
            handles.push_back(downloader.get(server.url("/data/102400/" + std::to_string(batch * n + i)),
                                             dir / ("file" + std::to_string(i) + ".bin"), got.record()));
        ASSERT_TRUE(pumpUntil(downloader, [&] { return got.calls == n; }));
        for (int i = 0; i < n; ++i) {
            const auto& r = got.byUrl.at(server.url("/data/102400/" + std::to_string(batch * n + i)));
            ASSERT_FALSE(r.isError) << r.error;
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(readFile(r.file), testBody(102400, batch * n + i)) << r.file;
        }
        EXPECT_EQ(downloader.active(), 0u);
        EXPECT_TRUE(partFiles(dir.path()).empty());
        // The limit stays the same after the second batch, so its 80 downloads have to go over
        // connections that the first batch opened.
        EXPECT_LE(server.dataConnections(), DownloaderOptions{}.maxHostConnections);
    }
}

/// A download that goes on and on must not hold back the ones started with
/// it: they take connections of their own (or share it, over HTTP/2). All start
/// in the same frame, before anything tells whether the server multiplexes.
void expectOthersPassALongDownload(HttpTestServer& server, const fs::path& dir,
                                   const DownloaderOptions& options) {
    // Starts /slow, which doesn't end until the server is released, and 20 small downloads right
    // behind it. The server is never released here, so 20 results can only be those of the small
    // ones. The assertion below returns from this helper alone, not from the test that called it.
    Downloader d(options);
    Results got;
    Handle slow = d.get(server.url("/slow"), dir / "slow", got.record());
    std::vector<Handle> handles;
    for (int i = 0; i < 20; ++i)
        handles.push_back(d.get(server.url("/data/3000/" + std::to_string(i)),
                                dir / ("d" + std::to_string(i)), got.record()));
    ASSERT_TRUE(pumpUntil(d, [&] { return got.calls == 20; }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(readFile(dir / ("d" + std::to_string(i))), testBody(3000, i));
    // Shows that the long download had really reached the server and was running beside the
    // others, not waiting in a queue behind them.
    EXPECT_EQ(server.slowStarted, 1);
    EXPECT_TRUE(slow.active());
    slow.cancel();
}

TEST_F(DownloaderTest, ALongDownloadDoesNotHoldBackTheNextOnes) {
    expectOthersPassALongDownload(server, dir.path(), {});
}

// ------------------------------------------------------------ failures

TEST_F(DownloaderTest, FailuresEndInErrorsAndLeaveNothingBehind) {
    // Stays alive for the whole test so that its port goes on refusing connections.
    RefusingPort refusing;
    const fs::path sub = dir / "folder";
    fs::create_directory(sub);
    const fs::path existing = sub / "existing";
    const fs::path occupied = sub / "occupied";  // a folder where the file should go
    fs::create_directory(occupied);
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x";

    struct Case {
        std::string what;
        std::string url;
        fs::path destination;
        std::string errorMentions;
        bool keepsGoodFile;  // a good file is at the destination beforehand
        DownloadFailure failure;
    };
    using F = DownloadFailure;
    const std::vector<Case> cases = {
        {"connection refused", refusedUrl, existing, "refused", true, F::NoConnection},
        {"body cut short", server.url("/truncated"), existing, "partial", true, F::CutOff},
        {"six redirects", server.url("/redirect/6"), existing, "redirect", true, F::ServerError},
        {"redirect off http", server.url("/redirect-to-file"), existing, "not supported", true, F::ServerError},
        {"ftp URL", "ftp://127.0.0.1/file", existing, "http", true, F::Other},
        {"file URL", "file:///etc/hostname", existing, "http", true, F::Other},
        {"no scheme", "127.0.0.1/data/1/1", existing, "http", true, F::Other},
        {"empty URL", "", existing, "http", true, F::Other},
        {"upper-case scheme accepted", "HTTP://127.0.0.1:1/x", sub / "none" / "f", "cannot create", false,
         F::Other},
        {"missing folder", server.url("/data/10/1"), sub / "none" / "f", "none", false, F::Other},
        {"relative destination", server.url("/data/10/1"), "relative/f", "absolute", false, F::Other},
        {"destination is a folder", server.url("/data/10/1"), occupied, "directory", false, F::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so that damage done by one case can't carry over into the
        // next.
        writeFile(existing, "good old content");
        Results got;
        const int servedBefore = server.dataServed;
        Handle h = downloader.get(c.url, c.destination, got.record());
        EXPECT_EQ(got.calls, 0) << "refusals too are delivered by pump()";
        ASSERT_TRUE(pumpUntil(downloader, [&] { return got.calls == 1; }));
        // Even an empty or malformed URL comes back in the result just as it was given, otherwise
        // this lookup would throw.
        const DownloadResult& r = got.byUrl.at(c.url);
        EXPECT_TRUE(r.isError);
        EXPECT_FALSE(r.error.empty());
        EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
        EXPECT_EQ(r.failure, c.failure) << r.error;
        // Stays 0 even for the truncated body, where the server had begun to answer: a status is
        // not reported for a transfer that broke off.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file, c.destination);
        EXPECT_FALSE(h.active());
        // In the truncated case part of a body did arrive. The old file surviving shows that
        // received bytes don't go straight to the destination.
        if (c.keepsGoodFile) {
            EXPECT_EQ(readFile(existing), "good old content");
        }
        if (c.what == "missing folder") {
            // The destination is checked before the network is used, so the server's count must
            // not have moved.
            EXPECT_EQ(server.dataServed, servedBefore) << "no request was made";
        }
        EXPECT_TRUE(fs::is_directory(occupied));
        EXPECT_TRUE(partFiles(dir.path()).empty());
    }
    EXPECT_EQ(downloader.active(), 0u);
    // Nothing was created on the way.
    EXPECT_FALSE(fs::exists(sub / "none"));
    // A relative destination would have been resolved against the working directory, so that is
    // where a stray folder would turn up.
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

TEST_F(DownloaderTest, ServerThatStopsSendingEndsInTimeoutError) {
    DownloaderOptions o;
    o.lowSpeedTime = 1s;  // the app's 30 s, shortened
    Downloader impatient(o);
    Results got;
    // No handle is kept: after detach() the download runs on by itself and its result must still
    // arrive.
    impatient.get(server.url("/stall"), dir / "stalled", got.record()).detach();
    ASSERT_TRUE(pumpUntil(impatient, [&] { return got.calls == 1; }));
    const auto& r = got.byUrl.begin()->second;
    EXPECT_TRUE(r.isError);
    // The first letter is left out so that both "Timeout" and "timeout" match.
    EXPECT_NE(r.error.find("imeout"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(dir / "stalled"));
    EXPECT_TRUE(partFiles(dir.path()).empty());
}

// ------------------------------------------------------------ network faults

/// A downloader with the app's settings except for shorter waits and a 1 MiB
/// cap, beside a well-behaved server and one that misbehaves.
class NetworkFaultTest : public ::testing::Test {
protected:
    // 1048576 bytes, which the error messages show as "1 MiB".
    static constexpr std::uint64_t kCap = 1 << 20;
    static DownloaderOptions options() {
        DownloaderOptions o;
        // curl averages the speed over its last few seconds, so after a burst
        // a limit of 1 byte/s would take that long to notice a stall.
        o.lowSpeedLimit = 100000;
        // With the raised limit, a transfer that stays below 100000 bytes a second for one second
        // is given up, well within the ten seconds that pumpUntil allows.
        o.lowSpeedTime = 1s;
        o.maxBodyBytes = kCap;
        o.allowFileScheme = true;  // even so, no redirect leads to a file
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(faulty.ok());
    }
    /// An HTTP/1.1 response head with these header lines.
    static std::string head(const std::string& statusLine, const std::string& headers) {
        // Each header line must bring its own line end; the last one added here is the blank line
        // that closes the head. For example, "200 OK" with "Content-Length: 4\r\n" becomes
        // "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", and the body can be appended directly.
        return "HTTP/1.1 " + statusLine + "\r\n" + headers + "\r\n";
    }

    HttpTestServer server;
    FaultyServer faulty;
    RefusingPort refusing;
    TempDir dir;
    // Declared last and so destroyed first, while both servers and the folder are still there.
    Downloader downloader{options()};
};

TEST_F(NetworkFaultTest, EachFaultEndsInAnErrorStoresNothingAndTheNextDownloadWorks) {
    using Then = FaultyServer::Then;
    // Half of the 100000 bytes that the cut-off cases announce, so those transfers always end with
    // 50000 bytes missing.
    const std::string half(50000, 'h');
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x";
    struct Case {
        std::string what;
        std::string path;  // on the faulty server, with this reply; or a whole URL
        FaultyServer::Reply reply;
        std::string errorMentions;
        long status;
        DownloadFailure failure;
    };
    using F = DownloadFailure;
    // The kind of failure depends on how far the exchange got. /silent sends nothing and is
    // NoAnswer, while /stall sends a head and half a body before going quiet and is CutOff,
    // although both end in a timeout. A status is set only where the server's final answer was
    // itself an error, such as 404. /big sends just 50000 bytes of its announced 2097152, so it
    // must be refused for the announcement, whereas /flood announces nothing and must be stopped
    // by counting.
    const std::vector<Case> cases = {
        {"connection refused", refusedUrl, {}, "refused", 0, F::NoConnection},
        {"hangs up without a word", "/nothing", {"", Then::HangUp}, "nothing", 0, F::NoAnswer},
        {"reset mid-body",
         "/reset",
         {head("200 OK", "Content-Length: 100000\r\n") + half, Then::Reset},
         "reset",
         0, F::CutOff},
        {"body shorter than its length",
         "/short",
         {head("200 OK", "Content-Length: 100000\r\n") + half, Then::HangUp},
         "partial",
         0, F::CutOff},
        {"stalls mid-body",
         "/stall",
         {head("200 OK", "Content-Length: 100000\r\n") + half, Then::Hold},
         "imeout",
         0, F::CutOff},
        {"never answers", "/silent", {"", Then::Hold}, "imeout", 0, F::NoAnswer},
        {"not HTTP at all", "/ssh", {"SSH-2.0-OpenSSH_9.2\r\n", Then::HangUp}, "HTTP/0.9", 0, F::ServerError},
        {"TLS to a plain server", "https" + server.url("/data/10/1").substr(4), {}, "SSL", 0, F::NoConnection},
        {"404 with a body", server.url("/missing"), {}, "HTTP 404", 404, F::ServerError},
        {"500 on a kept connection", server.url("/status/500"), {}, "HTTP 500", 500, F::ServerError},
        {"500, then hangs up",
         "/500",
         {head("500 Internal Server Error", "Content-Length: 4\r\n") + "oops", Then::HangUp},
         "HTTP 500",
         500, F::ServerError},
        {"redirect without a target",
         "/moved",
         {head("301 Moved Permanently", "Content-Length: 0\r\n")},
         "HTTP 301",
         301, F::ServerError},
        {"error page without end",
         "/flood-404",
         {head("404 Not Found", "Connection: close\r\n"), Then::Flood},
         "HTTP 404",
         404, F::ServerError},
        {"redirect to file://",
         "/to-file",
         {head("302 Found", "Location: file:///etc/hostname\r\nContent-Length: 0\r\n")},
         "not supported",
         0, F::ServerError},
        {"redirect to ftp://",
         "/to-ftp",
         {head("302 Found", "Location: ftp://127.0.0.1:" + std::to_string(refusing.port()) +
                                "/x\r\nContent-Length: 0\r\n")},
         "not supported",
         0, F::ServerError},
        {"announces more than the cap",
         "/big",
         {head("200 OK", "Content-Length: " + std::to_string(2 * kCap) + "\r\n") + half, Then::Hold},
         "larger than the 1 MiB",
         0, F::ServerError},
        {"sends more than the cap",
         "/flood",
         {head("200 OK", "Connection: close\r\n"), Then::Flood},
         "larger than the 1 MiB",
         0, F::ServerError},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        std::string url = c.path;
        // A path is served by the faulty server with this case's reply. Anything else is already a
        // whole URL, aimed at the refusing port or the well-behaved server, and its reply is left
        // empty.
        if (c.path.starts_with("/")) {
            faulty.on(c.path, c.reply);
            url = faulty.url(c.path);
        }
        Results got;
        downloader.get(url, dir / "got", got.record()).detach();
        ASSERT_TRUE(pumpUntil(downloader, [&] { return got.calls == 1; }));
        const DownloadResult& r = got.byUrl.at(url);
        EXPECT_TRUE(r.isError);
        EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
        EXPECT_EQ(r.status, c.status) << r.error;
        EXPECT_EQ(r.failure, c.failure) << r.error;
        // Nothing may be stored, not even the part of the body that arrived before the fault.
        EXPECT_FALSE(fs::exists(dir / "got"));
        EXPECT_TRUE(partFiles(dir.path()).empty());

        // The same downloader goes on working.
        const std::string next = server.url("/data/5000/" + std::to_string(i));
        // Uses the same downloader on purpose: a connection or transfer left in a bad state by the
        // fault would show up here. The case's index serves as the seed, so every round expects
        // different content.
        downloader.get(next, dir / "next", got.record()).detach();
        ASSERT_TRUE(pumpUntil(downloader, [&] { return got.calls == 2; }));
        EXPECT_FALSE(got.byUrl.at(next).isError) << got.byUrl.at(next).error;
        EXPECT_EQ(readFile(dir / "next"), testBody(5000, static_cast<unsigned>(i)));
        // Removed so that the next round can't pass by reading this round's file.
        fs::remove(dir / "next");
    }
    EXPECT_EQ(downloader.active(), 0u);
}

TEST_F(NetworkFaultTest, BodiesUpToTheCapAreStoredAndOneByteMoreIsNot) {
    // Sends no Content-Length, so the end of the body is marked by the connection closing and the
    // downloader can learn the size only by counting what arrives. The seed 5 matches the /data/
    // URLs below, which lets one comparison serve all four cases.
    const auto closeDelimited = [&](std::uint64_t size) {
        return FaultyServer::Reply{head("200 OK", "Connection: close\r\n") + testBody(size, 5)};
    };
    faulty.on("/cap", closeDelimited(kCap));
    faulty.on("/over", closeDelimited(kCap + 1));
    struct Case {
        std::string what;
        std::string url;
        std::uint64_t size;
        bool stored;
    };
    // Covers the limit from both sides and by both ways of learning the size: 1048576 bytes are
    // stored and 1048577 are not, whether the length was announced or had to be counted.
    const std::vector<Case> cases = {
        {"announced: the cap", server.url("/data/" + std::to_string(kCap) + "/5"), kCap, true},
        {"announced: one byte over", server.url("/data/" + std::to_string(kCap + 1) + "/5"), kCap + 1, false},
        {"no length: the cap", faulty.url("/cap"), kCap, true},
        {"no length: one byte over", faulty.url("/over"), kCap + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Results got;
        downloader.get(c.url, dir / "body", got.record()).detach();
        ASSERT_TRUE(pumpUntil(downloader, [&] { return got.calls == 1; }));
        const DownloadResult& r = got.byUrl.at(c.url);
        EXPECT_EQ(r.isError, !c.stored) << r.error;
        if (c.stored) {
            EXPECT_EQ(readFile(dir / "body"), testBody(c.size, 5));
        } else {
            // The whole message is compared here, so the announced and the counted case must word
            // it alike.
            EXPECT_EQ(r.error, "the download is larger than the 1 MiB allowed");
            EXPECT_FALSE(fs::exists(dir / "body"));
        }
        EXPECT_TRUE(partFiles(dir.path()).empty());
        // Removing a file that isn't there is no error for fs::remove, so this also serves the
        // cases that stored nothing.
        fs::remove(dir / "body");
    }
}

// ------------------------------------------------------------ what is stored

TEST_F(NetworkFaultTest, APngDownloadStoresOnlyAWholePngAndNoCodedBodyIsStored) {
    using oxyra::net::Body;
    using Then = FaultyServer::Then;
    const std::string png = oxyra::test::testPng(40, 30);
    const std::string login =
        "<!DOCTYPE html><html><body><form>Log in to the guest Wi-Fi</form></body></html>";
    // The length is passed explicitly because the literal contains zero bytes; read as a plain C
    // string it would end after the first three.
    const std::string gzipped = std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + png;  // the shape is enough
    const auto ok = [&](const std::string& headers, const std::string& body, Then then = Then::HangUp) {
        return FaultyServer::Reply{head("200 OK", headers) + body, then};
    };
    const auto length = [](const std::string& body) {
        return "Content-Length: " + std::to_string(body.size()) + "\r\n";
    };
    // The target of the redirect case below. It must be in place before the loop starts, because
    // the loop registers only each case's own path.
    faulty.on("/portal", ok("Content-Type: text/html\r\n" + length(login), login));
    struct Case {
        std::string what;
        FaultyServer::Reply reply;
        Body body;
        std::string errorMentions;  // empty: stored as sent
    };
    // The two replies cut to 60 bytes differ in who can notice. With a Content-Length the transfer
    // itself comes up short and the error says "partial"; without one, the closed connection looks
    // like a normal end and only the check of the PNG finds the damage. The identity case shows
    // that a Content-Encoding header alone is not refused, only an actual coding.
    const std::vector<Case> cases = {
        {"a whole PNG", ok(length(png), png), Body::Png, ""},
        {"a whole PNG, its end told by the hang-up", ok("Connection: close\r\n", png), Body::Png, ""},
        {"a login page after a redirect",
         {head("302 Found", "Location: /portal\r\nContent-Length: 0\r\n")},
         Body::Png,
         oxyra::net::kNotAPicture},
        {"an empty body", ok("Content-Length: 0\r\n", ""), Body::Png, oxyra::net::kNotAPicture},
        {"cut by a closed connection, no length", ok("Connection: close\r\n", png.substr(0, 60)), Body::Png,
         oxyra::net::kNotAPicture},
        {"shorter than its length", ok(length(png), png.substr(0, 60)), Body::Png, "partial"},
        {"gzip-coded", ok("Content-Encoding: gzip\r\n" + length(gzipped), gzipped), Body::Png,
         "encoded (gzip)"},
        // Any body, as the caller asked: but never a coded one.
        {"a login page, any body", ok(length(login), login), Body::Any, ""},
        {"gzip-coded, any body", ok("Content-Encoding: x-gzip\r\n" + length(gzipped), gzipped), Body::Any,
         "encoded (x-gzip)"},
        {"coded twice, any body",
         ok("Content-Encoding: gzip\r\ncontent-encoding: br\r\n" + length(gzipped), gzipped), Body::Any,
         "encoded (gzip,br)"},
        {"identity, any body", ok("Content-Encoding: identity\r\n" + length(login), login), Body::Any, ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string path = "/case" + std::to_string(i);
        faulty.on(path, c.reply);
        // Put back before each case: a successful download must replace this file and a failed one
        // must leave it as it is.
        writeFile(dir / "picture.png", "good old picture");
        Results got;
        downloader.get(faulty.url(path), dir / "picture.png", got.record(), c.body).detach();
        ASSERT_TRUE(pumpUntil(downloader, [&] { return got.calls == 1; }));
        const DownloadResult& r = got.byUrl.at(faulty.url(path));
        EXPECT_EQ(r.isError, !c.errorMentions.empty()) << r.error;
        if (c.errorMentions.empty()) {
            // What was stored is compared with the reply after its head. The head ends at the
            // first blank line, and the 4 skips the "\r\n\r\n" itself.
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(readFile(dir / "picture.png"),
                      c.reply.bytes.substr(c.reply.bytes.find("\r\n\r\n") + 4));
        } else {
            EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
            // The server did answer 200 in these cases, but a body that was turned down is
            // reported without a status.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(readFile(dir / "picture.png"), "good old picture");
            if (c.errorMentions == oxyra::net::kNotAPicture) {
                EXPECT_EQ(r.failure, DownloadFailure::NotAPicture);
            }
        }
        if (c.errorMentions.empty()) {
            EXPECT_EQ(r.failure, DownloadFailure::None);
        }
        EXPECT_TRUE(partFiles(dir.path()).empty());
    }
    // Nothing asks for a coded body.
    for (const auto& request : faulty.requests())
        EXPECT_EQ(request.find("ccept-Encoding"), std::string::npos) << request;
}

// A server that keeps sending, but very slowly, never falls silent. Two separate limits have to
// catch it: the minimum speed, and the deadline for the whole transfer.
TEST_F(NetworkFaultTest, ATricklingServerEndsInATimeout) {
    using Then = FaultyServer::Then;
    faulty.on("/trickle", {head("200 OK", "Content-Length: 100000\r\n"), Then::Trickle});
    struct Case {
        std::string what;
        DownloaderOptions options;
        std::string errorMentions;
    };
    DownloaderOptions slow;  // the app's 1 kB/s, over 1 s instead of 15
    slow.lowSpeedTime = 1s;
    DownloaderOptions overdue;  // a speed that passes, for longer than the deadline
    overdue.lowSpeedLimit = 1;
    overdue.transferDeadline = 1s;
    // Both messages must contain "imeout" as well as their own text, so the caller sees a timeout
    // either way and the log still tells which limit was hit.
    const std::vector<Case> cases = {
        {"too slow", slow, "Operation too slow"},
        {"too long", overdue, "took longer than 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Options are given when a downloader is made, so each case needs one of its own.
        Downloader d(c.options);
        Results got;
        d.get(faulty.url("/trickle"), dir / "got", got.record()).detach();
        ASSERT_TRUE(pumpUntil(d, [&] { return got.calls == 1; }));
        const DownloadResult& r = got.byUrl.begin()->second;
        EXPECT_TRUE(r.isError);
        EXPECT_NE(r.error.find("imeout"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
        EXPECT_EQ(r.failure, DownloadFailure::CutOff);  // the answer had begun
        EXPECT_FALSE(fs::exists(dir / "got"));
        EXPECT_TRUE(partFiles(dir.path()).empty());
    }
}

TEST_F(DownloaderTest, WaitingForAFreeConnectionDoesNotCountAgainstTheDeadline) {
    // One connection, two downloads of 1.2 s each: the second waits for the
    // first and ends 2.4 s after it was started, within its 2 s all the same.
    DownloaderOptions o;
    o.maxHostConnections = 1;
    o.transferDeadline = 2s;
    Downloader d(o);
    // The n in the query has no bearing on the expected body. It makes the two URLs differ, as
    // Results takes a second result for the same URL as a fault.
    for (int i = 0; i < 2; ++i)
        d.get(server.url("/paced/1200?n=" + std::to_string(i)), dir / ("f" + std::to_string(i)),
              results.record())
            .detach();
    ASSERT_TRUE(pumpUntil(d, [&] { return results.calls == 2; }));
    for (int i = 0; i < 2; ++i) {
        const auto& r = results.byUrl.at(server.url("/paced/1200?n=" + std::to_string(i)));
        EXPECT_FALSE(r.isError) << r.error;
        EXPECT_EQ(readFile(r.file), testBody(10000, 1));
    }
    EXPECT_EQ(server.dataConnections(), 0u);
}

// ------------------------------------------------------------ file://

TEST(DownloaderFiles, FileUrlsReadRegularFilesOnlyAndOnlyWhenAllowed) {
    // Sources and destinations live in separate folders, so the search for temporary files sees
    // only what the downloader wrote.
    TempDir src;
    TempDir dir;
    writeFile(src / "a b.png", testBody(3000, 1));
    // One byte more than the 4096 allowed below.
    writeFile(src / "large", testBody(4097, 2));
    fs::create_directory(src / "folder");
    ASSERT_EQ(::mkfifo((src / "pipe").c_str(), 0600), 0);  // would block a plain open()
    const std::string base = "file://" + src.path().string();

    DownloaderOptions o;
    o.allowFileScheme = true;
    o.maxBodyBytes = 4096;
    Downloader d(o);
    struct Case {
        std::string what;
        std::string url;
        std::string errorMentions;  // empty: succeeds with "a b.png"
    };
    // The first two cases reach the same file: "%20" has to be decoded to the space in its name,
    // the scheme may be in upper case, and localhost is accepted as the host. The pipe and the
    // device must be recognised as such before any read, since one could block and the other never
    // ends.
    const std::vector<Case> cases = {
        {"a file", base + "/a%20b.png", ""},
        {"a file on localhost", "FILE://localhost" + src.path().string() + "/a%20b.png", ""},
        {"a missing file", base + "/none.png", "No such file"},
        {"a folder", base + "/folder", "not a regular file"},
        {"a pipe", base + "/pipe", "not a regular file"},
        {"a device", "file:///dev/zero", "not a regular file"},
        {"over the cap", base + "/large", "larger than the 4 KiB allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Results got;
        d.get(c.url, dir / "copy", got.record()).detach();
        ASSERT_TRUE(pumpUntil(d, [&] { return got.calls == 1; }));
        const DownloadResult& r = got.byUrl.at(c.url);
        EXPECT_EQ(r.isError, !c.errorMentions.empty()) << r.error;
        // No HTTP exchange takes place, so the status is 0 on success too; isError is what tells
        // the outcome.
        EXPECT_EQ(r.status, 0);
        if (c.errorMentions.empty()) {
            EXPECT_EQ(readFile(dir / "copy"), testBody(3000, 1));
        } else {
            EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
            EXPECT_FALSE(fs::exists(dir / "copy"));
        }
        EXPECT_TRUE(partFiles(dir.path()).empty());
        fs::remove(dir / "copy");
    }

    // Without the option a file:// URL is refused before anything is read.
    Downloader plain;
    Results got;
    plain.get(base + "/a%20b.png", dir / "copy", got.record()).detach();
    ASSERT_TRUE(pumpUntil(plain, [&] { return got.calls == 1; }));
    EXPECT_TRUE(got.byUrl.begin()->second.isError);
    EXPECT_NE(got.byUrl.begin()->second.error.find("only http:// and https://"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "copy"));
}

// ------------------------------------------------------------ cancelling

TEST_F(DownloaderTest, CancelMidTransferReportsNothingAndLeavesNoFile) {
    const fs::path dest = dir / "slow.bin";
    Handle h = downloader.get(server.url("/slow"), dest, results.record());
    // The first 64 KiB are sent and being written to the temporary file.
    std::vector<fs::path> parts;
    // The conditions are tested in this order so that parts[0] is touched only once there is
    // exactly one file. The list is kept outside the lambda because the name is checked
    // afterwards.
    ASSERT_TRUE(pumpUntil(downloader, [&] {
        parts = partFiles(dir.path());
        return server.slowStarted == 1 && parts.size() == 1 && fs::file_size(parts[0]) > 0;
    }));
    EXPECT_TRUE(h.active());
    // Its name tells a later start which process writes it.
    EXPECT_EQ(oxyra::net::partialDownloadOwner(parts[0].filename().string()), ::getpid()) << parts[0];

    h.cancel();
    EXPECT_FALSE(h.active());
    EXPECT_EQ(downloader.active(), 0u);
    // No pump() lies between the cancel and this check, so the removal can't have been left to a
    // later pump.
    EXPECT_TRUE(partFiles(dir.path()).empty()) << "removed by cancel() itself";

    // The connection is closed: once the server goes on sending, it fails.
    server.release();
    // The server notices the closed connection only when it tries to send again, which is why it
    // had to be released first.
    ASSERT_TRUE(pumpUntil(downloader, [&] { return server.slowAborted == 1; }));
    downloader.pump();
    EXPECT_EQ(results.calls, 0);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_TRUE(partFiles(dir.path()).empty());
    h.cancel();  // twice: harmless
}

TEST_F(DownloaderTest, CallbackMayStartAnotherAndCancelItself) {
    // Both handles are declared before the callback that refers to them. The first is already
    // assigned when the callback runs, because get() never calls back itself and delivery waits
    // for pump().
    Handle first;
    Handle second;
    first = downloader.get(server.url("/data/1000/1"), dir / "a", [&](const DownloadResult& r) {
        results.record()(r);
        first.cancel();  // its own, already ending: harmless
        second = downloader.get(server.url("/data/2000/2"), dir / "b", results.record());
    });
    // The second download is started from inside pump(), by the first one's callback. Reaching two
    // results shows that the downloader copes with a new entry while it is delivering.
    ASSERT_TRUE(pumpUntil(downloader, [&] { return results.calls == 2; }));
    EXPECT_EQ(readFile(dir / "a"), testBody(1000, 1));
    EXPECT_EQ(readFile(dir / "b"), testBody(2000, 2));
    EXPECT_FALSE(second.active());
    EXPECT_EQ(downloader.active(), 0u);
}

TEST_F(DownloaderTest, CallbackCancelsOthersRunningOrAlreadyFinished) {
    // a and b finish; c keeps running. Whichever of a and b is delivered first
    // cancels the other two: b's result is already queued in the same pump.
    std::map<std::string, Handle> h;
    // The name is captured by value because the argument is a temporary that is gone by the time
    // the callback runs. The map is captured by reference, so the callback sees all three handles
    // although they are filled in after it was made.
    auto cancelOthers = [&](const std::string& self) {
        return [&, self](const DownloadResult& r) {
            results.record()(r);
            for (auto& [name, handle] : h)
                if (name != self) handle.cancel();
        };
    };
    h["a"] = downloader.get(server.url("/data/5000/1"), dir / "a", cancelOthers("a"));
    h["b"] = downloader.get(server.url("/data/5000/2"), dir / "b", cancelOthers("b"));
    h["c"] = downloader.get(server.url("/slow"), dir / "c", cancelOthers("c"));

    // Waits without pumping, so that a and b are both queued and c is under way before the single
    // pump() below. Pumping here could deliver a before b had finished, and the case of a result
    // cancelled while queued would not be tested.
    ASSERT_TRUE(waitUntil([&] { return downloader.ready() == 2 && server.slowStarted == 1; }));
    downloader.pump();
    // Two results were ready, yet one pump delivers one: the winner's callback cancelled the other
    // before its turn came.
    ASSERT_EQ(results.calls, 1);
    // Which of the two finished first is up to the network, so the checks follow the winner
    // instead of assuming one.
    const std::string winner = results.byUrl.count(server.url("/data/5000/1")) ? "a" : "b";
    const std::string loser = winner == "a" ? "b" : "a";
    EXPECT_EQ(readFile(dir / winner), testBody(5000, winner == "a" ? 1 : 2));
    EXPECT_FALSE(fs::exists(dir / loser)) << "a finished body whose job was cancelled";
    EXPECT_FALSE(fs::exists(dir / "c"));
    EXPECT_TRUE(partFiles(dir.path()).empty());
    EXPECT_EQ(downloader.active(), 0u);

    server.release();
    ASSERT_TRUE(pumpUntil(downloader, [&] { return server.slowAborted == 1; }));
    downloader.pump();
    EXPECT_EQ(results.calls, 1);
    EXPECT_TRUE(partFiles(dir.path()).empty());
}

TEST_F(DownloaderTest, RunningCountsLiveDownloadsWithoutAQueuedResult) {
    // A cancelled download's result may still wait in the queue; it must not
    // stand in for a live download that has not ended (a headless frame waits
    // for running() to reach 0).
    Handle fast = downloader.get(server.url("/data/5000/1"), dir / "fast", results.record());
    Handle slow = downloader.get(server.url("/slow"), dir / "slow", results.record());
    // One download has ended and one is live, so active() is 2, ready() is 1 and running() is 1.
    ASSERT_TRUE(waitUntil([&] { return downloader.ready() == 1 && server.slowStarted == 1; }));
    EXPECT_EQ(downloader.running(), 1u);
    fast.cancel();
    EXPECT_EQ(downloader.active(), 1u);
    EXPECT_EQ(downloader.ready(), 1u);  // the cancelled result, dropped at the next pump
    // Here active() and ready() are both 1. Subtracting one from the other would give 0 while the
    // slow download is still going, so a cancelled result must not be taken off the count.
    EXPECT_EQ(downloader.running(), 1u);
    server.release();
    // Nothing is pumped while waiting: running() falls to 0 as soon as the slow transfer ends,
    // with its result still undelivered.
    ASSERT_TRUE(waitUntil([&] { return downloader.running() == 0; }));
    downloader.pump();
    // The one call is the slow download's. The cancelled result is dropped without its callback,
    // and its file never appears at the destination.
    EXPECT_EQ(results.calls, 1);
    EXPECT_FALSE(fs::exists(dir / "fast"));
}

TEST_F(DownloaderTest, DestroyingTheDownloaderCancelsEverything) {
    std::vector<Handle> handles;
    int calls = 0;
    {
        // The inner scope ends the downloader while the server, the folder and the handles live
        // on, so that what it left behind can be examined.
        Downloader d;
        for (int i = 0; i < 5; ++i)
            handles.push_back(d.get(server.url("/slow"), dir / ("slow" + std::to_string(i)),
                                    [&](const DownloadResult&) { ++calls; }));
        for (int i = 0; i < 20; ++i)
            handles.push_back(d.get(server.url("/data/50000/" + std::to_string(i)),
                                    dir / ("data" + std::to_string(i)),
                                    [&](const DownloadResult&) { ++calls; }));
        // Some finished and waiting for a pump that never comes, some mid-way.
        ASSERT_TRUE(waitUntil([&] { return server.slowStarted == 5 && d.ready() > 0; }));
        // All 5 slow and 20 quick downloads still count, including those whose results are ready,
        // because nothing has been pumped.
        EXPECT_EQ(d.active(), 25u);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no destination and no temporary file";
    for (auto& h : handles) {
        EXPECT_FALSE(h.active());
        h.cancel();  // the downloader is gone: harmless
    }
    server.release();
    // There is no downloader left to pump, hence waitUntil. Once released, the server has to find
    // all five connections closed.
    ASSERT_TRUE(waitUntil([&] { return server.slowAborted == 5; }));
}

// ------------------------------------------------------------ HTTPS

class HttpsTest : public ::testing::Test {
protected:
    // Makes a certificate and starts the TLS server with it. Skipping or failing here also keeps
    // the test body from running, so the tests may use the server without checking that it exists.
    void SetUp() override {
        if (std::system("openssl version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the openssl command is not installed";
        // A self-signed certificate for the address 127.0.0.1 only.
        const std::string cmd =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
            " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
            " -keyout '" +
            (keys / "key.pem").string() + "' -out '" + cert().string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        // Built only now because the server reads the key and certificate files, which didn't
        // exist when the fixture was constructed. That is why the member is an optional.
        server.emplace(cert().string(), (keys / "key.pem").string());
        ASSERT_TRUE(server->ok());
    }
    fs::path cert() const { return keys / "cert.pem"; }
    fs::path key() const { return keys / "key.pem"; }

    TempDir keys;
    TempDir dir;
    std::optional<HttpTestServer> server;
    // A second server without TLS, for the redirects between the two schemes and for checking that
    // a downloader still works after a refused certificate.
    HttpTestServer plain;
};

TEST_F(HttpsTest, CertificatesAreVerified) {
    struct Case {
        std::string what;
        bool trustTheCertificate;
        std::string host;
        bool succeeds;
    };
    // The certificate names only the address 127.0.0.1. Reaching the same server as localhost must
    // fail even when the certificate itself is trusted, so the name is checked as well as the
    // signature.
    const std::vector<Case> cases = {
        {"self-signed, system store", false, "127.0.0.1", false},
        {"trusted, matching address", true, "127.0.0.1", true},
        {"trusted, other host name", true, "localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloaderOptions o;
        // Left unset, the downloader uses the system's store, which doesn't know a certificate
        // made a moment ago.
        if (c.trustTheCertificate) o.caBundle = cert().string();
        Downloader d(o);
        Results got;
        const std::string url = server->url("/data/4000/9", c.host);
        d.get(url, dir / "secure", got.record()).detach();
        ASSERT_TRUE(pumpUntil(d, [&] { return got.calls == 1; }));
        const auto& r = got.byUrl.at(url);
        EXPECT_EQ(r.isError, !c.succeeds) << r.error;
        if (c.succeeds) {
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(readFile(dir / "secure"), testBody(4000, 9));
            fs::remove(dir / "secure");
        } else {
            EXPECT_NE(r.error.find("SSL"), std::string::npos) << r.error;
            EXPECT_FALSE(fs::exists(dir / "secure"));
            // The same downloader goes on working.
            d.get(plain.url("/data/3000/4"), dir / "next", got.record()).detach();
            ASSERT_TRUE(pumpUntil(d, [&] { return got.calls == 2; }));
            EXPECT_EQ(readFile(dir / "next"), testBody(3000, 4));
            fs::remove(dir / "next");
        }
        EXPECT_TRUE(partFiles(dir.path()).empty());
    }
}

TEST_F(HttpsTest, RedirectsNeverLeaveHttps) {
    DownloaderOptions o;
    o.caBundle = cert().string();
    Downloader d(o);
    // Builds a URL on one server that redirects to the target. The target is itself a URL, so it
    // is encoded to travel as a single query value.
    const auto via = [](const HttpTestServer& s, const std::string& target) {
        return s.url("/redirect-to?url=" + httplib::detail::encode_query_param(target));
    };
    struct Case {
        std::string what;
        std::string url;
        bool succeeds;
    };
    // Only the step from https down to http is refused. The other three directions end in the same
    // body, which shows that the refusal is not about redirects as such.
    const std::vector<Case> cases = {
        {"https to http", via(*server, plain.url("/data/4000/9")), false},
        {"https to https", via(*server, server->url("/data/4000/9")), true},
        {"http to https", via(plain, server->url("/data/4000/9")), true},
        {"http to http", via(plain, plain.url("/data/4000/9")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each case, since the cases that do succeed over plain http raise the
        // count.
        const int servedInTheClear = plain.dataServed;
        Results got;
        d.get(c.url, dir / "secure", got.record()).detach();
        ASSERT_TRUE(pumpUntil(d, [&] { return got.calls == 1; }));
        const auto& r = got.byUrl.at(c.url);
        EXPECT_EQ(r.isError, !c.succeeds) << r.error;
        if (c.succeeds) {
            EXPECT_EQ(readFile(dir / "secure"), testBody(4000, 9));
        } else {
            EXPECT_NE(r.error.find("not supported"), std::string::npos) << r.error;
            EXPECT_EQ(plain.dataServed, servedInTheClear) << "nothing was fetched in the clear";
            EXPECT_FALSE(fs::exists(dir / "secure"));
        }
        fs::remove(dir / "secure");
    }
}

TEST_F(HttpsTest, ALongDownloadDoesNotHoldBackTheNextOnes) {
    // Over TLS the downloads wait for the first handshake to tell whether the
    // server multiplexes; this one does not, so they must go on without it.
    DownloaderOptions o;
    // Trusts the fixture's certificate; without this the downloads would fail at the handshake and
    // the helper would compare missing files.
    o.caBundle = cert().string();
    expectOthersPassALongDownload(*server, dir.path(), o);
}

TEST_F(HttpsTest, EightyDownloadsShareOneHttp2Connection) {
    if (!NginxTestServer::installed()) GTEST_SKIP() << "nginx is not installed";
    TempDir root;
    // Each file gets its own seed, so content delivered under the wrong name over the shared
    // connection would be noticed.
    for (int i = 0; i < 80; ++i) writeFile(root / ("f" + std::to_string(i)), testBody(20000, i));
    NginxTestServer h2(root.path(), cert(), key());
    // The server's own error output goes into the message, as a start that failed can't be
    // explained from here.
    ASSERT_TRUE(h2.ok()) << h2.errors();
    DownloaderOptions o;
    o.caBundle = cert().string();
    Downloader d(o);
    Results got;
    for (int i = 0; i < 80; ++i)
        d.get(h2.url("/f" + std::to_string(i)), dir / ("f" + std::to_string(i)), got.record()).detach();
    ASSERT_TRUE(pumpUntil(d, [&] { return got.calls == 80; }));
    for (int i = 0; i < 80; ++i) {
        const auto& r = got.byUrl.at(h2.url("/f" + std::to_string(i)));
        ASSERT_FALSE(r.isError) << r.error;
        EXPECT_EQ(readFile(dir / ("f" + std::to_string(i))), testBody(20000, i));
    }
    // Each line: connection serial, protocol, path.
    std::set<std::string> connections;
    const auto requests = h2.requests();
    // Exactly as many requests as downloads, so none was repeated on the way.
    EXPECT_EQ(requests.size(), 80u);
    for (const auto& line : requests) {
        EXPECT_NE(line.find(" HTTP/2.0 "), std::string::npos) << line;
        // The text before the first space is the connection's serial. Collecting the serials in a
        // set leaves one entry per distinct connection, however many requests it carried.
        connections.insert(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(connections.size(), 1u) << "the downloads did not wait to share the first connection";
}

// Start-up removes a killed download's temporary file by this name, so it must
// accept exactly the downloader's naming and nothing a catalogue might hold.
TEST(DownloaderNaming, PartialDownloadOwnerReadsOnlyTheDownloadersNaming) {
    // An owner of 0 means that the name is not one of the downloader's. Where the mark appears
    // twice, the last one decides: "a.part-9-00000000-1.part-12-0a1b2c3d-3" belongs to 12, as the
    // first mark is part of the destination's own name. Something must stand before the mark, and
    // nothing may follow the counter.
    const std::pair<const char*, long long> cases[] = {
        {"a1@2x.png.part-4242-0a1b2c3d-7", 4242},
        {"x.part-1-FFFFFFFF-18446744073709551615", 1},
        {"a.part-9-00000000-1.part-12-0a1b2c3d-3", 12},  // the last mark counts
        {"a1.png", 0},
        {"a1.png.tmp-12-3", 0},
        {".part-12-0a1b2c3d-3", 0},
        {"a.part-", 0},
        {"a.part-12-0a1b2c3-3", 0},   // seven hex digits
        {"a.part-12-0a1b2c3g-3", 0},  // not hex
        {"a.part-12-0a1b2c3d-", 0},   // no counter
        {"a.part-12-0a1b2c3d-3.png", 0},
        {"a.part--0a1b2c3d-3", 0},
        {"a.part-+12-0a1b2c3d-3", 0},
        {"a.part-12345678901-0a1b2c3d-3", 0},
        {"a.part-0a1b2c3d-3", 0},  // the naming without the pid
    };
    // Prints the name on a mismatch, since the numbers alone would not tell which entry failed.
    for (const auto& [name, owner] : cases) EXPECT_EQ(oxyra::net::partialDownloadOwner(name), owner) << name;
}

// ------------------------------------------------------------ benchmark
// Not a test: run with --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'.

TEST(DownloaderBenchmark, DISABLED_EightyFilesFromLoopback) {
    HttpTestServer server;
    ASSERT_TRUE(server.ok());
    for (const std::size_t size : {std::size_t{4000}, std::size_t{102400}}) {
        for (int run = 0; run < 5; ++run) {
            // Folder and downloader are made anew for each run, so no run starts with connections
            // that an earlier downloader left open.
            TempDir dir;
            Downloader d;
            int ended = 0;
            const auto path = [&](int i) {
                return "/data/" + std::to_string(size) + "/" + std::to_string(i);
            };
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < 80; ++i)
                d.get(server.url(path(i)), dir / ("f" + std::to_string(i)), [&](const DownloadResult& r) {
                     EXPECT_EQ(r.status, 200) << r.error;
                     // Counted for failed downloads too, so an error fails the check above without
                     // leaving the loop waiting for a result that already came.
                     ++ended;
                 }).detach();
            // Taken after the last get(), so that the cost of starting the downloads can be shown
            // apart from the total.
            const auto started = std::chrono::steady_clock::now();
            std::chrono::nanoseconds longestPump{0};
            int pumps = 0;
            while (ended < 80) {
                const auto p0 = std::chrono::steady_clock::now();
                d.pump();
                // The longest single pump() is what a frame would have to bear, which an average
                // over many empty pumps would hide.
                longestPump = std::max(longestPump, std::chrono::steady_clock::now() - p0);
                ++pumps;
                // The pause is part of the measured total, so the end can be noticed about a
                // millisecond late or more.
                std::this_thread::sleep_for(1ms);
                ASSERT_LT(std::chrono::steady_clock::now() - t0, 30s);
            }
            // The clock stops before the files are read back, which keeps the verification out of
            // the figures.
            const auto t1 = std::chrono::steady_clock::now();
            for (int i = 0; i < 80; ++i)
                ASSERT_EQ(readFile(dir / ("f" + std::to_string(i))), testBody(size, i));
            using ms = std::chrono::duration<double, std::milli>;
            std::printf(
                "run %d: 80 x %zu bytes in %.1f ms (80 get() calls %.2f ms), %d pumps, "
                "longest pump %.3f ms, %zu connections\n",
                run, size, ms(t1 - t0).count(), ms(started - t0).count(), pumps, ms(longestPump).count(),
                server.dataConnections());
        }
    }
}

}  // namespace
