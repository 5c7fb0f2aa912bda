// Kills with SIGKILL at random moments of the saves and of course-image
// downloads: whenever the kill strikes, every saved file is absent or whole,
// no image under a catalogue name is partial, and the next start removes the
// temporary files the kill left and starts as usual.
//
// The moments are drawn from a seed, so a failure can be replayed:
// OXYRA_KILLS sets the number of kills of each test and OXYRA_KILL_SEED the
// seed (docs/testing.md gives the command for a long run).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "appdata/common/file_io.hpp"
#include "platform/net/downloader.hpp"
#include "platform/net/http_test_server.hpp"
#include "support/app_harness.hpp"
#include "tools/kill_targets.hpp"

extern char** environ;

namespace oxyra::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// How many kills, from which seed: OXYRA_KILLS and OXYRA_KILL_SEED, else the defaults.
struct KillRun {
    long kills;
    std::uint64_t seed;
};
KillRun killRun(long defaultKills) {
    KillRun run{defaultKills, 20240305};
    if (const char* k = std::getenv("OXYRA_KILLS")) run.kills = std::strtol(k, nullptr, 10);
    if (const char* s = std::getenv("OXYRA_KILL_SEED")) run.seed = std::strtoull(s, nullptr, 10);
    return run;
}

/// A program of tests/tools: started, waited for until it says "ready", then killed.
class Child {
public:
    Child(const std::vector<std::string>& args, const fs::path& errors) : errors_(errors) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        readEnd_ = out[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (readEnd_ >= 0) ::close(readEnd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }

    /// True once the program said it is ready (a sanitizer build starts slowly).
    bool waitReady() {
        if (pid_ <= 0) return false;
        std::string said;
        pollfd p{readEnd_, POLLIN, 0};
        while (said.find('\n') == std::string::npos && ::poll(&p, 1, 60000) == 1) {
            char buf[16];
            const ssize_t n = ::read(readEnd_, buf, sizeof buf);
            if (n <= 0) break;
            said.append(buf, static_cast<std::size_t>(n));
        }
        return said == "ready\n";
    }

    /// Kills it after `delay`; true when the kill is what ended it.
    bool killAfter(std::chrono::microseconds delay) {
        std::this_thread::sleep_for(delay);
        ::kill(pid_, SIGKILL);
        int status = 0;
        reaped_ = ::waitpid(pid_, &status, 0) == pid_;
        return reaped_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    /// What it wrote to its standard error.
    [[nodiscard]] std::string errors() const { return files::readWhole(errors_).value_or(""); }

private:
    fs::path errors_;
    pid_t pid_ = -1;
    int readEnd_ = -1;
    bool reaped_ = false;
};

bool isSavedFile(const std::string& name) {
    return std::find(kill::kSavedFiles.begin(), kill::kSavedFiles.end(), name) != kill::kSavedFiles.end();
}

/// Whether `value` is one of the whole forms the save loop writes to `file`.
bool isSavedForm(const std::string& file, const nlohmann::json& value) {
    // A start on a folder without terms.json writes the app's own record there.
    if (file == "terms.json" && value == nlohmann::json({{"viewed", true}})) return true;
    for (unsigned i = 0; i < kill::kForms; ++i)
        if (value == kill::savedForm(file, i)) return true;
    return false;
}

TEST(KillDuringSave, EverySavedFileIsAbsentOrWholeAndTheNextStartRemovesTheTemporary) {
    const KillRun run = killRun(300);
    std::mt19937_64 random(run.seed);
    TempDir dir;
    const fs::path docs = dir / "documents";
    long cutShort = 0;  // kills that struck between a save's start and its rename
    for (long n = 0; n < run.kills; ++n) {
        SCOPED_TRACE("kill " + std::to_string(n) + " of seed " + std::to_string(run.seed));
        const auto first = static_cast<unsigned>(random() % kill::kForms);
        const auto delay = std::chrono::microseconds(random() % 3000);
        Child child({OXYRA_SAVE_LOOP, docs.string(), std::to_string(first)}, dir / "errors.txt");
        ASSERT_TRUE(child.waitReady()) << child.errors();
        ASSERT_TRUE(child.killAfter(delay)) << "the loop ended before the kill: " << child.errors();

        // What the kill left: whole saved files and at most the one save's temporary file.
        const appdata::FileIO io(docs);
        std::vector<std::string> temporaries;
        for (const auto& e : fs::directory_iterator(docs)) {
            const std::string name = e.path().filename().string();
            if (isSavedFile(name)) {
                const auto value = io.loadData(name);
                ASSERT_TRUE(value && isSavedForm(name, *value))
                    << name << " is torn: " << files::readWhole(e.path()).value_or("(unreadable)");
            } else {
                ASSERT_EQ(files::temporaryOwner(name), child.pid()) << "unexpected file " << name;
                temporaries.push_back(name);
            }
        }
        ASSERT_LE(temporaries.size(), 1u);
        cutShort += static_cast<long>(temporaries.size());

        // The next start removes the temporary file and reads the saved ones.
        AppHarness app(kIphone5, &docs);
        app->start();
        for (const auto& t : temporaries) EXPECT_TRUE(app.logged("Removed stale temporary file " + t)) << t;
        for (const auto& e : fs::directory_iterator(docs))
            EXPECT_TRUE(isSavedFile(e.path().filename().string())) << e.path() << " is left after the start";
        EXPECT_EQ(app->scene(), "appdata.menus.main_menu");
        if (const auto settings = io.loadData("settings.json")) {
            EXPECT_EQ(app.ctx().globals.LANGUAGE, (*settings)["language"]);
        }
        if (HasFailure()) return;
    }
    RecordProperty("killsInTheMiddleOfASave", std::to_string(cutShort));
    // Otherwise the kills all fell between saves and tested nothing.
    if (run.kills >= 100) {
        EXPECT_GT(cutShort, 0) << "no kill struck in the middle of a save";
    }
}

TEST(KillDuringDownload, NoCatalogueImageIsPartialAndTheNextStartRemovesTheTemporaries) {
    test::HttpTestServer server;
    ASSERT_TRUE(server.ok());
    const KillRun run = killRun(150);
    std::mt19937_64 random(run.seed);
    // Every whole version of every image.
    std::vector<std::vector<std::string>> versions;
    for (std::size_t k = 0; k < kill::kImages.size(); ++k) {
        versions.emplace_back();
        for (unsigned v = 0; v < kill::kVersions; ++v)
            versions.back().push_back(test::testBody(kill::kImages[k].size, kill::imageSeed(k, v)));
    }
    /// Checks what lies under the documents folder; gives the temporary files of a download.
    const auto inspect = [&](const fs::path& docs, pid_t owner) {
        std::vector<std::string> partial;
        for (const auto& e : fs::recursive_directory_iterator(docs)) {
            if (e.is_directory()) continue;
            const std::string rel = fs::relative(e.path(), docs).string();
            if (rel == "terms.json") continue;  // a start's own record of the terms prompt
            const auto image = std::find_if(kill::kImages.begin(), kill::kImages.end(),
                                            [&](const kill::CatalogueImage& i) { return rel == i.path; });
            if (image != kill::kImages.end()) {
                const auto& whole = versions[static_cast<std::size_t>(image - kill::kImages.begin())];
                const auto body = files::readWhole(e.path()).value_or("");
                EXPECT_NE(std::find(whole.begin(), whole.end(), body), whole.end())
                    << rel << " is partial: " << body.size() << " bytes";
            } else {
                EXPECT_EQ(net::partialDownloadOwner(e.path().filename().string()), owner)
                    << "unexpected file " << rel;
                partial.push_back(e.path().filename().string());
            }
        }
        return partial;
    };

    TempDir dir;
    const fs::path docs = dir / "documents";
    long cutShort = 0;  // kills that struck while a body was being written
    for (long n = 0; n < run.kills; ++n) {
        SCOPED_TRACE("kill " + std::to_string(n) + " of seed " + std::to_string(run.seed));
        const auto first = static_cast<unsigned>(random() % kill::kVersions);
        const auto delay = std::chrono::microseconds(random() % 40000);
        Child child({OXYRA_DOWNLOAD_LOOP, server.url(""), docs.string(), std::to_string(first)},
                    dir / "errors.txt");
        ASSERT_TRUE(child.waitReady()) << child.errors();
        ASSERT_TRUE(child.killAfter(delay)) << "the loop ended before the kill: " << child.errors();

        const auto partial = inspect(docs, child.pid());
        cutShort += partial.empty() ? 0 : 1;

        AppHarness app(kIphone5, &docs);
        app->start();
        for (const auto& p : partial) EXPECT_TRUE(app.logged("Removed stale temporary file " + p)) << p;
        EXPECT_TRUE(inspect(docs, 0).empty()) << "temporary files left after the start";
        EXPECT_EQ(app->scene(), "appdata.menus.main_menu");
        if (HasFailure()) return;
    }
    RecordProperty("killsInTheMiddleOfADownload", std::to_string(cutShort));
    if (run.kills >= 100) {
        EXPECT_GT(cutShort, 0) << "no kill struck in the middle of a download";
    }
}

}  // namespace
}  // namespace oxyra::testing
