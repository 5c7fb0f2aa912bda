// A saved file of any bytes, read the ways the app reads it: the file readers,
// the question whether there is a value at all, the scoreboard (the list the
// scene shows, merging a new game in and writing it back), the unlocked
// mini-games and the saved language. Nothing may throw or crash, the readers
// must agree with each other, and writing a record back must lose nothing.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "appdata/app_context.hpp"
#include "appdata/common/game_records.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/star_row.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/system/files.hpp"
#include "targets/targets.hpp"

namespace oxyra::fuzz {
namespace {
namespace fs = std::filesystem;
namespace records = appdata::game_records;
using nlohmann::json;

/// One app context for the whole run, its documents in a scratch folder that
/// goes with the process. Saves sync the file, so a memory-backed folder keeps
/// a long run fast where there is one.
class World {
public:
    World() : dir_(scratch()), rt_(options(dir_)), ctx_(rt_, [](std::string_view) {}) {}
    ~World() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    appdata::AppContext& ctx() { return ctx_; }
    [[nodiscard]] fs::path file(const std::string& name) const { return dir_ / name; }

private:
    static fs::path scratch() {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                            ? fs::path("/dev/shm")
                            : fs::temp_directory_path();
        fs::path d = base / ("oxyra-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }
    static RuntimeOptions options(const fs::path& d) {
        RuntimeOptions o;
        o.paths.resources = o.paths.documents = o.paths.temporary = d;
        o.virtualTime = true;
        o.pinnedStart = 1'700'000'000;
        o.seed = 1;
        return o;
    }

    fs::path dir_;
    Runtime rt_;
    appdata::AppContext ctx_;
};

World& world() {
    static World w;
    return w;
}

/// Written plainly: the input is the file as a crash, an editor or another
/// program might have left it.
void put(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int savedFiles(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    appdata::AppContext& ctx = w.ctx();
    const auto& names = ctx.app.files;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string* name : {&names.scores, &names.unlockedMinigames, &names.settings})
        put(w.file(*name), bytes);

    // The readers agree: the menu's "is there a scoreboard" and the scene's list.
    const auto raw = files::readJson(w.file(names.scores), files::kSavedFileLimit);
    const auto value = ctx.file_io.loadData(names.scores);
    check(value.has_value() == (raw.has_value() && !raw->is_null()), "loadData is readJson without null");
    check(ctx.file_io.hasData(names.scores) == value.has_value(),
          "hasData tells whether loadData gives a value");

    // The scoreboard as the scene shows it.
    const auto board = records::loadScoreboard(ctx);
    check(board.has_value() == (value && value->is_array()), "a scoreboard is read from a list alone");
    const auto shown = records::readScoreboard(ctx);
    check(shown.size() == (board ? board->size() : 0), "every sound entry is shown");
    check(shown.size() <= records::kScoreboardSize, "the scoreboard shows at most ten games");
    for (const auto& e : shown) {
        check(records::isScoreEntry(json{{"score", e.score}, {"time", e.time}, {"stars", e.stars}}),
              "a shown entry is a sound one");
        check(appdata::star_row::stars(e.stars, records::maxGameStars()).size() ==
                  static_cast<std::size_t>(records::maxGameStars()),
              "a star row has all its places");
        if (auto s = appdata::helper::timeTextSeconds(e.time))
            check(*s >= 0, "a time text is no negative time");
    }

    // A finished game merged in and written back: it and the old sound entries
    // read back exactly as written.
    records::GameTotals game;
    game.scorePc = static_cast<int>(size % 101);
    game.time = appdata::helper::getTimeAsStr(static_cast<double>(size % 4000));
    game.minigameScore = static_cast<double>(size % 13) / 2;
    const json written = records::addToScoreboard(ctx, game);
    check(written.is_array() && written.size() == std::min(shown.size() + 1, records::kScoreboardSize),
          "merging a game keeps the sound entries, ten at most");
    const auto reread = records::loadScoreboard(ctx);
    check(reread && *reread == written, "the scoreboard written reads back as written");

    // The unlocked mini-games: a damaged file locks all; unlocking keeps the rest.
    const std::vector<bool> before = records::unlockedMinigames(ctx);
    check(before.size() == 3, "three mini-games");
    const int round = static_cast<int>(size % 3) + 1;
    records::unlockMinigame(ctx, round);
    const std::vector<bool> after = records::unlockedMinigames(ctx);
    for (std::size_t i = 0; i < before.size(); ++i)
        check(after[i] == (before[i] || static_cast<int>(i) + 1 == round),
              "unlocking a mini-game keeps the others as they were");

    // The saved language is one the app has, or English.
    const std::string language = appdata::helper::getLanguage(ctx);
    check(language == "english" || ctx.settings.isLanguage(language), "the language is a known one");
    return 0;
}

}  // namespace oxyra::fuzz
