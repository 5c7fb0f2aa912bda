#pragma once
// HTTP and HTTPS downloads into files, many at once, without stalling a frame.
//
// The transfers run on one worker thread owned by the Downloader (libcurl's
// multi interface lives there, inside downloader.cpp). The event thread starts
// and cancels downloads and, once per frame, calls pump(), which hands over the
// results the worker has queued and calls their callbacks. So every callback
// runs on the event thread, from pump(), and never inside get().
//
// A body is written to a temporary file beside its destination
// ("<destination>.part-<pid>-<tag>-<n>") and moved into place by pump() just
// before the callback is called. A cancelled, failed or abandoned download never
// leaves the temporary file behind and never touches the destination; only a
// killed process does, and partialDownloadOwner() lets the next start find it.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/handle.hpp"

namespace oxyra::net {

/// How one download ended.
struct DownloadResult {
    bool isError = false;        // true: network, TLS or file error, see error
    std::string error;           // human-readable error text when isError
    long status = 0;             // final HTTP status (after redirects) when !isError
    std::string url;             // the URL that was asked for
    std::filesystem::path file;  // the destination
};

/// Called once when a download ends (not at all when it was cancelled).
using DownloadCallback = std::function<void(const DownloadResult&)>;

/// Limits of a Downloader. The defaults suit the app; tests shorten the timeouts.
/// There is deliberately no way to switch certificate checks off.
struct DownloaderOptions {
    /// Giving up on a connection that is not established after this long.
    std::chrono::milliseconds connectTimeout{15000};
    /// A transfer slower than lowSpeedLimit bytes/s for lowSpeedTime is aborted,
    /// so a server that stops sending ends in an error rather than a hang.
    long lowSpeedLimit = 1;
    std::chrono::seconds lowSpeedTime{30};
    /// Connections opened to one host at the same time; further downloads to it
    /// wait their turn (all of them still complete).
    long maxHostConnections = 8;
    /// PEM file of trusted certificate authorities, replacing the system's
    /// store. Empty: the system's store.
    std::string caBundle;
};

/// The pid of the process whose download wrote to a temporary file of this
/// name, or 0 when `fileName` is not of a download's temporary naming.
long long partialDownloadOwner(std::string_view fileName);

class Downloader {
public:
    /// Starts the worker thread.
    Downloader();
    explicit Downloader(DownloaderOptions options);
    /// Cancels every download (no callbacks), removes their temporary files and
    /// joins the worker. Handles that outlive the Downloader stay harmless.
    /// Must not be called from inside one of its callbacks.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    /// Starts a GET of `url` (http:// or https:// only, redirects followed up to
    /// 5 times) into `destination`, an absolute path whose folder exists.
    /// Event thread only. Never calls `onEnd` itself: a URL or destination that
    /// is refused at once ends with an error result on the next pump().
    /// Any HTTP status "ends" the download with its body stored in the file
    /// (a 404 page included); callers decide what a status means.
    /// The returned handle cancels the download: after cancel() the callback is
    /// never called and neither the destination nor a temporary file is left
    /// changed, even if the transfer had already finished but was not yet
    /// delivered.
    [[nodiscard]] Handle get(const std::string& url, const std::filesystem::path& destination,
                             DownloadCallback onEnd);

    /// Event thread, once per frame. Delivers the results that were ready when
    /// it was called (moving each file into place, then calling its callback)
    /// and returns; it never waits for the network. Callbacks may start new
    /// downloads and cancel any download, including ones already delivered or
    /// about to be delivered in the same pump(). A callback that throws lets the
    /// exception out; the results not yet delivered wait for the next pump().
    void pump();

    /// Downloads started and not yet delivered or cancelled.
    [[nodiscard]] std::size_t active() const;
    /// Results waiting for the next pump(), including ones it will drop because
    /// their download was cancelled (for tests and benchmarks).
    [[nodiscard]] std::size_t ready() const;

    class Impl;  // defined in downloader.cpp, where libcurl is

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace oxyra::net
