#pragma once
// A server on 127.0.0.1 that misbehaves on purpose, for the downloader's
// network-fault tests. It reads a request's head, looks its path up among the
// scripted replies, sends that reply's bytes exactly as given (nothing is
// checked or added) and then ends the connection the way the reply says:
//
//   HangUp  close normally (FIN) right after the bytes
//   Reset   close with an RST (SO_LINGER 0), as a crashed peer does
//   Hold    keep the connection open and send nothing more, until the
//           client hangs up or the server goes
//   Flood   send 'x' without end, until the client hangs up or the server goes
//   Trickle send 'x' two bytes a second without end, until the client hangs
//           up or the server goes
//
// A path without a reply gets an empty answer (HangUp at once). Every
// connection has its own thread; the destructor stops and joins them all.
// The request heads are kept, so that a test can read what was asked.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oxyra::test {

class FaultyServer {
public:
    enum class Then { HangUp, Reset, Hold, Flood, Trickle };
    struct Reply {
        // A constructor, not an aggregate: GCC 12 at -O3 takes the strings of
        // a braced table of aggregates for uninitialised (a false warning).
        Reply(std::string b = {}, Then t = Then::HangUp) : bytes(std::move(b)), then(t) {}
        std::string bytes;
        Then then;
    };

    FaultyServer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listenFd_, 64) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~FaultyServer() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        for (auto& t : connections_) t.join();  // the acceptor no longer adds any
        if (listenFd_ >= 0) ::close(listenFd_);
    }
    FaultyServer(const FaultyServer&) = delete;
    FaultyServer& operator=(const FaultyServer&) = delete;

    bool ok() const { return port_ > 0; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void on(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    /// The heads of the requests so far, in the order they came.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    /// Waits up to a short while for `events` on `fd`: 1 ready, 0 not yet, -1 error.
    static int wait(int fd, short events) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, 20);
        if (n < 0) return -1;
        return n == 0 ? 0 : 1;
    }

    void acceptLoop() {
        while (!stop_) {
            if (wait(listenFd_, POLLIN) != 1) continue;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    /// The request's path, or "" when no whole request head came.
    std::string readRequest(int fd) {
        std::string head;
        char buf[4096];
        for (int waited = 0; head.find("\r\n\r\n") == std::string::npos;) {
            if (stop_ || head.size() > 65536 || waited > 250) return {};  // ~5 s
            const int ready = wait(fd, POLLIN);
            if (ready < 0) return {};
            if (ready == 0) {
                ++waited;
                continue;
            }
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return {};
            head.append(buf, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
        }
        const auto a = head.find(' '), b = head.find(' ', a + 1);
        return a == std::string::npos || b == std::string::npos ? std::string()
                                                                : head.substr(a + 1, b - a - 1);
    }

    /// Sends all of `data`, or stops early when the client is gone or the server stops.
    bool sendAll(int fd, const char* data, std::size_t size) {
        while (size > 0 && !stop_) {
            const int ready = wait(fd, POLLOUT);
            if (ready < 0) return false;
            if (ready == 0) continue;
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return size == 0;
    }

    void serve(int fd) {
        const std::string path = readRequest(fd);
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
        }
        bool open = sendAll(fd, reply.bytes.data(), reply.bytes.size());
        switch (reply.then) {
            case Then::HangUp:
                break;
            case Then::Reset: {
                const linger hard{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                break;
            }
            case Then::Hold:
                while (open && !stop_) {
                    char c;
                    const int ready = wait(fd, POLLIN);
                    open = ready == 0 || (ready == 1 && ::recv(fd, &c, 1, 0) > 0);
                }
                break;
            case Then::Flood: {
                const std::string block(64 * 1024, 'x');
                while (open && !stop_) open = sendAll(fd, block.data(), block.size());
                break;
            }
            case Then::Trickle: {
                auto next = std::chrono::steady_clock::now();
                while (open && !stop_) {
                    if (std::chrono::steady_clock::now() >= next) {
                        open = sendAll(fd, "x", 1);
                        next += std::chrono::milliseconds(500);
                    }
                    char c;  // a closed connection reads as end of file
                    const int ready = wait(fd, POLLIN);
                    open = open && (ready == 0 || (ready == 1 && ::recv(fd, &c, 1, 0) > 0));
                }
                break;
            }
        }
        ::close(fd);
    }

    int listenFd_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;  // guarded by mutex_
    std::vector<std::string> heads_;        // guarded by mutex_
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // the acceptor's, until it has ended
};

}  // namespace oxyra::test
