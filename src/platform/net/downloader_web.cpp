// Downloader in the browser: the same contract as downloader.cpp (read
// downloader.hpp), on the browser's own fetch().
//
// There is one thread. A download is a fetch() whose body is read chunk by
// chunk by JavaScript, which counts the bytes against maxBodyBytes, restarts a
// stall timer at every chunk, and can abort the request for real (an
// AbortController), so a cancel stops the transfer. When the body is whole,
// JavaScript copies it into the module's memory and calls oxyra_fetch_ended(),
// which only queues the result; pump() writes the file (under a temporary
// name, renamed into place, as every saved file is) and calls the callback. So, as
// on the desktop, callbacks run only from pump().
//
// What the browser decides for us: redirects (followed by fetch(), never to
// another scheme than http or https), TLS (the browser's own trust store),
// content decoding (a gzip body arrives decoded, as the file it is),
// connections and HTTP/2. file:// URLs cannot be fetched from a page.
//
// What we decide on top: a request to https:// whose answer came over http://
// after a redirect is refused (fetch() cannot be stopped from following it,
// but its body is not taken: an https page blocks the request anyway as mixed
// content); a body slower than lowSpeedLimit over lowSpeedTime, or still
// coming transferDeadline after the answer, is aborted; and a Body::Png
// download stores only a whole PNG, judged in finish() before it is queued.

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/net/downloader.hpp"
#include "platform/net/download_names.hpp"
#include "platform/system/files.hpp"
#include "platform/system/png_header.hpp"

namespace fs = std::filesystem;

// clang-format off
// Starts fetch `id`. The request gives up when no answer came for `stallMs`,
// when the body passes `maxBytes`, when fewer than `slowBytes` of it come in
// any `slowMs`, and when it is still coming `deadlineMs` after the answer.
// Ends by calling _oxyra_fetch_ended(id, status, code, data, length) once,
// unless cancelled.
EM_JS(void, oxyra_fetch_start, (int id, const char* url, double stallMs, double maxBytes, double slowBytes,
                                double slowMs, double deadlineMs), {
    var jobs = Module.oxyraFetches || (Module.oxyraFetches = {});
    var abort = new AbortController();
    var timer = 0, slowTimer = 0, deadline = 0;
    var job = { abort: abort, done: false, answered: false };
    var address = UTF8ToString(url);
    var secure = /^https:/i.test(address);
    jobs[id] = job;
    function stopTimers() { clearTimeout(timer); clearInterval(slowTimer); clearTimeout(deadline); }
    function end(status, code, bytes) {
        if (job.done) return;
        job.done = true;
        stopTimers();
        delete jobs[id];
        var ptr = 0, len = 0;
        if (bytes) {
            len = bytes.length;
            ptr = _malloc(Math.max(1, len));
            if (!ptr) { code = 5; len = 0; } else HEAPU8.set(bytes, ptr);
        }
        _oxyra_fetch_ended(id, status, code, ptr, len);
        if (ptr) _free(ptr);
        if (Module.oxyraWake) Module.oxyraWake();  // the loop delivers it
    }
    job.cancel = function() { job.done = true; stopTimers(); delete jobs[id]; abort.abort(); };
    timer = setTimeout(function() { abort.abort(); end(0, 2, null); }, stallMs);
    fetch(address, { signal: abort.signal, redirect: "follow", credentials: "same-origin" })
        .then(function(response) {
            if (job.done) return;
            clearTimeout(timer);
            job.answered = true;  // a failure from here on cuts the body off
            if (secure && !/^https:/i.test(response.url || address)) {
                abort.abort();  // a redirect to http://: not taken
                end(0, 6, null);
                return;
            }
            if (!response.ok) {
                abort.abort();  // the error page is not wanted
                end(response.status, 4, null);
                return;
            }
            var announced = Number(response.headers.get("Content-Length") || 0);
            if (announced > maxBytes) { abort.abort(); end(0, 3, null); return; }
            var reader = response.body.getReader();
            var chunks = [], total = 0, checked = 0;
            // The body as a whole must keep up: a trickle of a few bytes a
            // second never stalls, but falls behind here.
            slowTimer = setInterval(function() {
                if (total - checked < slowBytes) { abort.abort(); end(0, 8, null); }
                checked = total;
            }, slowMs);
            deadline = setTimeout(function() { abort.abort(); end(0, 7, null); }, deadlineMs);
            function next() {
                return reader.read().then(function(r) {
                    if (job.done) return;
                    if (r.done) {
                        var all = new Uint8Array(total), at = 0;
                        for (var i = 0; i < chunks.length; i++) { all.set(chunks[i], at); at += chunks[i].length; }
                        end(response.status, 0, all);
                        return;
                    }
                    total += r.value.length;
                    if (total > maxBytes) { abort.abort(); end(0, 3, null); return; }
                    chunks.push(r.value);
                    return next();
                });
            }
            return next();
        })
        .catch(function(e) { end(0, job.answered ? 9 : 1, null); });
});

