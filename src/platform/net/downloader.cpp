// Downloader: libcurl's multi interface on a worker thread, results handed to
// the event thread through a queue.
//
//   Threads   - who owns what (read this first)
//   Helpers   - error texts, temporary names, request checks
//   Impl      - the queues, get(), cancel, pump() (event thread)
//   Worker    - the curl multi loop (worker thread)
//   Flushers  - finished bodies to disk (flusher threads)
//
// Threads. The event thread owns the jobs (the handles' entries), the list of
// results being delivered and every callback. The worker owns the curl multi
// handle, its share handle, the easy handles and the temporary files being
// written. A few flushers each own the finished file they are flushing; they
// are several because the disk commits fdatasync()s that arrive together in one
// go (80 small files: ~250 ms one after another on a busy disk, ~25 ms four at
// a time). They all meet only in `commands_` (start/cancel, event -> worker),
// `flushing_` (worker -> flushers) and `results_` (worker and flushers ->
// event), all guarded by `mutex_`, which nobody holds while doing real work, so
// pump() never waits for the network and the network never waits for the disk.
// curl_multi_wakeup() interrupts the worker's poll when a command arrives;
// `flushWanted_` wakes a flusher.
//
// Connections. All transfers live in one multi handle, so they share its
// connection cache: HTTP/1.1 connections are reused, at most
// maxHostConnections per host, and kept open between downloads (MAXCONNECTS:
// curl's default, four per running transfer, closes idle ones while the last
// transfers of a batch end). An HTTPS server that speaks HTTP/2 gets one
// connection for everything (PIPEWAIT: a new transfer waits until the first
// connection's TLS handshake tells whether it multiplexes, rather than opening
// its own). TLS sessions are shared too, so a reconnect resumes.
//
// Temporary files. The event thread chooses the name when a download starts;
// the worker creates it (O_EXCL) and writes it; a flusher flushes it to disk
// and closes it. A finished body stays under the temporary name until pump()
// renames it over the destination right before the callback, so a cancel that
// comes after the transfer finished but before delivery still leaves the
// destination as it was. Whoever learns that a body is unwanted removes its file: cancel() at
// once (the worker may still be writing to the now nameless file), the worker
// on a failure or a cancel it applies, a flusher when flushing fails, pump()
// for a result whose job is gone, the destructor for everything left.
//
// What is stored. Only a whole body with a 2xx status (or a whole file://
// file) goes on to the flushers. The body of an error status is read and thrown
// away, which keeps the connection usable; the size cap counts it all the same.
// The worker also judges the body before it goes on: not in a content coding
// (curl is never asked to decode one), and for Body::Png a whole PNG by its
// first and last bytes, which writeBody() keeps aside as they pass.

#include "platform/net/downloader.hpp"
#include "platform/net/download_names.hpp"
#include "platform/system/png_header.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace oxyra::net {

// ---------------------------------------------------------------- Helpers
namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

/// A name that no other download, in this process or an earlier one, uses:
/// the pid (so that a later start can tell a killed process's file from one
/// being written now), a random number drawn once per process (an earlier run
/// may have had the same pid) and a counter.
fs::path temporaryPathFor(const fs::path& destination) {
    static const std::uint32_t processTag = std::random_device{}();
    static std::atomic<std::uint64_t> counter{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".part-%lld-%08x-%llu", static_cast<long long>(::getpid()),  // kPartMark
                  processTag, static_cast<unsigned long long>(++counter));
    fs::path p = destination;
    p += suffix;
    return p;
}

/// Why a request is refused before it reaches the network; empty if it is not.
std::string refusal(const std::string& scheme, const std::string& url, const fs::path& destination,
                    bool allowFile) {
    if (scheme != "http" && scheme != "https" && !(allowFile && scheme == "file"))
        return std::string(allowFile ? "only http://, https:// and file://" : "only http:// and https://") +
               " URLs can be downloaded: \"" + url + "\"";
    if (!destination.is_absolute() || !destination.has_filename())
        return "the destination must be an absolute file path: \"" + destination.string() + "\"";
    return {};
}

