// Fetches URLs with the app's downloader, all at once as the course download
// scene starts them, and exits when every one has ended: the app's side of the
// download benchmark (bench/course_download.sh times it against curl).
//
//   oxyra_fetch_urls URL_LIST DEST_DIR [CA_FILE]
//
// URL_LIST has one URL per line; the files are written to DEST_DIR/<n>.png.
// Exit status: 0 when all succeeded, 1 when any failed (each failure is
// printed), 2 on bad arguments.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/downloader.hpp"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: oxyra_fetch_urls URL_LIST DEST_DIR [CA_FILE]\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    std::vector<std::string> urls;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) urls.push_back(line);
    const std::filesystem::path dest = std::filesystem::absolute(argv[2]);
    std::filesystem::create_directories(dest);
    oxyra::net::DownloaderOptions options;
    if (argc == 4) options.caBundle = argv[3];
    oxyra::net::Downloader downloader(options);
    std::size_t ended = 0, failed = 0;
    std::vector<oxyra::Handle> handles;
    for (std::size_t i = 0; i < urls.size(); ++i)
        handles.push_back(downloader.get(urls[i], dest / (std::to_string(i) + ".png"),
                                         [&](const oxyra::net::DownloadResult& r) {
                                             ++ended;
                                             if (r.isError) {
                                                 ++failed;
                                                 std::cerr << r.url << ": " << r.error << "\n";
                                             }
                                         }));
    // The window's pacing: one pump a frame, 60 frames a second, the loop
    // asleep for what is left of each frame.
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    for (auto frame = Clock::now(); ended < urls.size(); frame += kFrame) {
        downloader.pump();
        if (ended < urls.size()) std::this_thread::sleep_until(frame + kFrame);
    }
    return failed == 0 ? 0 : 1;
}
