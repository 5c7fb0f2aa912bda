// Downloads the course images of kill_targets.hpp over and over through the
// platform downloader, each round replacing every image with its next
// version, so that a test can kill it at any moment of a download. Never ends
// on its own.
//
//   oxyra_download_loop SERVER DOCUMENTS FIRST
//
// SERVER is the test server's base URL (its /data/<size>/<seed> route).
// Starts at version FIRST; prints "ready" once the folders exist.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/downloader.hpp"
#include "platform/system/files.hpp"
#include "tools/kill_targets.hpp"

int main(int argc, char** argv) {
    using namespace oxyra;
    using testing::kill::kImages;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SERVER DOCUMENTS FIRST\n", argv[0]);
        return 2;
    }
    const std::string server = argv[1];
    const std::filesystem::path documents = argv[2];
    for (const auto& image : kImages)
        if (!files::createFolders((documents / image.path).parent_path())) return 2;
    net::Downloader downloader;
    std::puts("ready");
    std::fflush(stdout);
    for (auto v = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));; ++v) {
        std::size_t ended = 0;
        std::vector<Handle> handles;
        for (std::size_t k = 0; k < kImages.size(); ++k) {
            const std::string url = server + "/data/" + std::to_string(kImages[k].size) + "/" +
                                    std::to_string(testing::kill::imageSeed(k, v));
            handles.push_back(
                downloader.get(url, documents / kImages[k].path, [&](const net::DownloadResult& r) {
                    if (r.isError || r.status != 200) {
                        std::fprintf(stderr, "%s: %s (status %ld)\n", r.url.c_str(), r.error.c_str(),
                                     r.status);
                        std::_Exit(3);  // at once: the worker thread is still running
                    }
                    ++ended;
                }));
        }
        // As the frame loop does: pump once a frame until every image is in.
        while (ended < kImages.size()) {
            downloader.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
