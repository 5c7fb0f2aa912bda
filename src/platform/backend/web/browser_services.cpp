/*
 * Opens addresses in a new tab and passes a mail's attachment to the browser. openUrl and
 * startMail each log, then call a JavaScript function whose integer result tells what the browser
 * accepted. startMail turns that result into one MailHandoff, given to `finish` before it returns.
 */
#include "platform/backend/web/browser_page.hpp"

#include <emscripten.h>

#include "platform/core/log.hpp"
#include "platform/system/files.hpp"

// clang-format off
EM_JS(int, oxyra_open_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank");
    if (!w) return 0;
    try { w.opener = null; } catch (e) {}
    return 1;
});

// 1: handed to the share menu; 2: downloaded; 0: neither could be done.
EM_JS(int, oxyra_hand_over_file, (const char* data, int length, const char* name, const char* title), {
    var bytes = HEAPU8.slice(data, data + length);
    var fileName = UTF8ToString(name);
    var blob = new Blob([bytes], { type: "image/png" });
    try {
        var file = new File([blob], fileName, { type: "image/png" });
        // Asked with the file itself, since a browser may share links but not files; a no, or a
        // throw, falls through to the download.
        if (navigator.canShare && navigator.canShare({ files: [file] })) {
            // The promise is not awaited: 1 means the menu was requested, and a later cancel is
            // only swallowed.
            navigator.share({ files: [file], title: UTF8ToString(title) }).catch(function() {});
            return 1;
        }
    } catch (e) {}
    try {
        var url = URL.createObjectURL(blob);
        var a = document.createElement("a");
        a.href = url;
        a.download = fileName;
        document.body.appendChild(a);
        a.click();
        a.remove();
        // The click only starts the download, so the blob's URL is kept another 60 seconds.
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        return 2;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace oxyra::web {

bool BrowserServices::openUrl(const std::string& url) {
    logLine("Open URL: " + url);
    return oxyra_open_tab(url.c_str()) != 0;
}

void BrowserServices::startMail(const MailRequest& mail, Finish finish) {
    auto data = files::readWhole(mail.attachment);
    if (!data) {
        logLine("Mail composer: attachment unreadable: " + mail.attachment.string());
        finish({MailHandoff::Failed});
        return;
    }
    const std::string name = mail.attachment.filename().string();
    // The bytes are copied out of the module's memory first, so `data` may be freed while the
    // share or download still runs.
    const int how = oxyra_hand_over_file(data->data(), static_cast<int>(data->size()), name.c_str(),
                                         mail.subject.c_str());
    if (how == 0) {
        logLine("Mail composer: neither the share menu nor a download took " + name);
        finish({MailHandoff::Failed});
        return;
    }
    logLine(std::string("Mail composer: ") + (how == 1 ? "share menu" : "downloaded as ") +
            (how == 1 ? "" : name));
    finish({how == 1 ? MailHandoff::ShareSheet : MailHandoff::DownloadedFile});
}

}  // namespace oxyra::web
