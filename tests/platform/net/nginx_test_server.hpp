#pragma once
// nginx on 127.0.0.1 serving a folder over HTTPS with HTTP/2, for the tests
// that need a server which multiplexes (cpp-httplib speaks HTTP/1.1 only).
// It runs in the foreground as this process's child, with its configuration,
// logs and temporary folders in a scratch folder of its own. Each request is
// logged as "<connection serial> <protocol> <uri>", so that a test can count
// the connections that carried its requests. ok() is false when nginx is not
// installed or did not come up.

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace oxyra::test {

class NginxTestServer {
public:
    static constexpr const char* kNginx = "/usr/sbin/nginx";
    static bool installed() { return ::access(kNginx, X_OK) == 0; }

    NginxTestServer(const std::filesystem::path& root, const std::filesystem::path& cert,
                    const std::filesystem::path& key) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "oxyra-nginx-XXXXXX").string();
        if (!installed() || ::mkdtemp(tmpl.data()) == nullptr) return;
        state_ = tmpl;
        port_ = freePort();
        const std::string s = state_.string();
        std::ofstream(state_ / "nginx.conf")
            // Started by root, the workers would otherwise run as nobody, who
            // cannot read the tests' private folders.
            << (::geteuid() == 0 ? "user root;\n" : "") << "worker_processes 1;\npid " << s
            << "/nginx.pid;\nerror_log " << s << "/error.log;\n"
            << "events { worker_connections 512; }\nhttp {\n"
            << "  log_format conn '$connection $server_protocol $request_uri';\n"
            << "  access_log " << s << "/access.log conn;\n"
            << "  client_body_temp_path " << s << "; proxy_temp_path " << s << "; fastcgi_temp_path " << s
            << "; uwsgi_temp_path " << s << "; scgi_temp_path " << s << ";\n"
            << "  server {\n    listen 127.0.0.1:" << port_ << " ssl http2;\n"
            << "    ssl_certificate " << cert.string() << "; ssl_certificate_key " << key.string() << ";\n"
            << "    root " << root.string() << ";\n  }\n}\n";
        const std::string conf = (state_ / "nginx.conf").string(), errors = (state_ / "error.log").string();
        const char* argv[] = {kNginx, "-c", conf.c_str(), "-e", errors.c_str(), "-g", "daemon off;", nullptr};
        if (::posix_spawn(&pid_, kNginx, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        ready_ = pid_ > 0 && waitForPort();
    }
    ~NginxTestServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);  // the master stops its worker, then itself
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!state_.empty()) std::filesystem::remove_all(state_, ec);
    }
    NginxTestServer(const NginxTestServer&) = delete;
    NginxTestServer& operator=(const NginxTestServer&) = delete;

    bool ok() const { return ready_; }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    /// The access log, one request a line.
    std::vector<std::string> requests() const {
        std::vector<std::string> lines;
        std::ifstream in(state_ / "access.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    /// Why it did not come up.
    std::string errors() const {
        std::ifstream in(state_ / "error.log");
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    /// A port nothing listens on just now (nginx takes it a moment later).
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }
    bool waitForPort() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // nginx gave up
                pid_ = -1;
                return false;
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<std::uint16_t>(port_));
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::filesystem::path state_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace oxyra::test
