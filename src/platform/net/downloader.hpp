#pragma once
// HTTP and HTTPS downloads into files, many at once, without stalling a frame.
//
// The transfers run on one worker thread owned by the Downloader (libcurl's
// multi interface lives there, inside downloader.cpp); a second thread of its
// own flushes finished bodies to disk, so that the network never waits for
// the disk. The event thread starts and cancels downloads and, once per frame,
// calls pump(), which hands over the results the worker has queued and calls
// their callbacks. So every callback runs on the event thread, from pump(),
// and never inside get().
//
// A body is written to a temporary file beside its destination
// ("<destination>.part-<pid>-<tag>-<n>") and moved into place by pump() just
// before the callback is called. A cancelled, failed or abandoned download never
// leaves the temporary file behind and never touches the destination; only a
// killed process does, and partialDownloadOwner() lets the next start find it.
//
// Only a whole body with a 2xx status is stored, as it was sent: nothing asks
// for compression, and a body in a content coding (gzip ...) is refused rather
// than stored coded. A download that asks for a PNG (Body::Png) also stores
// only a whole PNG. Everything else is a failure (isError) that stores nothing:
//
//   what happened                          error              status  failure
//   server answered 404, 500, 301 ...      "HTTP 404" ...     404 ... ServerError
//   body over maxBodyBytes                 "... larger than"  0       ServerError
//   body in a content coding               "... encoded ..."  0       ServerError
//   not a whole PNG when one was asked     kNotAPicture       0       NotAPicture
//   refused, name not found, TLS failed    curl's words       0       NoConnection
//   no answer in time, hung up at once     curl's words       0       NoAnswer
//   reset, cut short, too slow or too      curl's words       0       CutOff
//   long once the answer began
//   not HTTP, redirect off https (from     curl's words       0       ServerError
//   https) or off http(s), too many
//   bad URL or destination, write failed   the reason         0       Other
//   file:// missing or not a regular file  the reason         0       Other
//
// Redirects never lower the scheme: from https:// they are followed to
// https:// only, from http:// to http:// or https://, and file:// URLs follow
// none.
//
// In a web page the same class runs on the browser's fetch()
// (downloader_web.cpp), on the one thread there is: the same results and the
// same rule (only a whole 2xx body is stored, under a temporary name renamed
// into place; a PNG only when one is asked for); the browser's own trust store,
// redirects, content decoding and connections, with a body that arrives over
// http:// after a request to https:// refused; no file:// URLs, whatever
// allowFileScheme says.
//
// Many downloads to one host share its connections: they are kept open between
// downloads, at most maxHostConnections at a time, and an HTTPS server that
// speaks HTTP/2 carries them all on one connection (new downloads wait for its
// handshake rather than opening connections of their own).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/handle.hpp"

