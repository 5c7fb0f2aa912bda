/*
 * Opens links and composes mail, either by recording the request and reporting success or by
 * handing it to the desktop. Desktop mail goes first to xdg-email, found on the search path and
 * started without waiting for it. If that is absent or does not start, the message is built as a
 * MIME draft with the attachment embedded and written to the drafts folder.
 */
#include "platform/native/system_services.hpp"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/system/files.hpp"

extern char** environ;

namespace oxyra {
namespace fs = std::filesystem;

bool RecordingServices::openUrl(const std::string& url) {
    urls.push_back(url);
    logLine("Open URL: " + url);
    return true;
}

bool RecordingServices::composeMail(const MailRequest& mail) {
    mails.push_back(mail);
    logLine("Mail composer: subject \"" + mail.subject + "\", attachment " + mail.attachment.string());
    return true;
}

// Returns the first executable match in PATH order, or an empty path. With "/usr/bin:/bin" (13
// characters) the entries start at 0 and 9; the last one ends at 13, so start becomes 14 and the
// loop stops. Empty entries are skipped.
fs::path findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        fs::path candidate = fs::path(all.substr(start, end - start)) / name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

bool spawnDetached(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string prog = program.string();
    argv.push_back(prog.data());
    // argv needs writable char pointers, so they point into this copy, which must stay alive and
    // unresized until the spawn call returns.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reap it in the background so that it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void DesktopServices::keepScreenAwake() { SDL_DisableScreenSaver(); }

bool DesktopServices::openUrl(const std::string& url) {
    logLine("Open URL: " + url);
    return SDL_OpenURL(url.c_str()) == 0;
}

namespace {
// Each 3 input bytes become 4 characters, with = filling a short last group: "Hi" gives "SGk=". A
// line break follows every 19 groups, which is 57 bytes in and 76 characters out.
std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0, line = 0;
    while (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? t[v & 63] : '=';
        i += 3;
        if (++line == 19) {
            out += "\r\n";
            line = 0;
        }
    }
    return out;
}

/// RFC 2047 encoded words, so any UTF-8 subject survives. A word holds at most
/// 45 bytes of whole characters (75 characters in all, and no line break of
/// the base64 inside); longer subjects are folded into several words.
std::string encodeHeader(const std::string& s) {
    constexpr std::size_t kBytesPerWord = 45;
    std::string out;
    std::size_t i = 0;
    // Tested at the end so that an empty subject still yields one encoded word.
    do {
        const std::size_t rest = std::min(kBytesPerWord, s.size() - i);
        // The cut moves back while the byte after it is a UTF-8 continuation byte. With 44 ASCII
        // letters followed by a two-byte character, n drops from 45 to 44 and the whole character
        // opens the next word.
        std::size_t n = rest;
        while (n > 0 && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) --n;
        if (n == 0) n = rest;  // not UTF-8 after all: cut anywhere
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(s.substr(i, n)) + "?=";
        i += n;
    } while (i < s.size());
    return out;
}
}  // namespace

std::optional<std::string> makeMailDraft(const MailRequest& mail) {
    auto data = files::readWhole(mail.attachment);
    if (!data) return std::nullopt;
    // The base64 alphabet has no hyphen, so the encoded attachment can never contain this
    // boundary.
    const std::string boundary = "oxyra-" + std::to_string(std::time(nullptr));
    std::string name = mail.attachment.filename().string();
    std::string m;
    // Encoding also keeps a line break within the subject from ending the header early.
    m += "Subject: " + encodeHeader(mail.subject) + "\r\n";
    m += "X-Unsent: 1\r\nMIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: image/png; name=\"" + name + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
         "\"\r\n\r\n";
    m += base64(*data) + "\r\n--" + boundary + "--\r\n";
    return m;
}

bool DesktopServices::composeMail(const MailRequest& mail) {
    if (fs::path xdg = findProgram("xdg-email"); !xdg.empty()) {
        logLine("Mail composer: xdg-email, subject \"" + mail.subject + "\"");
        // True here means only that the program started; its exit status is not looked at. A
        // failed start falls through to the draft.
        if (spawnDetached(xdg, {"--subject", mail.subject, "--attach", mail.attachment.string()}))
            return true;
    }
    auto draft = makeMailDraft(mail);
    if (!draft) {
        logLine("Mail composer: attachment unreadable: " + mail.attachment.string());
        return false;
    }
    files::createFolders(drafts_);
    const fs::path out = drafts_ / "certificate-mail.eml";
    if (!files::writeWhole(out, *draft)) return false;
    logLine("Mail composer: no xdg-email; draft written to " + out.string());
    return true;
}

}  // namespace oxyra
