#pragma once
// A real HTTP(S) server on 127.0.0.1 for the downloader's tests, on a port the
// system picks. Routes:
//   /data/<size>/<seed>  200, testBody(size, seed)
//   /missing             404, body "no such page"
//   /status/<code>       that status, body "status <code>"
//   /slow                200, chunked: 64 KiB, then waits until release(),
//                        then 4 MiB more; counts starts and aborted sends
//   /stall               200, headers only, then waits until release()
//   /truncated           promises 100000 bytes, sends 50000, hangs up
//   /redirect/<n>        redirects n times, then 200 "landed"
//   /redirect-to-file    redirects to a file:// URL
//   /redirect-to?url=U   redirects to U
//   /paced/<ms>          200, chunked: testBody(10000, 1) in ten pieces over <ms>
//
// Debian's cpp-httplib listens with a backlog of 5 and a pool of ~14 threads,
// which makes many parallel connections stall in SYN retries; the server
// therefore gets 100 threads and its socket is told to listen with 256. Its
// connections stay open for many requests (the library's default closes them
// after 5), as a real server's do, so that the tests can see them reused, and
// it sends without Nagle's delay, as nginx does.

#include <httplib.h>
#include <sys/socket.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>

namespace oxyra::test {

/// Deterministic bytes that differ with the seed and position.
inline std::string testBody(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1u;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

/// A real PNG of `width` x `height` grey pixels (each row a gradient), made
/// with zlib: what a course picture is to the downloader.
inline std::string testPng(std::uint32_t width, std::uint32_t height) {
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const auto crc =
            ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
    };
    std::string rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows += '\0';  // no filter
        for (std::uint32_t x = 0; x < width; ++x) rows += static_cast<char>((x + y) & 0xFF);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    const std::string header = be32(width) + be32(height) + std::string("\x08\0\0\0\0", 5);  // 8-bit grey
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

class HttpTestServer {
public:
    /// Plain HTTP.
    HttpTestServer() : HttpTestServer(std::make_unique<httplib::Server>(), "http") {}
    /// HTTPS with the given PEM certificate and key.
    HttpTestServer(const std::string& certFile, const std::string& keyFile)
        : HttpTestServer(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str()), "https") {}

    ~HttpTestServer() {
        release();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
    }

    /// Lets every /slow response that waits go on.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

    /// /slow responses that have sent their first 64 KiB.
    std::atomic<int> slowStarted{0};
    /// /slow responses whose sending failed because the client hung up.
    std::atomic<int> slowAborted{0};
    /// Requests served on /data.
    std::atomic<int> dataServed{0};
    /// Connections that carried /data requests so far (told apart by the
    /// client's port).
    std::size_t dataConnections() const {
        std::lock_guard lock(mutex_);
        return dataPorts_.size();
    }

private:
    HttpTestServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        if (!server_->is_valid()) return;
        auto& s = *server_;
        s.new_task_queue = [] { return new httplib::ThreadPool(100); };
        s.set_keep_alive_timeout(1);
        s.set_keep_alive_max_count(1000);
        // Headers and body go out in separate writes: with Nagle on, each
        // small response waits ~40 ms for the client's delayed ACK.
        s.set_tcp_nodelay(true);
        s.set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listenFd_ = sock;
        });
        routes(s);
        port_ = s.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        ::listen(listenFd_, 256);  // a second listen() only raises the backlog
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }

    void routes(httplib::Server& s) {
        s.Get(R"(/data/(\d+)/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++dataServed;
            {
                std::lock_guard lock(mutex_);
                dataPorts_.insert(req.remote_port);
            }
            res.set_content(
                testBody(std::stoul(req.matches[1]), static_cast<unsigned>(std::stoul(req.matches[2]))),
                "application/octet-stream");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t, httplib::DataSink& sink) {
                                                 const std::string chunk(64 * 1024, 'x');
                                                 if (!sink.write(chunk.data(), chunk.size())) return false;
                                                 ++slowStarted;
                                                 {
                                                     std::unique_lock lock(mutex_);
                                                     cv_.wait(lock, [this] { return released_; });
                                                 }
                                                 for (int i = 0; i < 64; ++i) {
                                                     if (!sink.write(chunk.data(), chunk.size())) {
                                                         ++slowAborted;
                                                         return false;
                                                     }
                                                 }
                                                 sink.done();
                                                 return true;
                                             });
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return released_; });
                sink.done();
                return true;
            });
        });
        s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;  // hang up half way
                                         const std::string half(50000, 'h');
                                         return sink.write(half.data(), half.size());
                                     });
        });
        s.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int n = std::stoi(req.matches[1]);
            if (n > 0)
                res.set_redirect("/redirect/" + std::to_string(n - 1));
            else
                res.set_content("landed", "text/plain");
        });
        s.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        s.Get("/redirect-to", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("url"));
        });
        s.Get(R"(/paced/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const auto gap = std::chrono::milliseconds(std::stoi(req.matches[1]) / 10);
            res.set_chunked_content_provider("application/octet-stream",
                                             [gap](std::size_t offset, httplib::DataSink& sink) {
                                                 const std::string body = testBody(10000, 1);
                                                 if (offset >= body.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::this_thread::sleep_for(gap);
                                                 return sink.write(body.data() + offset, 1000);
                                             });
        });
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int listenFd_ = -1;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::set<int> dataPorts_;  // guarded by mutex_
};

}  // namespace oxyra::test
