#pragma once
// Whole-file reading and writing. Writes go to a temporary file in the same
// folder that is renamed over the target only once it is complete, so a crash
// or a full disk never leaves a torn file behind.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace oxyra::files {

// Size caps for whole-file reads: a file over its cap is refused rather than
// read, so that a runaway or hostile file cannot take the memory of a phone.
// Each is far above what the app itself writes or ships.
/// Hand-written headless scripts are a few kB.
inline constexpr std::size_t kScriptLimit = std::size_t{1} << 20;
/// Saved records (ten scores, the unlocked games, the language) are under 10 kB.
inline constexpr std::size_t kSavedFileLimit = std::size_t{1} << 20;
/// The largest data module, a question bank, is about 70 kB; room for longer banks.
/// Also the cap for any other file read whole, such as a certificate picture.
inline constexpr std::size_t kModuleLimit = std::size_t{16} << 20;

/// The content of a regular file of at most `limit` bytes. Nothing for a missing
/// file, a folder, a device or pipe (never opened for reading, so /dev/zero or a
/// FIFO cannot block or grow), a larger file, or a read error; `why` then says
/// which, and a file that exists but is refused gets a log line.
std::optional<std::string> readWhole(const std::filesystem::path& p, std::size_t limit = kModuleLimit,
                                     std::string* why = nullptr);
/// True when the file now holds exactly `data`.
bool writeWhole(const std::filesystem::path& p, std::string_view data);
/// Called with the file after each writeWhole that succeeded, on the thread
/// that wrote it: the browser copies its in-memory files to its persistent
/// store then. Unset (the default): nothing is called.
void setWriteObserver(std::function<void(const std::filesystem::path&)> observer);
/// Creates the folder and its parents; true when it exists afterwards.
bool createFolders(const std::filesystem::path& p);
/// The deepest nesting of arrays and objects a JSON document may have. Copying,
/// comparing or writing a JSON value recurses once a level, so a file of a few
/// hundred kB of "[" would overflow the stack of whoever touches it; the app's
/// own files nest five levels at most.
inline constexpr std::size_t kJsonDepthLimit = 64;
/// How deeply the arrays and objects of JSON `text` nest (brackets inside
/// strings do not count), looking no further than one level past `limit`.
std::size_t jsonDepth(std::string_view text, std::size_t limit = kJsonDepthLimit);
/// Whether `text` is one JSON document and nothing else. A NUL byte anywhere
/// makes it none: JSON text never holds one, and the JSON reader would stop at
/// it and take what comes before for the whole (a file padded with zeros by a
/// crash, or with bytes after them).
bool isJson(std::string_view text);
/// A document nested deeper than kJsonDepthLimit is none either.
/// The document `text` holds, when isJson(text).
std::optional<nlohmann::json> parseJson(std::string_view text);
/// Null when the file is missing, unreadable, over `limit`, not valid JSON or
/// nested too deeply (with a log line).
std::optional<nlohmann::json> readJson(const std::filesystem::path& p, std::size_t limit = kModuleLimit);
bool writeJson(const std::filesystem::path& p, const nlohmann::json& value);

/// Whether `fileName` is a temporary file writeWhole makes ("<name>.tmp-<pid>-<n>").
bool isTemporaryName(std::string_view fileName);
/// The pid in a name isTemporaryName accepts; 0 for any other name.
long long temporaryOwner(std::string_view fileName);
/// Gives the pid of the process that made `fileName` as a temporary file of one
/// of the app's namings, or 0 when the name is of no such file.
using TemporaryOwner = std::function<long long(std::string_view fileName)>;
/// Removes the temporary files a save or download cut short by a kill left in
/// `folder` (and with `recursive` in its subfolders, links not followed): only
/// regular files that `ownerOf` names, and none of a process still running (it
/// may be writing right now). Calls `removed` with each file name it removed.
void removeStaleFiles(const std::filesystem::path& folder, const TemporaryOwner& ownerOf, bool recursive,
                      const std::function<void(const std::string&)>& removed);
/// removeStaleFiles for writeWhole's naming, in `folder` itself.
void removeStaleTemporaries(const std::filesystem::path& folder,
                            const std::function<void(const std::string&)>& removed);

}  // namespace oxyra::files
