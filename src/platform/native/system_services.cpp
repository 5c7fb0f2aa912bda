#include "platform/native/system_services.hpp"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

Handle SystemServices::composeMail(const MailRequest& mail, MailCallback done) {
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    // Known now or later, the result waits for the next poll(), so that a
    // caller never hears it in the middle of asking.
    startMail(mail, [this, pending](MailResult r) { ready_.push_back({pending, std::move(r)}); });
    return Handle(pending);
}

bool SystemServices::poll() {
    reap();
    if (ready_.empty()) return false;
    auto ready = std::move(ready_);
    ready_.clear();  // a callback may ask for another mail
    bool told = false;
    for (auto& r : ready) {
        if (!r.pending->active) continue;  // cancelled: nobody to tell
        r.pending->active = false;         // told once
        if (auto done = std::move(r.pending->done)) {
            done(r.result);
            told = true;
        }
    }
    return told;
}

void RecordingServices::startMail(const MailRequest& mail, Finish finish) {
    mails.push_back(mail);
    logLine("Mail composer: subject \"" + mail.subject + "\", attachment " + mail.attachment.string());
    finish({MailHandoff::MailProgram});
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

namespace {
/// Starts a program with these arguments (no shell), without waiting for it.
/// Its id, or -1 when it could not be started; the caller reaps it.
pid_t spawnProgram(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string prog = program.string();
    argv.push_back(prog.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}
}  // namespace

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

std::string makeMailDraft(const std::string& subject, const std::string& name,
                          const std::string& attachment) {
    const std::string boundary = "oxyra-" + std::to_string(std::time(nullptr));
    std::string m;
    m += "Subject: " + encodeHeader(subject) + "\r\n";
    m += "X-Unsent: 1\r\nMIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: image/png; name=\"" + name + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
         "\"\r\n\r\n";
    m += base64(attachment) + "\r\n--" + boundary + "--\r\n";
    return m;
}

std::optional<std::string> makeMailDraft(const MailRequest& mail) {
    auto data = files::readWhole(mail.attachment);
    if (!data) return std::nullopt;
    return makeMailDraft(mail.subject, mail.attachment.filename().string(), *data);
}

fs::path writeNewFile(const fs::path& folder, const std::string& stem, const std::string& extension,
                      const std::string& data) {
    // Whole under a temporary name first (one that the start-up's clean-up
    // knows, should the app be killed now), then linked to the first free
    // name: link() never replaces a file, even one another writer made a
    // moment ago.
    static std::atomic<unsigned> counter{0};
    const fs::path part =
        folder / (stem + extension + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (!files::writeWhole(part, data)) return {};
    fs::path out;
    for (int n = 1; n <= 1000; ++n) {
        const fs::path candidate = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension);
        if (::link(part.c_str(), candidate.c_str()) == 0) {
            out = candidate;
            break;
        }
        if (errno != EEXIST) {
            logLine("Could not write " + candidate.string() + ": " + std::strerror(errno));
            break;
        }
    }
    ::unlink(part.c_str());
    return out;
}

namespace {
/// "certificate-mail-2027-01-01-2103" for certificate.png at 21:03 local time.
std::string draftStem(const fs::path& attachment) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d-%H%M", &local);
    return attachment.stem().string() + "-mail-" + when;
}
}  // namespace

struct DesktopServices::Program {
    pid_t pid;
    MailRequest mail;
    std::optional<std::string> attachment;  ///< the bytes, read when the mail was asked for
    Finish finish;
};

DesktopServices::DesktopServices(fs::path draftsDir) : drafts_(std::move(draftsDir)) {}

bool DesktopServices::running() const { return !programs_.empty(); }

DesktopServices::~DesktopServices() {
    // A mail program may run for as long as its window is open: it is left to
    // run, and a thread waits for its end so that no zombie stays behind.
    for (const Program& p : programs_)
        std::thread([pid = p.pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
}

void DesktopServices::startMail(const MailRequest& mail, Finish finish) {
    // Read now: by the time a program has failed, a newer certificate may
    // have taken the file's place.
    auto attachment = files::readWhole(mail.attachment);
    if (fs::path xdg = findProgram("xdg-email"); !xdg.empty()) {
        logLine("Mail composer: xdg-email, subject \"" + mail.subject + "\"");
        const pid_t pid =
            spawnProgram(xdg, {"--subject", mail.subject, "--attach", mail.attachment.string()});
        if (pid > 0) {
            programs_.push_back({pid, mail, std::move(attachment), std::move(finish)});
            return;
        }
        logLine("Mail composer: xdg-email could not be started");
    } else {
        logLine("Mail composer: no xdg-email");
    }
    writeDraft(mail, attachment, finish);
}

void DesktopServices::reap() {
    for (std::size_t i = 0; i < programs_.size();) {
        int status = 0;
        const pid_t r = ::waitpid(programs_[i].pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) {  // still running, or ask again next frame
            ++i;
            continue;
        }
        Program p = std::move(programs_[i]);
        programs_.erase(programs_.begin() + static_cast<std::ptrdiff_t>(i));
        if (r == p.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            p.finish({MailHandoff::MailProgram});
            continue;
        }
        // An error status (xdg-email's when no mail program is set up), a
        // signal, or a status lost: the mail did not leave, keep it as a draft.
        logLine(r == p.pid && WIFEXITED(status)
                    ? "Mail composer: xdg-email ended with status " + std::to_string(WEXITSTATUS(status))
                    : std::string("Mail composer: xdg-email did not end normally"));
        writeDraft(p.mail, p.attachment, p.finish);
    }
}

void DesktopServices::writeDraft(const MailRequest& mail, const std::optional<std::string>& attachment,
                                 const Finish& finish) {
    if (!attachment) {
        logLine("Mail composer: attachment unreadable: " + mail.attachment.string());
        finish({MailHandoff::Failed});
        return;
    }
    const std::string draft = makeMailDraft(mail.subject, mail.attachment.filename().string(), *attachment);
    const fs::path out = files::createFolders(drafts_)
                             ? writeNewFile(drafts_, draftStem(mail.attachment), ".eml", draft)
                             : fs::path{};
    if (out.empty()) {
        logLine("Mail composer: no draft could be written into " + drafts_.string());
        finish({MailHandoff::Failed});
        return;
    }
    logLine("Mail composer: draft written to " + out.string());
    finish({MailHandoff::Draft, out});
}

}  // namespace oxyra