namespace oxyra::net {

/// What kind of failure ended a download, so that a caller can tell the user
/// in their own words without reading the error text (which is the transfer
/// library's English, for the log).
enum class DownloadFailure {
    None,          ///< stored
    NoConnection,  ///< no connection was made: no network, name not found, refused, TLS not trusted
    NoAnswer,      ///< connected, but the server sent nothing (timed out, or hung up at once)
    ServerError,   ///< the server answered, but with an error status or what was not asked for
    CutOff,        ///< the answer began and then stopped: reset, cut short, too slow, too long
    NotAPicture,   ///< a Body::Png download brought something else (kNotAPicture)
    Other,         ///< refused before the network (bad URL or destination) or not stored on disk
};

/// How one download ended.
struct DownloadResult {
    bool isError = false;        // true: nothing was stored, see error
    std::string error;           // short, readable error text when isError ("HTTP 404")
    long status = 0;             // final HTTP status (after redirects) when the server answered
                                 // in full: 2xx, or the error status; 0 otherwise and for file://
    std::string url;             // the URL that was asked for
    std::filesystem::path file;  // the destination
    DownloadFailure failure = DownloadFailure::None;  // set whenever isError
};

/// Called once when a download ends (not at all when it was cancelled).
using DownloadCallback = std::function<void(const DownloadResult&)>;

/// What a body must be to be stored, checked off the event thread before it
/// is moved into place.
enum class Body {
    Any,  ///< whatever the server sent
    Png,  ///< a whole PNG (png_header.hpp): not a login page, an empty or cut body
};

/// The error of a Body::Png download that brought something else. It is meant
/// for the user, as it stands, and so is a translation key of the app.
inline constexpr const char* kNotAPicture = "The downloaded file is not a valid image.";

/// Limits of a Downloader. The defaults suit the app; tests shorten the timeouts.
/// There is deliberately no way to switch certificate checks off.
struct DownloaderOptions {
    /// Giving up on a connection that is not established after this long.
    std::chrono::milliseconds connectTimeout{15000};
    /// A transfer slower than lowSpeedLimit bytes/s for lowSpeedTime is aborted,
    /// so a server that stops sending, or trickles, ends in an error rather than
    /// a page that waits for ever.
    long lowSpeedLimit = 1024;
    std::chrono::seconds lowSpeedTime{15};
    /// A transfer still running this long after the server's first answer is
    /// aborted. Waiting for a free connection does not count, so that the last
    /// of 80 downloads to one host is not cut off for the others' sake.
    std::chrono::seconds transferDeadline{60};
    /// Connections opened to one host at the same time; further downloads to it
    /// wait their turn or share an HTTP/2 connection (all of them still complete).
    long maxHostConnections = 8;
    /// A body larger than this (announced or received) fails and is not stored.
    /// Far above any course image; tests lower it.
    std::uint64_t maxBodyBytes = std::uint64_t{32} << 20;
    /// PEM file of trusted certificate authorities, replacing the system's
    /// store. Empty: the system's store.
    std::string caBundle;
    /// Also fetch file:// URLs (the app's built-in course tree); only regular
    /// files are read. Redirects never lead to one, whatever this says.
    bool allowFileScheme = false;
};

/// The pid of the process whose download wrote to a temporary file of this
/// name, or 0 when `fileName` is not of a download's temporary naming.
long long partialDownloadOwner(std::string_view fileName);

class Downloader {
public:
    /// The worker threads (and libcurl) start with the first download, so an
    /// app that downloads nothing yet starts without them.
    Downloader();
    explicit Downloader(DownloaderOptions options);
    /// Cancels every download (no callbacks), removes their temporary files and
    /// joins its threads. Handles that outlive the Downloader stay harmless.
    /// Must not be called from inside one of its callbacks.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    /// Starts a GET of `url` (http:// or https://, and file:// when the options
    /// allow it; redirects followed up to 5 times, never to a lower scheme) into
    /// `destination`, an absolute path whose folder exists; `body` says what
    /// the body must be to be stored.
    /// Event thread only. Never calls `onEnd` itself: a URL or destination that
    /// is refused at once ends with an error result on the next pump().
    /// Success means a whole 2xx body (or file) is at `destination`; on any
    /// failure, an error status included, the destination is left as it was.
    /// The returned handle cancels the download: after cancel() the callback is
    /// never called and neither the destination nor a temporary file is left
    /// changed, even if the transfer had already finished but was not yet
    /// delivered.
    [[nodiscard]] Handle get(const std::string& url, const std::filesystem::path& destination,
                             DownloadCallback onEnd, Body body = Body::Any);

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
    /// Downloads started, not cancelled, whose result has not reached the queue
    /// yet: what a caller on virtual time waits for before the next frame.
    [[nodiscard]] std::size_t running() const;

    class Impl;  // defined in downloader.cpp, where libcurl is

private:
    DownloaderOptions options_;  // for the Impl made by the first get()
    std::unique_ptr<Impl> impl_;
};

}  // namespace oxyra::net