/// Why the file a file:// URL names is not read; empty if it may be. curl would
/// block on a pipe and read a device without end, so only regular files pass.
/// A URL that curl cannot take apart passes: curl's own error says why.
std::string unreadableFile(const std::string& url) {
    CURLU* u = curl_url();
    char* path = nullptr;
    std::string why;
    if (u != nullptr && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK) {
        struct stat st {};
        if (::stat(path, &st) != 0)
            why = "cannot read \"" + std::string(path) + "\": " + errnoText(errno);
        else if (!S_ISREG(st.st_mode))
            why = "not a regular file: \"" + std::string(path) + "\"";
    }
    curl_free(path);
    curl_url_cleanup(u);
    return why;
}

/// "32 MiB", "1500 KiB" or "1000001 bytes", as exact as the number is.
std::string sizeText(std::uint64_t bytes) {
    if (bytes != 0 && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes != 0 && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool isSuccessStatus(long status) { return status >= 200 && status <= 299; }

struct Command {
    enum Kind { Start, Cancel } kind;
    std::uint64_t id;
    std::string url;        // Start only
    fs::path part;          // Start only
    std::string scheme;     // Start only: "http", "https" or "file"
    Body body = Body::Any;  // Start only
};

/// What the worker reports about one download.
struct Finished {
    std::uint64_t id = 0;
    bool isError = false;
    std::string error;
    long status = 0;
    fs::path part;  // set when a complete body waits under this name
    DownloadFailure failure = DownloadFailure::None;
};

/// A complete body on its way to the disk: a flusher's part of a result.
struct Flushing {
    Finished finished;
    int fd = -1;
};

/// Worker-side state of one running transfer.
struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    int fd = -1;
    fs::path part;
    bool http = true;           // false for file://, which has no status
    std::uint64_t maxBody = 0;  // bytes
    std::uint64_t received = 0;
    bool statusChecked = false;
    bool discard = false;   // an error status: the body is read, never written
    bool tooLarge = false;  // stopped by the cap
    int writeErrno = 0;
    char errbuf[CURL_ERROR_SIZE] = {};
    Body body = Body::Any;
    std::string head, end;  // Body::Png: the body's first and (so far) last bytes
    std::string encoding;   // the content coding of the latest response, "" for none
    std::chrono::steady_clock::duration deadline{};
    std::optional<std::chrono::steady_clock::time_point> answeredAt;  // the first header line
    bool overdue = false;                                             // stopped by the deadline
};

/// Keeps the first png::kHeadSize and the last png::kEndSize bytes of a body.
void keepEnds(Transfer& t, const char* data, std::size_t len) {
    if (t.head.size() < png::kHeadSize) t.head.append(data, std::min(len, png::kHeadSize - t.head.size()));
    if (len >= png::kEndSize) {
        t.end.assign(data + len - png::kEndSize, png::kEndSize);
    } else {
        t.end.append(data, len);
        if (t.end.size() > png::kEndSize) t.end.erase(0, t.end.size() - png::kEndSize);
    }
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

/// One header line of a response (curl's redirects and interim answers too):
/// starts the deadline's clock and notes the content coding of the latest response.
std::size_t headerLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    if (!t->answeredAt) t->answeredAt = std::chrono::steady_clock::now();
    const std::string_view line(data, len);
    constexpr std::string_view kCoding = "content-encoding:";
    if (startsWithNoCase(line, "HTTP/")) {
        t->encoding.clear();  // a new response
    } else if (startsWithNoCase(line, kCoding)) {
        std::string value(line.substr(kCoding.size()));
        std::erase_if(value, [](unsigned char c) { return std::isspace(c) != 0; });
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!value.empty() && value != "identity") t->encoding += (t->encoding.empty() ? "" : ",") + value;
    }
    return len;
}