EM_JS(void, oxyra_fetch_cancel, (int id), {
    var jobs = Module.oxyraFetches;
    if (jobs && jobs[id]) jobs[id].cancel();
});
// clang-format on

namespace oxyra::net {
namespace {

/// How a fetch ended, as the page's code reports it.
enum FetchCode {
    kBody = 0,
    kNetwork = 1,
    kStalled = 2,
    kTooLarge = 3,
    kStatus = 4,
    kNoMemory = 5,
    kInsecureRedirect = 6,
    kOverdue = 7,
    kTooSlow = 8,
    kCutOff = 9,
};

/// What the user is told of a fetch that ended with `code`.
DownloadFailure failureOf(int code) {
    switch (code) {
        case kBody:
            return DownloadFailure::None;
        case kStalled:
            return DownloadFailure::NoAnswer;
        case kTooSlow:
        case kOverdue:
        case kCutOff:
            return DownloadFailure::CutOff;
        case kTooLarge:
        case kStatus:
        case kInsecureRedirect:
            return DownloadFailure::ServerError;
        case kNoMemory:
            return DownloadFailure::Other;
        default:
            return DownloadFailure::NoConnection;
    }
}

std::string refusal(const std::string& url, const fs::path& destination) {
    const std::string scheme = naming::schemeOf(url);
    if (scheme != "http" && scheme != "https")
        return "only http:// and https:// URLs can be downloaded in the browser: \"" + url + "\"";
    if (!destination.is_absolute() || !destination.has_filename())
        return "the destination must be an absolute file path: \"" + destination.string() + "\"";
    return {};
}

}  // namespace

/// One download, from get() until its result is delivered or it is cancelled.
struct WebJob final : detail::Entry {
    int id = 0;
    std::string url;
    fs::path destination;
    DownloadCallback onEnd;
    Body body = Body::Any;
    bool fetching = false;  ///< the page's fetch is running (cancel must stop it)
    void onCancel() override {
        if (fetching) oxyra_fetch_cancel(id);
        fetching = false;
    }
};

/// A finished download waiting for pump().
struct WebResult {
    std::weak_ptr<detail::Entry> job;
    DownloadResult result;
    std::string body;  ///< the whole body when !result.isError
};

class Downloader::Impl {
public:
    explicit Impl(DownloaderOptions o) : options_(std::move(o)) { live().push_back(this); }
    ~Impl() {
        for (auto& [id, job] : jobs_) {
            job->active = false;
            job->onCancel();
        }
        std::erase(live(), this);
    }

    Handle get(const std::string& url, const fs::path& destination, DownloadCallback onEnd, Body body) {
        auto job = std::make_shared<WebJob>();
        job->id = nextId()++;
        job->url = url;
        job->destination = destination;
        job->onEnd = std::move(onEnd);
        job->body = body;
        jobs_[job->id] = job;
        if (std::string why = refusal(url, destination); !why.empty()) {
            queue(*job,
                  {.isError = true,
                   .error = why,
                   .status = 0,
                   .url = url,
                   .file = destination,
                   .failure = DownloadFailure::Other},
                  {});
        } else {
            job->fetching = true;
            const double slowMs = static_cast<double>(std::chrono::milliseconds(options_.lowSpeedTime).count());
            oxyra_fetch_start(job->id, url.c_str(), stallMs(), static_cast<double>(options_.maxBodyBytes),
                              static_cast<double>(options_.lowSpeedLimit) * slowMs / 1000.0, slowMs,
                              static_cast<double>(std::chrono::milliseconds(options_.transferDeadline).count()));
        }
        return Handle(std::weak_ptr<detail::Entry>(job));
    }

    /// The page's report of fetch `id`; ignored when no Impl owns it (it was
    /// cancelled, or its Downloader is gone).
    static void ended(int id, int status, int code, const char* data, std::size_t length) {
        for (Impl* impl : live())
            if (auto it = impl->jobs_.find(id); it != impl->jobs_.end()) {
                impl->finish(*it->second, status, code, data, length);
                return;
            }
    }

