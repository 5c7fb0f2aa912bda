// tools/serve-content serves the built course tree over verified HTTPS, and
// the app's downloader fetches a page's two files from it.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/downloader.hpp"
#include "support/content_server.hpp"
#include "support/temp_dir.hpp"

namespace {
using namespace std::chrono_literals;
using oxyra::net::Downloader;
using oxyra::net::DownloaderOptions;
using oxyra::net::DownloadResult;
using oxyra::testing::ContentServer;
using oxyra::testing::TempDir;

/// Pumps until `n` results are in (or a generous deadline passes).
std::vector<DownloadResult> fetch(Downloader& d, const std::vector<std::pair<std::string, std::filesystem::path>>& jobs) {
    std::vector<DownloadResult> results;
    std::vector<oxyra::Handle> handles;
    for (const auto& [url, file] : jobs)
        handles.push_back(d.get(url, file, [&results](const DownloadResult& r) { results.push_back(r); }));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (results.size() < jobs.size() && std::chrono::steady_clock::now() < deadline) {
        d.pump();
        std::this_thread::sleep_for(2ms);
    }
    return results;
}

std::pair<int, int> pngSize(const std::filesystem::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return {0, 0};
    const std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}
}  // namespace

TEST(ServeContent, ServesAPagePairOverVerifiedHttpsOnly) {
    ContentServer server(OXYRA_COURSE_SERVED);
    ASSERT_TRUE(server.ok()) << server.why();
    TempDir docs;
    const std::string page = "course-material/iphone/english/samplemixing";
    DownloaderOptions trusting;
    trusting.caBundle = server.caFile();
    Downloader d(trusting);
    const auto results = fetch(d, {{server.baseUrl() + page + ".png", docs / "plain.png"},
                                   {server.baseUrl() + page + "@2x.png", docs / "double.png"}});
    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) EXPECT_FALSE(r.isError) << r.url << ": " << r.error;
    // The page is 507 units high in the phone folder, 320 wide.
    EXPECT_EQ(pngSize(docs / "plain.png"), std::make_pair(320, 507));
    EXPECT_EQ(pngSize(docs / "double.png"), std::make_pair(640, 1014));

    // Without the server's certificate authority the same address is refused.
    Downloader strict;
    const auto refused = fetch(strict, {{server.baseUrl() + page + ".png", docs / "refused.png"}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].isError);
    EXPECT_FALSE(std::filesystem::exists(docs / "refused.png"));
}

// The browser keeps a page's saved files per origin, port included: a port
// that is taken must be reported, never swapped for another one silently.
TEST(ServeContent, SaysItsPortAndReportsATakenOne) {
    ContentServer server(OXYRA_COURSE_SERVED);
    ASSERT_TRUE(server.ok()) << server.why();
    const std::string port = server.host().substr(server.host().find(':') + 1);
    EXPECT_NE(server.why().find("on port " + port + ", a free port (--port 0)"), std::string::npos) << server.why();

    TempDir state;
    const std::string cmd = std::string("'") + OXYRA_SERVE_CONTENT + "' --background --port " + port +
                            " --tree '" + OXYRA_COURSE_SERVED + "' --state '" + state.path().string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    const int rc = ::pclose(p);
    EXPECT_NE(rc, 0) << output;
    EXPECT_NE(output.find("port " + port + " is in use"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(state / "nginx.pid")) << "a second server started";
}