/// curl calls this at least once a second while a transfer runs; a non-zero
/// answer aborts it.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->answeredAt && std::chrono::steady_clock::now() - *t->answeredAt > t->deadline) t->overdue = true;
    return t->overdue ? 1 : 0;
}

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    // curl skips the bodies of the redirects it follows, so the first bytes
    // are the final response's.
    if (!t->statusChecked) {
        t->statusChecked = true;
        long status = 0;
        if (t->http) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->discard = t->http && !isSuccessStatus(status);
    }
    // curl refuses an announced length over the cap by itself; this catches
    // the bodies that come without one.
    if (len > t->maxBody - t->received) {
        t->tooLarge = true;
        return 0;
    }
    t->received += len;
    if (t->discard) return len;
    if (t->body == Body::Png) keepEnds(*t, data, len);
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(t->fd, data + done, len - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            t->writeErrno = errno;
            return 0;  // anything short of len makes curl end with CURLE_WRITE_ERROR
        }
        done += static_cast<std::size_t>(n);
    }
    return len;
}

std::string describe(CURLcode code, const Transfer& t) {
    if (code == CURLE_WRITE_ERROR && t.writeErrno != 0)
        return "cannot write the file: " + errnoText(t.writeErrno);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return "the download is larger than the " + sizeText(t.maxBody) + " allowed";
    if (t.overdue)
        return "Timeout was reached (the download took longer than " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t.deadline).count()) + " s)";
    // curl's own words for the kind of failure, then its details if they add any.
    std::string text = curl_easy_strerror(code);
    const std::string details = t.errbuf;
    if (details.find(text) != std::string::npos)
        text = details;
    else if (!details.empty())
        text += " (" + details + ")";
    // For socket failures the system's reason ("Connection refused") says most.
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR) {
        long osErrno = 0;
        curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osErrno);
        const std::string reason = osErrno != 0 ? errnoText(static_cast<int>(osErrno)) : std::string();
        if (!reason.empty() && text.find(reason) == std::string::npos) text += ": " + reason;
    }
    return text;
}

/// The kind of a transfer that curl ended with `code` (not CURLE_OK). Whether
/// the server's answer had begun tells a silent server from a cut transfer.
DownloadFailure failureOf(CURLcode code, const Transfer& t) {
    using F = DownloadFailure;
    if (code == CURLE_WRITE_ERROR && t.writeErrno != 0) return F::Other;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return F::ServerError;
    if (t.overdue) return F::CutOff;
    const bool answered = t.answeredAt.has_value();
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_USE_SSL_FAILED:
            return F::NoConnection;
        case CURLE_GOT_NOTHING:
            return F::NoAnswer;
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return answered ? F::CutOff : F::NoAnswer;
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return F::CutOff;
        case CURLE_UNSUPPORTED_PROTOCOL:  // a redirect off http(s), or not HTTP at all
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return F::ServerError;
        case CURLE_FILE_COULDNT_READ_FILE:
        case CURLE_READ_ERROR:
            return F::Other;
        default:
            return answered ? F::CutOff : F::NoConnection;
    }
}

}  // namespace

// ---------------------------------------------------------------- Impl
class Downloader::Impl {
public:
    explicit Impl(DownloaderOptions options);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Handle get(const std::string& url, const fs::path& destination, DownloadCallback onEnd, Body body);
    void pump();
    std::size_t active() const { return jobs_.size(); }
    std::size_t ready() const {
        std::lock_guard lock(mutex_);
        return results_.size() + delivering_.size();
    }
    std::size_t running() const {
        // The queue may hold results of cancelled downloads too: count by id.
        std::unordered_set<std::uint64_t> queued;
        {
            std::lock_guard lock(mutex_);
            for (const auto& r : results_) queued.insert(r.id);
        }
        for (const auto& r : delivering_) queued.insert(r.id);
        std::size_t n = 0;
        for (const auto& [id, job] : jobs_) n += !queued.contains(id);
        return n;
    }

private:
    /// Event-thread state of one download; its handle refers to it.
    struct Job final : detail::Entry {
        Impl* owner = nullptr;
        std::uint64_t id = 0;
        std::string url;
        fs::path destination;
        fs::path part;  // empty when refused before reaching the worker
        DownloadCallback onEnd;
        void onCancel() override { owner->cancel(*this); }
    };

