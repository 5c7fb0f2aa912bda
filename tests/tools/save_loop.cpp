// Saves the four saved files over and over through the app's own FileIO, so
// that a test can kill it at any moment of a save. Never ends on its own.
//
//   oxyra_save_loop DOCUMENTS FIRST
//
// Starts at form FIRST; prints "ready" once the documents folder exists.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "appdata/common/file_io.hpp"
#include "platform/system/files.hpp"
#include "tools/kill_targets.hpp"

int main(int argc, char** argv) {
    using namespace oxyra;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DOCUMENTS FIRST\n", argv[0]);
        return 2;
    }
    if (!files::createFolders(argv[1])) return 2;
    const appdata::FileIO io(argv[1]);
    std::puts("ready");
    std::fflush(stdout);
    for (auto i = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));; ++i)
        for (const auto& file : testing::kill::kSavedFiles)
            if (!io.saveData(file, testing::kill::savedForm(file, i))) {
                std::fprintf(stderr, "saving %s failed\n", file.c_str());
                return 3;
            }
}
