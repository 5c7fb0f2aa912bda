// The downloader against a real server on 127.0.0.1. Nothing here waits for a
// fixed time: each test pumps, as the frame loop does, until what it expects
// has happened, and fails if that takes longer than a generous deadline.

#include "platform/net/downloader.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "http_test_server.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using oxyra::Handle;
using oxyra::net::Downloader;
using oxyra::net::DownloaderOptions;
using oxyra::net::DownloadResult;
using oxyra::test::HttpTestServer;
using oxyra::test::testBody;

namespace {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "oxyra-net-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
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

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

/// Temporary files of the downloader anywhere below `dir`.
std::vector<fs::path> partFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".part-") != std::string::npos) found.push_back(e.path());
    return found;
}

/// Pumps like the frame loop until `done` holds; false after the deadline.
bool pumpUntil(Downloader& d, const std::function<bool()>& done, std::chrono::seconds limit = 10s) {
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
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Records each result by URL; a second result for one download is a fault.
struct Results {
    std::map<std::string, DownloadResult> byUrl;
    int calls = 0;
    oxyra::net::DownloadCallback record() {
        return [this](const DownloadResult& r) {
            ++calls;
            EXPECT_EQ(byUrl.count(r.url), 0u) << "second result for " << r.url;
            byUrl[r.url] = r;
        };
    }
};

/// A port on 127.0.0.1 that is bound but not listening: connecting is refused.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

class DownloaderTest : public ::testing::Test {
protected:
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
    const std::vector<Case> cases = {
        {"/data/0/1", ""},
        {"/data/1/2", testBody(1, 2)},
        {"/data/300001/3", testBody(300001, 3)},  // many writes, not a multiple of any buffer
        {"/redirect/5", "landed"},                // five redirects are followed
        {"/missing", "no such page"},             // a 404 ends too, its body stored
    };
    std::vector<Handle> handles;
    for (std::size_t i = 0; i < cases.size(); ++i)
        handles.push_back(
            downloader.get(server.url(cases[i].path), dir / ("f" + std::to_string(i)), results.record()));
    EXPECT_EQ(downloader.active(), cases.size());
    EXPECT_EQ(results.calls, 0) << "get() must never call back";
    for (const auto& h : handles) EXPECT_TRUE(h.active());

    ASSERT_TRUE(pumpUntil(downloader, [&] { return results.calls == int(cases.size()); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const auto& r = results.byUrl.at(server.url(cases[i].path));
        EXPECT_FALSE(r.isError) << r.error;
        EXPECT_EQ(r.status, cases[i].path == "/missing" ? 404 : 200);
        EXPECT_EQ(r.file, dir / ("f" + std::to_string(i)));
        ASSERT_TRUE(fs::exists(r.file));
        EXPECT_EQ(readFile(r.file), cases[i].body);
        EXPECT_FALSE(handles[i].active());
    }
    EXPECT_EQ(downloader.active(), 0u);
    EXPECT_TRUE(partFiles(dir.path()).empty());
    for (auto& h : handles) h.cancel();  // cancelling a finished download does nothing
    downloader.pump();
    EXPECT_EQ(results.calls, int(cases.size()));
}

TEST_F(DownloaderTest, SixtyAtOnceAllEndWithTheirOwnContent) {
    constexpr int n = 60;
    std::vector<Handle> handles;
    for (int i = 0; i < n; ++i)
        handles.push_back(downloader.get(server.url("/data/102400/" + std::to_string(i)),
                                         dir / ("file" + std::to_string(i) + ".bin"), results.record()));
    ASSERT_TRUE(pumpUntil(downloader, [&] { return results.calls == n; }));
    for (int i = 0; i < n; ++i) {
        const auto& r = results.byUrl.at(server.url("/data/102400/" + std::to_string(i)));
        ASSERT_FALSE(r.isError) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(readFile(r.file), testBody(102400, i)) << r.file;
    }
    EXPECT_EQ(downloader.active(), 0u);
    EXPECT_TRUE(partFiles(dir.path()).empty());
}

// ------------------------------------------------------------ failures

TEST_F(DownloaderTest, FailuresEndInErrorsAndLeaveNothingBehind) {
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
    };
    const std::vector<Case> cases = {
        {"connection refused", refusedUrl, existing, "refused", true},
        {"body cut short", server.url("/truncated"), existing, "partial", true},
        {"six redirects", server.url("/redirect/6"), existing, "redirect", true},
        {"redirect off http", server.url("/redirect-to-file"), existing, "not supported", true},
        {"ftp URL", "ftp://127.0.0.1/file", existing, "http", true},
        {"file URL", "file:///etc/hostname", existing, "http", true},
        {"no scheme", "127.0.0.1/data/1/1", existing, "http", true},
        {"empty URL", "", existing, "http", true},
        {"upper-case scheme accepted", "HTTP://127.0.0.1:1/x", sub / "none" / "f", "cannot create", false},
        {"missing folder", server.url("/data/10/1"), sub / "none" / "f", "none", false},
        {"relative destination", server.url("/data/10/1"), "relative/f", "absolute", false},
        {"destination is a folder", server.url("/data/10/1"), occupied, "directory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(existing, "good old content");
        Results got;
        const int servedBefore = server.dataServed;
        Handle h = downloader.get(c.url, c.destination, got.record());
        EXPECT_EQ(got.calls, 0) << "refusals too are delivered by pump()";
        ASSERT_TRUE(pumpUntil(downloader, [&] { return got.calls == 1; }));
        const DownloadResult& r = got.byUrl.at(c.url);
        EXPECT_TRUE(r.isError);
        EXPECT_FALSE(r.error.empty());
        EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file, c.destination);
        EXPECT_FALSE(h.active());
        if (c.keepsGoodFile) {
            EXPECT_EQ(readFile(existing), "good old content");
        }
        if (c.what == "missing folder") {
            EXPECT_EQ(server.dataServed, servedBefore) << "no request was made";
        }
        EXPECT_TRUE(fs::is_directory(occupied));
        EXPECT_TRUE(partFiles(dir.path()).empty());
    }
    EXPECT_EQ(downloader.active(), 0u);
    // Nothing was created on the way.
    EXPECT_FALSE(fs::exists(sub / "none"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

TEST_F(DownloaderTest, ServerThatStopsSendingEndsInTimeoutError) {
    DownloaderOptions o;
    o.lowSpeedTime = 1s;  // the app's 30 s, shortened
    Downloader impatient(o);
    Results got;
    impatient.get(server.url("/stall"), dir / "stalled", got.record()).detach();
    ASSERT_TRUE(pumpUntil(impatient, [&] { return got.calls == 1; }));
    const auto& r = got.byUrl.begin()->second;
    EXPECT_TRUE(r.isError);
    EXPECT_NE(r.error.find("imeout"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(dir / "stalled"));
    EXPECT_TRUE(partFiles(dir.path()).empty());
}

// ------------------------------------------------------------ cancelling

TEST_F(DownloaderTest, CancelMidTransferReportsNothingAndLeavesNoFile) {
    const fs::path dest = dir / "slow.bin";
    Handle h = downloader.get(server.url("/slow"), dest, results.record());
    // The first 64 KiB are sent and being written to the temporary file.
    std::vector<fs::path> parts;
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
    EXPECT_TRUE(partFiles(dir.path()).empty()) << "removed by cancel() itself";

    // The connection is closed: once the server goes on sending, it fails.
    server.release();
    ASSERT_TRUE(pumpUntil(downloader, [&] { return server.slowAborted == 1; }));
    downloader.pump();
    EXPECT_EQ(results.calls, 0);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_TRUE(partFiles(dir.path()).empty());
    h.cancel();  // twice: harmless
}

TEST_F(DownloaderTest, CallbackMayStartAnotherAndCancelItself) {
    Handle first;
    Handle second;
    first = downloader.get(server.url("/data/1000/1"), dir / "a", [&](const DownloadResult& r) {
        results.record()(r);
        first.cancel();  // its own, already ending: harmless
        second = downloader.get(server.url("/data/2000/2"), dir / "b", results.record());
    });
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

    ASSERT_TRUE(waitUntil([&] { return downloader.ready() == 2 && server.slowStarted == 1; }));
    downloader.pump();
    ASSERT_EQ(results.calls, 1);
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

TEST_F(DownloaderTest, DestroyingTheDownloaderCancelsEverything) {
    std::vector<Handle> handles;
    int calls = 0;
    {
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
        EXPECT_EQ(d.active(), 25u);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no destination and no temporary file";
    for (auto& h : handles) {
        EXPECT_FALSE(h.active());
        h.cancel();  // the downloader is gone: harmless
    }
    server.release();
    ASSERT_TRUE(waitUntil([&] { return server.slowAborted == 5; }));
}

// ------------------------------------------------------------ HTTPS

class HttpsTest : public ::testing::Test {
protected:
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
        server.emplace(cert().string(), (keys / "key.pem").string());
        ASSERT_TRUE(server->ok());
    }
    fs::path cert() const { return keys / "cert.pem"; }

    TempDir keys;
    TempDir dir;
    std::optional<HttpTestServer> server;
};

TEST_F(HttpsTest, CertificatesAreVerified) {
    struct Case {
        std::string what;
        bool trustTheCertificate;
        std::string host;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"self-signed, system store", false, "127.0.0.1", false},
        {"trusted, matching address", true, "127.0.0.1", true},
        {"trusted, other host name", true, "localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloaderOptions o;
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
        }
        EXPECT_TRUE(partFiles(dir.path()).empty());
    }
}

// Start-up removes a killed download's temporary file by this name, so it must
// accept exactly the downloader's naming and nothing a catalogue might hold.
TEST(DownloaderNaming, PartialDownloadOwnerReadsOnlyTheDownloadersNaming) {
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
    for (const auto& [name, owner] : cases) EXPECT_EQ(oxyra::net::partialDownloadOwner(name), owner) << name;
}

// ------------------------------------------------------------ benchmark
// Not a test: run with --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'.

TEST(DownloaderBenchmark, DISABLED_EightyFilesFromLoopback) {
    HttpTestServer server;
    ASSERT_TRUE(server.ok());
    for (int run = 0; run < 5; ++run) {
        TempDir dir;
        Downloader d;
        int ended = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 80; ++i)
            d.get(server.url("/data/102400/" + std::to_string(i)), dir / ("f" + std::to_string(i)),
                  [&](const DownloadResult& r) {
                      EXPECT_EQ(r.status, 200) << r.error;
                      ++ended;
                  })
                .detach();
        const auto started = std::chrono::steady_clock::now();
        std::chrono::nanoseconds longestPump{0};
        int pumps = 0;
        while (ended < 80) {
            const auto p0 = std::chrono::steady_clock::now();
            d.pump();
            longestPump = std::max(longestPump, std::chrono::steady_clock::now() - p0);
            ++pumps;
            std::this_thread::sleep_for(1ms);
            ASSERT_LT(std::chrono::steady_clock::now() - t0, 30s);
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 80; ++i)
            ASSERT_EQ(readFile(dir / ("f" + std::to_string(i))), testBody(102400, i));
        using ms = std::chrono::duration<double, std::milli>;
        std::printf(
            "run %d: 80 x 100 KiB in %.1f ms (80 get() calls %.2f ms), %d pumps, "
            "longest pump %.3f ms\n",
            run, ms(t1 - t0).count(), ms(started - t0).count(), pumps, ms(longestPump).count());
    }
}

}  // namespace