    void cancel(Job& job);
    void deliver(Finished finished);
    void send(Command command);

    // Worker thread.
    void run();
    void start(Command& command, std::vector<Finished>& done);
    bool collect(std::vector<Finished>& done, std::vector<Flushing>& flush);
    void finish(Transfer& t, CURLcode code, std::vector<Finished>& done, std::vector<Flushing>& flush);
    void abandon(Transfer& t);
    Finished failStart(Transfer& t, std::string error);

    // Flusher threads.
    void flushLoop();
    static Finished flushed(Flushing item);

    const DownloaderOptions options_;
    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;

    mutable std::mutex mutex_;
    std::vector<Command> commands_;  // guarded by mutex_
    std::vector<Finished> results_;  // guarded by mutex_
    std::deque<Flushing> flushing_;  // guarded by mutex_
    bool stopping_ = false;          // guarded by mutex_: the worker ends
    bool flushStop_ = false;         // guarded by mutex_: the flushers end (after the worker)
    std::condition_variable flushWanted_;

    // Event thread only.
    std::unordered_map<std::uint64_t, std::shared_ptr<Job>> jobs_;
    std::deque<Finished> delivering_;  // taken from results_, or refused in get()
    std::uint64_t nextId_ = 1;
    bool pumping_ = false;

    // Worker thread only.
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;

    std::vector<std::thread> flushers_;
    std::thread worker_;  // last: starts after everything above exists
};

Downloader::Impl::Impl(DownloaderOptions options) : options_(std::move(options)) {
    // Reference-counted by libcurl; thread-safe in this version.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    if (multi_ == nullptr || share_ == nullptr) {
        curl_multi_cleanup(multi_);
        curl_share_cleanup(share_);
        curl_global_cleanup();
        throw std::runtime_error("curl_multi_init failed");
    }
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxHostConnections);
    // Idle connections kept for the next downloads: a few hosts' worth.
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, std::max(16L, 2 * options_.maxHostConnections));
    // Only the worker uses the share handle, so it needs no locks.
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    for (int i = 0; i < 4; ++i) flushers_.emplace_back([this] { flushLoop(); });
    worker_ = std::thread([this] { run(); });
}

Downloader::Impl::~Impl() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();  // the worker has closed and removed every file it had open
    {
        std::lock_guard lock(mutex_);
        flushStop_ = true;
    }
    flushWanted_.notify_all();
    for (auto& f : flushers_) f.join();
    // Left waiting for a flusher: cancelled like everything else.
    for (auto& item : flushing_) {
        ::close(item.fd);
        std::error_code ec;
        fs::remove(item.finished.part, ec);
    }

    std::error_code ec;
    for (auto& r : results_)
        if (!r.part.empty()) fs::remove(r.part, ec);
    for (auto& r : delivering_)
        if (!r.part.empty()) fs::remove(r.part, ec);
    for (auto& [id, job] : jobs_) {
        if (!job->part.empty()) fs::remove(job->part, ec);
        job->active = false;
    }
    jobs_.clear();  // the handles' weak references expire here
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);  // after every easy handle that used it
    curl_global_cleanup();
}

Handle Downloader::Impl::get(const std::string& url, const fs::path& destination, DownloadCallback onEnd,
                             Body body) {
    auto job = std::make_shared<Job>();
    job->owner = this;
    job->id = nextId_++;
    job->url = url;
    job->destination = destination;
    job->onEnd = std::move(onEnd);
    jobs_.emplace(job->id, job);

    const std::string scheme = naming::schemeOf(url);
    if (std::string why = refusal(scheme, url, destination, options_.allowFileScheme); !why.empty()) {
        delivering_.push_back(Finished{job->id, true, std::move(why), 0, {}, DownloadFailure::Other});
        return Handle(job);
    }
    job->part = temporaryPathFor(destination);
    send(Command{Command::Start, job->id, url, job->part, scheme, body});
    return Handle(job);
}

