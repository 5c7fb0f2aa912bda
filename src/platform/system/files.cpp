#include "platform/system/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/core/log.hpp"
#include "platform/system/plain_json.hpp"

namespace oxyra::files {
namespace fs = std::filesystem;

namespace {
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

/// Reads at most `limit` + 1 bytes, so that a file growing meanwhile cannot grow the result.
bool readUpTo(int fd, std::size_t limit, std::size_t expected, std::string& out) {
    out.resize(std::min(expected, limit) + 1);
    std::size_t got = 0;
    while (got <= limit) {
        if (got == out.size()) out.resize(std::min(out.size() * 2, limit + 1));
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}
}  // namespace

std::optional<std::string> readWhole(const fs::path& p, std::size_t limit, std::string* why) {
    auto refuse = [&](const std::string& reason, bool log) -> std::optional<std::string> {
        if (log) logLine("Not reading " + p.string() + ": " + reason);
        if (why) *why = reason;
        return std::nullopt;
    };
    // The type is looked at before opening: opening a FIFO blocks until a writer
    // comes, and a device such as /dev/zero never ends.
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
        const int e = errno;
        return refuse(e == ENOENT ? "no such file" : std::strerror(e), e != ENOENT);
    }
    if (!S_ISREG(st.st_mode)) return refuse("not a regular file", true);
    if (static_cast<std::uintmax_t>(st.st_size) > limit)
        return refuse("larger than " + sizeText(limit), true);
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(std::strerror(errno), true);
    // Looked at again through the open file, in case the name was swapped meanwhile.
    std::string out;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) ok = readUpTo(fd, limit, static_cast<std::size_t>(st.st_size), out);
    ::close(fd);
    if (!ok) return refuse("cannot be read", true);
    if (out.size() > limit) return refuse("larger than " + sizeText(limit), true);
    return out;
}

namespace {
bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

namespace {
std::function<void(const fs::path&)>& writeObserver() {
    static std::function<void(const fs::path&)> observer;
    return observer;
}
}  // namespace

bool writeWhole(const fs::path& p, std::string_view data) {
    static std::atomic<unsigned> counter{0};
    fs::path tmp = p;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    if (ok && writeObserver()) writeObserver()(p);
    return ok;
}

void setWriteObserver(std::function<void(const fs::path&)> observer) { writeObserver() = std::move(observer); }

bool createFolders(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    return fs::is_directory(p, ec);
}

std::size_t jsonDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character, a quote included
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool isJson(std::string_view text) {
    return text.find('\0') == std::string_view::npos && jsonDepth(text) <= kJsonDepthLimit &&
           nlohmann::json::accept(text);
}

namespace {
/// parseJson once the nesting is known to be within the limit.
std::optional<nlohmann::json> parseShallow(std::string_view text) {
    auto v = nlohmann::json::parse(text, nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // The plain reader keeps to the depth limit itself; it declines the rest.
    if (auto plain = parsePlainJson(text)) return plain;
    if (jsonDepth(text) > kJsonDepthLimit) return std::nullopt;
    return parseShallow(text);
}

std::optional<nlohmann::json> readJson(const fs::path& p, std::size_t limit) {
    auto text = readWhole(p, limit);
    if (!text) return std::nullopt;
    const bool hasNul = text->find('\0') != std::string::npos;
    if (!hasNul)
        if (auto plain = parsePlainJson(*text)) return plain;
    if (jsonDepth(*text) > kJsonDepthLimit) {
        logLine("Not reading " + p.string() + ": nested deeper than " + std::to_string(kJsonDepthLimit) +
                " levels");
        return std::nullopt;
    }
    if (hasNul) return std::nullopt;
    return parseShallow(*text);
}

bool writeJson(const fs::path& p, const nlohmann::json& value) {
    // Invalid UTF-8 inside a text is replaced rather than thrown on.
    return writeWhole(p, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {
constexpr std::string_view kTemporaryMark = ".tmp-";

/// 1 to 10 decimal digits: a pid or a save counter as writeWhole writes them.
bool isCount(std::string_view s) {
    return !s.empty() && s.size() <= 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Another process of that pid is running (it may be an instance of the app in
/// the middle of a save). This process saves and downloads only on behalf of its
/// scenes, never during start-up, so a file of its own pid is from an earlier run.
bool runsElsewhere(long long pid) {
    if (pid <= 0 || pid > INT32_MAX || pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
}  // namespace

bool isTemporaryName(std::string_view fileName) {
    const std::size_t at = fileName.rfind(kTemporaryMark);
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view rest = fileName.substr(at + kTemporaryMark.size());
    const std::size_t dash = rest.find('-');
    return dash != std::string_view::npos && isCount(rest.substr(0, dash)) && isCount(rest.substr(dash + 1));
}

long long temporaryOwner(std::string_view fileName) {
    if (!isTemporaryName(fileName)) return 0;
    const std::string_view rest = fileName.substr(fileName.rfind(kTemporaryMark) + kTemporaryMark.size());
    long long pid = 0;
    std::from_chars(rest.data(), rest.data() + rest.find('-'), pid);
    return pid;
}

void removeStaleFiles(const fs::path& folder, const TemporaryOwner& ownerOf, bool recursive,
                      const std::function<void(const std::string&)>& removed) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!recursive) it.disable_recursion_pending();
        const fs::path p = it->path();
        const std::string name = p.filename().string();
        // Not followed through a link: only a file the app itself made goes.
        std::error_code typeEc;
        const long long owner = ownerOf(name);
        if (owner == 0 || !fs::is_regular_file(fs::symlink_status(p, typeEc))) continue;
        if (runsElsewhere(owner)) continue;
        std::error_code removeEc;
        if (fs::remove(p, removeEc) && removed) removed(name);
    }
}

void removeStaleTemporaries(const fs::path& folder, const std::function<void(const std::string&)>& removed) {
    removeStaleFiles(folder, temporaryOwner, false, removed);
}

}  // namespace oxyra::files