    void pump() {
        // Cancelled downloads go; their queued results find no job and are dropped.
        std::erase_if(jobs_, [](const auto& j) { return !j.second->active; });
        std::deque<WebResult> batch;
        batch.swap(results_);
        while (!batch.empty()) {
            WebResult r = std::move(batch.front());
            batch.pop_front();
            auto entry = r.job.lock();
            if (!entry || !entry->active) continue;  // cancelled before delivery
            auto* job = static_cast<WebJob*>(entry.get());
            jobs_.erase(job->id);
            entry->active = false;
            if (!r.result.isError) store(r);
            DownloadCallback onEnd = std::move(job->onEnd);
            if (!onEnd) continue;
            try {
                onEnd(r.result);
            } catch (...) {
                // What was not delivered waits for the next pump, as on the desktop.
                for (auto& rest : batch) results_.push_back(std::move(rest));
                throw;
            }
        }
    }

    [[nodiscard]] std::size_t active() const {
        return std::count_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return j.second->active; });
    }
    [[nodiscard]] std::size_t ready() const { return results_.size(); }
    [[nodiscard]] std::size_t running() const {
        return std::count_if(jobs_.begin(), jobs_.end(),
                             [](const auto& j) { return j.second->active && j.second->fetching; });
    }

private:
    static std::vector<Impl*>& live() {
        static std::vector<Impl*> impls;
        return impls;
    }
    static int& nextId() {
        static int id = 1;
        return id;
    }
    /// How long a request may wait for its answer: the browser opens the
    /// connection itself, so this covers both.
    [[nodiscard]] long long stallMs() const {
        return std::max(static_cast<long long>(options_.connectTimeout.count()),
                        static_cast<long long>(std::chrono::milliseconds(options_.lowSpeedTime).count()));
    }

    void finish(WebJob& job, int status, int code, const char* data, std::size_t length) {
        job.fetching = false;
        if (!job.active) return;
        DownloadResult r{.isError = code != kBody,
                         .error = {},
                         .status = status,
                         .url = job.url,
                         .file = job.destination,
                         .failure = failureOf(code)};
        switch (code) {
            case kBody:
                break;
            case kStatus:
                r.error = "HTTP " + std::to_string(status);
                break;
            case kTooLarge:
                r.error = "the body is larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
                break;
            case kStalled:
                r.error = "timed out: no answer for " + std::to_string(stallMs()) + " ms";
                break;
            case kTooSlow:
                r.error = "timed out: less than " + std::to_string(options_.lowSpeedLimit) + " bytes a second";
                break;
            case kCutOff:
                r.error = "the connection was lost during the download";
                break;
            case kOverdue:
                r.error = "timed out: the download took longer than " +
                          std::to_string(options_.transferDeadline.count()) + " s";
                break;
            case kInsecureRedirect:
                r.error = "a redirect from https:// to an address that is not https:// is not followed";
                break;
            case kNoMemory:
                r.error = "out of memory for the body";
                break;
            default:
                r.error = "could not connect to the server";
                break;
        }
        if (r.isError && code != kStatus) r.status = 0;
        if (!r.isError && job.body == Body::Png && !png::looksWhole(std::string_view(data, length))) {
            r.isError = true;
            r.error = kNotAPicture;
            r.status = 0;
            r.failure = DownloadFailure::NotAPicture;
        }
        std::string body = r.isError ? std::string() : std::string(data, length);
        queue(job, std::move(r), std::move(body));
    }

    void queue(WebJob& job, DownloadResult r, std::string body) {
        results_.push_back({std::weak_ptr<detail::Entry>(jobs_.at(job.id)), std::move(r), std::move(body)});
    }

    /// Writes the body (under a temporary name renamed into place, as every
    /// saved file is); a write that fails turns the result into an error.
    static void store(WebResult& r) {
        if (files::writeWhole(r.result.file, r.body)) return;
        r.result.isError = true;
        r.result.error = "cannot write " + r.result.file.string();
        r.result.failure = DownloadFailure::Other;
        r.result.status = 0;
    }

    DownloaderOptions options_;
    std::unordered_map<int, std::shared_ptr<WebJob>> jobs_;
    std::deque<WebResult> results_;
};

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

extern "C" EMSCRIPTEN_KEEPALIVE void oxyra_fetch_ended(int id, int status, int code, const char* data,
                                                       int length) {
    oxyra::net::Downloader::Impl::ended(id, status, code, data, static_cast<std::size_t>(std::max(0, length)));
}
