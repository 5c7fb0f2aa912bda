#pragma once
// The course tree served by nginx over HTTPS on a loopback port, through
// tools/serve-content at a free port, for as long as the object lives. ok() is false (and
// why() says why) when it could not start, e.g. without nginx.
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/temp_dir.hpp"

namespace oxyra::testing {

class ContentServer {
public:
    explicit ContentServer(const std::filesystem::path& tree) {
        const std::string cmd = std::string("'") + OXYRA_SERVE_CONTENT + "' --background --port 0 --tree '" +
                                tree.string() + "' --state '" + state_.path().string() + "' 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) output_ += buf;
        const int rc = ::pclose(p);
        std::smatch m;
        const std::regex options("--content-host (127\\.0\\.0\\.1:[0-9]+) --ca-file (\\S+)");
        if (rc == 0 && std::regex_search(output_, m, options)) host_ = m[1], caFile_ = m[2];
    }
    ~ContentServer() {
        const std::string cmd = std::string("'") + OXYRA_SERVE_CONTENT + "' --stop --state '" +
                                state_.path().string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int rc = std::system(cmd.c_str());
    }
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    [[nodiscard]] bool ok() const { return !host_.empty(); }
    [[nodiscard]] const std::string& why() const { return output_; }
    /// "127.0.0.1:PORT", as --content-host takes it.
    [[nodiscard]] const std::string& host() const { return host_; }
    /// The certificate authority the server's certificate is signed by.
    [[nodiscard]] const std::string& caFile() const { return caFile_; }
    [[nodiscard]] std::string baseUrl() const { return "https://" + host_ + "/apps/oxyra/"; }
    [[nodiscard]] std::filesystem::path state() const { return state_.path(); }

private:
    TempDir state_;
    std::string output_, host_, caFile_;
};

}  // namespace oxyra::testing