void Downloader::Impl::send(Command command) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = commands_.empty();
        commands_.push_back(std::move(command));
    }
    // A wakeup stays pending until the worker's next poll, and the worker takes
    // all commands at once: one wakeup per batch is enough.
    if (first) curl_multi_wakeup(multi_);
}

void Downloader::Impl::cancel(Job& job) {
    // Handle::cancel() keeps the entry alive while this runs.
    if (!job.part.empty()) {
        std::error_code ec;
        fs::remove(job.part, ec);
        send(Command{Command::Cancel, job.id, {}, {}, {}, {}});
    }
    jobs_.erase(job.id);
}

void Downloader::Impl::pump() {
    if (pumping_) return;  // pump() from inside a callback: the outer one goes on
    pumping_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{pumping_};

    {
        std::lock_guard lock(mutex_);
        for (auto& r : results_) delivering_.push_back(std::move(r));
        results_.clear();
    }
    // Only what is here now: results that arrive or are refused during the
    // callbacks wait for the next frame.
    for (std::size_t n = delivering_.size(); n > 0 && !delivering_.empty(); --n) {
        Finished f = std::move(delivering_.front());
        delivering_.pop_front();
        deliver(std::move(f));
    }
}

void Downloader::Impl::deliver(Finished f) {
    std::error_code ec;
    const auto it = jobs_.find(f.id);
    if (it == jobs_.end()) {  // cancelled after it finished
        if (!f.part.empty()) fs::remove(f.part, ec);
        return;
    }
    const std::shared_ptr<Job> job = std::move(it->second);
    jobs_.erase(it);
    job->active = false;

    DownloadResult result;
    result.url = job->url;
    result.file = job->destination;
    if (f.isError) {
        result.isError = true;
        result.error = std::move(f.error);
        result.status = f.status;  // an error status, or 0
        result.failure = f.failure;
    } else {
        fs::rename(f.part, job->destination, ec);  // atomic: old file or new file, never half
        if (ec) {
            result.isError = true;
            result.error =
                "cannot move the download to \"" + job->destination.string() + "\": " + ec.message();
            result.failure = DownloadFailure::Other;
            fs::remove(f.part, ec);
        } else {
            result.status = f.status;
        }
    }
    const DownloadCallback onEnd = std::move(job->onEnd);
    if (onEnd) onEnd(result);
}

// ---------------------------------------------------------------- Worker
void Downloader::Impl::run() {
    // A write to a socket the server closed must fail with EPIPE here, not
    // raise SIGPIPE (CURLOPT_NOSIGNAL also stops curl from masking it itself).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::vector<Command> commands;
    std::vector<Finished> done;
    std::vector<Flushing> flush;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            commands.swap(commands_);
        }
        // A download cancelled in the same batch that starts it never starts.
        std::unordered_set<std::uint64_t> cancelled;
        for (const auto& c : commands)
            if (c.kind == Command::Cancel) cancelled.insert(c.id);
        for (auto& c : commands) {
            if (c.kind == Command::Start) {
                if (!cancelled.contains(c.id)) start(c, done);
            } else if (auto it = transfers_.find(c.id); it != transfers_.end()) {
                abandon(*it->second);
                transfers_.erase(it);
            }
        }
        commands.clear();

        int running = 0;
        curl_multi_perform(multi_, &running);
        const bool finishedSome = collect(done, flush);
        if (!done.empty() || !flush.empty()) {
            std::lock_guard lock(mutex_);
            for (auto& f : done) results_.push_back(std::move(f));
            for (auto& f : flush) flushing_.push_back(std::move(f));
        }
        if (flush.size() == 1) flushWanted_.notify_one();
        if (flush.size() > 1) flushWanted_.notify_all();
        done.clear();
        flush.clear();
        // Removing a finished transfer lets one waiting for a connection go on,
        // but curl's timers do not tell the poll so (it slept its whole second
        // in ~3% of 80-file batches): perform again first.
        if (finishedSome) continue;
        // Sleeps until a socket is ready, curl's next timeout, or a wakeup.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, t] : transfers_) abandon(*t);
    transfers_.clear();
}

