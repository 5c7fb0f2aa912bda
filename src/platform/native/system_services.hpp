#pragma once
// What the app asks of the system outside itself: opening an address in
// another program, and the mail composer. The desktop build uses SDL_OpenURL
// and xdg-email; the headless build records the requests.
//
// The mail composer answers later: a mail program is a process of its own,
// and only its exit status says whether it could open a mail. So composeMail
// returns at once, and its callback hears how the mail went from poll(),
// which the runtime calls once a frame on the event thread:
//
//   handoff          what happened                         the user is told
//   MailProgram      a mail program took it                nothing
//   Draft            none could, a .eml draft was written  where the draft is
//   ShareSheet       the browser's share menu took it      to pick a mail app
//   DownloadedFile   the browser downloaded the picture    to attach it
//   Failed           nothing took it, no draft either      where the picture is
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.hpp"

namespace oxyra {

struct MailRequest {
    std::string subject = {};
    std::filesystem::path attachment;
};

/// Where composeMail handed the certificate (see the table above).
enum class MailHandoff { MailProgram, Draft, ShareSheet, DownloadedFile, Failed };

struct MailResult {
    MailHandoff handoff = MailHandoff::Failed;
    std::filesystem::path draft = {};  ///< the draft file, for Draft
};

/// Called once, on the event thread, when the mail has been handed over.
using MailCallback = std::function<void(const MailResult&)>;

class SystemServices {
public:
    SystemServices() = default;
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;
    virtual ~SystemServices() = default;

    /// Opens the address outside the app; false when that could not be started.
    virtual bool openUrl(const std::string& url) = 0;
    /// Opens the mail composer with a subject and one attachment. `done` is
    /// called from a later poll(), never inside this call; cancelling the
    /// handle first silences it (the mail itself still goes its way, and a
    /// draft is still written when no program takes it).
    [[nodiscard]] Handle composeMail(const MailRequest& mail, MailCallback done);
    /// Once a frame, on the event thread: looks at what runs outside the app
    /// and calls the callbacks of the mails that have been handed over. True
    /// when one was called.
    bool poll();
    /// True while a mail's result is still to come, so that the frame loop
    /// wakes up now and then to poll.
    [[nodiscard]] bool waiting() const { return hasResults() || running(); }
    /// True when the next poll() has a result to tell.
    [[nodiscard]] bool hasResults() const { return !ready_.empty(); }

    /// Hides the device's status bar (nothing to hide on a desktop).
    virtual void hideStatusBar() {}
    /// Keeps the screen from dimming or locking while the app runs.
    virtual void keepScreenAwake() {}

protected:
    /// Tells the mail's result; callable at once or from a later reap().
    using Finish = std::function<void(MailResult)>;
    /// The backend's composer: hands the mail over and calls `finish` once.
    virtual void startMail(const MailRequest& mail, Finish finish) = 0;
    /// Checks on mails still under way (the desktop: programs that ended).
    virtual void reap() {}
    /// True while a mail is still under way.
    [[nodiscard]] virtual bool running() const { return false; }

private:
    struct Pending : detail::Entry {
        MailCallback done;
    };
    struct Ready {
        std::shared_ptr<Pending> pending;
        MailResult result;
    };
    std::vector<Ready> ready_;
};

/// Headless and tests: remembers what was asked, opens nothing; every mail
/// goes to a (pretend) mail program.
class RecordingServices : public SystemServices {
public:
    bool openUrl(const std::string& url) override;
    std::vector<std::string> urls = {};
    std::vector<MailRequest> mails;

protected:
    void startMail(const MailRequest& mail, Finish finish) override;
};

/// The desktop: SDL_OpenURL, and xdg-email when installed. When there is no
/// xdg-email, or it ends with an error (it does when no mail program is set
/// up), a .eml draft with the attachment inside is written into `draftsDir`,
/// under a new name each time. Programs are started directly with an
/// argument list, never through a shell, and reaped from poll(); one that is
/// still running when the services go is reaped by a thread of its own, so
/// that it neither holds up the app's end nor stays a zombie.
class DesktopServices : public SystemServices {
public:
    explicit DesktopServices(std::filesystem::path draftsDir);
    ~DesktopServices() override;
    bool openUrl(const std::string& url) override;
    void keepScreenAwake() override;

protected:
    void startMail(const MailRequest& mail, Finish finish) override;
    void reap() override;
    [[nodiscard]] bool running() const override;

private:
    /// A mail program that has not ended yet, with what its draft would need.
    struct Program;
    /// Writes the draft and tells where it went (or that it failed).
    void writeDraft(const MailRequest& mail, const std::optional<std::string>& attachment,
                    const Finish& finish);

    std::filesystem::path drafts_;
    std::vector<Program> programs_;
};

/// The text of a MIME mail draft with the file attached (base64). Null when
/// the attachment cannot be read.
std::optional<std::string> makeMailDraft(const MailRequest& mail);
/// The same from the attachment's name and bytes.
std::string makeMailDraft(const std::string& subject, const std::string& attachmentName,
                          const std::string& attachment);
/// Writes `data` to a new file `stem` + `extension` in `folder`, or with
/// "-2", "-3" ... after the stem when that name is taken: an existing file is
/// never replaced. The file appears only once it is complete. Empty on failure.
std::filesystem::path writeNewFile(const std::filesystem::path& folder, const std::string& stem,
                                   const std::string& extension, const std::string& data);
/// Finds a program on PATH; empty when it is not there.
std::filesystem::path findProgram(const std::string& name);

}  // namespace oxyra
