#pragma once
// What the app asks of the system outside itself: opening an address in
// another program, and the mail composer. The desktop build uses SDL_OpenURL
// and xdg-email; the headless build records the requests.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace oxyra {

struct MailRequest {
    std::string subject = {};
    std::filesystem::path attachment;
};

/// Where composeMail handed the certificate: a mail program (or a draft of
/// one), the device's share menu, or the browser's downloads.
enum class MailHandoff { MailProgram, ShareSheet, DownloadedFile };

class SystemServices {
public:
    virtual ~SystemServices() = default;
    /// Opens the address outside the app; false when that could not be started.
    virtual bool openUrl(const std::string& url) = 0;
    /// Opens the mail composer with a subject and one attachment.
    virtual bool composeMail(const MailRequest& mail) = 0;
    /// How the last composeMail that succeeded handed the mail over, so that
    /// the app can tell the user where it went.
    [[nodiscard]] virtual MailHandoff lastHandoff() const { return MailHandoff::MailProgram; }
    /// Hides the device's status bar (nothing to hide on a desktop).
    virtual void hideStatusBar() {}
    /// Keeps the screen from dimming or locking while the app runs.
    virtual void keepScreenAwake() {}
};

/// Headless and tests: remembers what was asked, opens nothing.
class RecordingServices : public SystemServices {
public:
    bool openUrl(const std::string& url) override;
    bool composeMail(const MailRequest& mail) override;
    std::vector<std::string> urls = {};
    std::vector<MailRequest> mails;
};

/// The desktop: SDL_OpenURL, and xdg-email when installed, else a .eml draft
/// (with the attachment inside) written into `draftsDir`. Programs are started
/// directly with an argument list, never through a shell.
class DesktopServices : public SystemServices {
public:
    explicit DesktopServices(std::filesystem::path draftsDir) : drafts_(std::move(draftsDir)) {}
    bool openUrl(const std::string& url) override;
    bool composeMail(const MailRequest& mail) override;
    void keepScreenAwake() override;

private:
    std::filesystem::path drafts_;
};

/// The text of a MIME mail draft with the file attached (base64). Null when
/// the attachment cannot be read.
std::optional<std::string> makeMailDraft(const MailRequest& mail);
/// Finds a program on PATH; empty when it is not there.
std::filesystem::path findProgram(const std::string& name);
/// Starts a program with these arguments (no shell), without waiting for it.
bool spawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace oxyra