void Downloader::Impl::start(Command& c, std::vector<Finished>& done) {
    auto t = std::make_unique<Transfer>();
    t->id = c.id;
    t->part = std::move(c.part);
    t->http = c.scheme != "file";
    t->maxBody = options_.maxBodyBytes;
    t->body = c.body;
    t->deadline = options_.transferDeadline;
    if (!t->http) {
        if (std::string why = unreadableFile(c.url); !why.empty()) {
            done.push_back(Finished{t->id, true, std::move(why), 0, {}, DownloadFailure::Other});
            return;
        }
    }
    t->fd = ::open(t->part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (t->fd < 0) {
        const int err = errno;
        done.push_back(failStart(
            *t, "cannot create a file in \"" + t->part.parent_path().string() + "\": " + errnoText(err)));
        return;
    }
    t->easy = curl_easy_init();
    if (t->easy == nullptr) {
        done.push_back(failStart(*t, "cannot set up the transfer"));
        return;
    }
    CURL* e = t->easy;
    const auto maxFileSize = static_cast<curl_off_t>(
        std::min<std::uint64_t>(options_.maxBodyBytes, std::numeric_limits<curl_off_t>::max()));
    // A redirect never lowers the scheme: https stays https (an http:// answer
    // would come in the clear), http may go up to https, file:// follows none.
    const char* redirectsTo = c.scheme == "https" ? "https" : "http,https";
    const CURLcode set[] = {
        curl_easy_setopt(e, CURLOPT_URL, c.url.c_str()),
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L),
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR,
                         options_.allowFileScheme ? "http,https,file" : "http,https"),
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectsTo),
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)),
        // Only TLS can offer HTTP/2 (by ALPN). Over plain HTTP/1.1, curl would
        // hold every other download back until the first one had finished.
        curl_easy_setopt(e, CURLOPT_PIPEWAIT, c.scheme == "https" ? 1L : 0L),
        curl_easy_setopt(e, CURLOPT_SHARE, share_),
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, maxFileSize),
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t->http ? 1L : 0L),
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L),
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L),
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L),
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count())),
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedLimit),
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.lowSpeedTime.count())),
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L),
        // No Accept-Encoding is sent (CURLOPT_ACCEPT_ENCODING stays unset), and
        // a coded body the server sends anyway is never decoded into something
        // else: it is refused in finish().
        curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L),
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody),
        curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(t.get())),
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &headerLine),
        curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(t.get())),
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L),
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &progress),
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, static_cast<void*>(t.get())),
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf),
        curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(t.get())),
        options_.caBundle.empty() ? CURLE_OK : curl_easy_setopt(e, CURLOPT_CAINFO, options_.caBundle.c_str()),
    };
    for (CURLcode code : set) {
        if (code != CURLE_OK) {
            done.push_back(
                failStart(*t, std::string("cannot set up the transfer: ") + curl_easy_strerror(code)));
            return;
        }
    }
    if (CURLMcode mc = curl_multi_add_handle(multi_, e); mc != CURLM_OK) {
        done.push_back(failStart(*t, std::string("cannot start the transfer: ") + curl_multi_strerror(mc)));
        return;
    }
    transfers_.emplace(t->id, std::move(t));
}

Finished Downloader::Impl::failStart(Transfer& t, std::string error) {
    if (t.easy != nullptr) curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    if (t.fd >= 0) {
        ::close(t.fd);
        t.fd = -1;
        std::error_code ec;
        fs::remove(t.part, ec);
    }
    return Finished{t.id, true, std::move(error), 0, {}, DownloadFailure::Other};
}

bool Downloader::Impl::collect(std::vector<Finished>& done, std::vector<Flushing>& flush) {
    bool any = false;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        // m is invalid once its easy handle leaves the multi: copy first.
        CURL* easy = m->easy_handle;
        const CURLcode code = m->data.result;
        void* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        const auto id = static_cast<Transfer*>(priv)->id;
        const auto it = transfers_.find(id);
        finish(*it->second, code, done, flush);
        transfers_.erase(it);
        any = true;
    }
    return any;
}

void Downloader::Impl::finish(Transfer& t, CURLcode code, std::vector<Finished>& done,
                              std::vector<Flushing>& flush) {
    Finished f;
    f.id = t.id;
    curl_multi_remove_handle(multi_, t.easy);
    long status = 0;
    if (t.http) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // Whether the final response's status is known to be the one that counts:
    // the answer came in full, or was stopped while its body was read.
    const bool answered = code == CURLE_OK || t.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (answered && t.http && !isSuccessStatus(status)) {
        f.isError = true;
        f.error = "HTTP " + std::to_string(status);
        f.status = status;
        f.failure = DownloadFailure::ServerError;
    } else if (code != CURLE_OK) {
        f.isError = true;
        f.error = describe(code, t);
        f.failure = failureOf(code, t);
    } else if (!t.encoding.empty()) {
        f.isError = true;
        f.error = "the server sent the file encoded (" + t.encoding + "), which was not asked for";
        f.failure = DownloadFailure::ServerError;
    } else if (t.body == Body::Png && !png::looksWhole(t.head, t.end, t.received)) {
        f.isError = true;
        f.error = kNotAPicture;
        f.failure = DownloadFailure::NotAPicture;
    } else {
        f.status = status;
    }
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    if (f.isError) {
        ::close(t.fd);
        std::error_code ec;
        fs::remove(t.part, ec);
        done.push_back(std::move(f));
    } else {
        f.part = t.part;
        flush.push_back(Flushing{std::move(f), t.fd});
    }
    t.fd = -1;
}

void Downloader::Impl::abandon(Transfer& t) {
    curl_multi_remove_handle(multi_, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    ::close(t.fd);
    t.fd = -1;
    std::error_code ec;
    fs::remove(t.part, ec);
}

// ---------------------------------------------------------------- Flushers
void Downloader::Impl::flushLoop() {
    for (;;) {
        Flushing item;
        {
            std::unique_lock lock(mutex_);
            flushWanted_.wait(lock, [this] { return flushStop_ || !flushing_.empty(); });
            if (flushStop_) return;  // the destructor takes what is left
            item = std::move(flushing_.front());
            flushing_.pop_front();
        }
        Finished f = flushed(std::move(item));
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(f));
    }
}

Finished Downloader::Impl::flushed(Flushing item) {
    Finished f = std::move(item.finished);
    // On disk before the rename, so a crash cannot leave a short file under
    // the destination's name.
    if (::fdatasync(item.fd) != 0) {
        f.isError = true;
        f.error = "cannot write the file: " + errnoText(errno);
    }
    if (::close(item.fd) != 0 && !f.isError) {
        f.isError = true;
        f.error = "cannot write the file: " + errnoText(errno);
    }
    if (f.isError) {
        std::error_code ec;
        fs::remove(f.part, ec);
        f.part.clear();
        f.status = 0;
        f.failure = DownloadFailure::Other;
    }
    return f;
}

// ---------------------------------------------------------------- Downloader
Downloader::Downloader() : Downloader(DownloaderOptions{}) {}
Downloader::Downloader(DownloaderOptions options) : options_(std::move(options)) {}
Downloader::~Downloader() = default;

Handle Downloader::get(const std::string& url, const fs::path& destination, DownloadCallback onEnd, Body body) {
    if (!impl_) impl_ = std::make_unique<Impl>(options_);
    return impl_->get(url, destination, std::move(onEnd), body);
}
void Downloader::pump() {
    if (impl_) impl_->pump();
}
std::size_t Downloader::active() const { return impl_ ? impl_->active() : 0; }
std::size_t Downloader::ready() const { return impl_ ? impl_->ready() : 0; }
std::size_t Downloader::running() const { return impl_ ? impl_->running() : 0; }

}  // namespace oxyra::net
