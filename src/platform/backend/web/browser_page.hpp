#pragma once
// The browser backend: the SDL window (an SDL build for WebAssembly draws into
// the page's canvas) run by the browser's display frames, and what a page
// offers in place of a desktop's programs:
//
//   what                 in a browser
//   frame loop           requestAnimationFrame (emscripten's main loop); when
//                        the window's step may wait longer than a frame the
//                        loop is paused until input (or its timer) wakes it,
//                        so a still screen costs nothing, as in the window
//   motion               the phone's sensor (devicemotion, asked for on the
//                        first touch where the browser wants permission), else
//                        the window's keyboard simulation
//   text                 a hidden text field of the page, so that the phone's
//                        keyboard and input methods work
//   saved files          the documents folder is the browser's IndexedDB
//                        (IDBFS): the page loads it before start-up and every
//                        write is copied back soon after
//   addresses, mail      a new tab; the certificate to the share menu, else
//                        downloaded as a file
//   downloads            fetch() (platform/net/downloader_web.cpp)
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/window.hpp"
#include "platform/native/system_services.hpp"

namespace oxyra::web {

/// SDL takes its keys from the canvas only, so that the page's text field
/// keeps what is typed into it. Before the window opens.
void keysFromCanvasOnly();

/// The packs fetched beside the page (tools/web/pack.py), by when they are needed.
struct ResourcePacks {
    std::vector<std::string> first;  ///< before the first frame
    std::vector<std::string> soon;   ///< before any screen but the first (input waits for them)
    std::vector<std::string> later;  ///< in their own time (each arrival redraws)
};

/// Unpacks the packs into `resources`: first the `first` ones, then calls
/// `started` (true when all came; on failure the page shows why); then the
/// soon and the later ones, one after another, calling `arrived` after each.
/// The page holds the user's input until the soon ones are in.
void loadResources(const std::filesystem::path& resources, const ResourcePacks& packs,
                   std::function<void(bool)> started, std::function<void()> arrived);

/// Fetches one more pack after start and unpacks it as the `later` ones,
/// calling their `arrived`.
void fetchPack(const std::string& name);

/// The phone's motion sensor once it has sent a reading, `keys` until then.
std::unique_ptr<MotionSource> deviceMotion(std::unique_ptr<MotionSource> keys);

/// Routes the page's text field to `keyboard` and shows it while a text field
/// of the app has the focus.
void connectTextInput(Keyboard& keyboard);

/// Copies the in-memory files back to the browser's store after each save
/// (at most one copy running, another one after it when more was written).
void persistSavedFiles();

/// Shows `text` on the page in place of the app (it could not start).
void showFailure(const std::string& text);

/// Steps `window` on every display frame of the page, for ever (the page
/// lives as long as the tab). `onClosed` runs if the window closes.
void runForever(Window& window, std::function<void()> onClosed);

/// Opens addresses in a new tab and hands the certificate to the share menu
/// (Web Share with a file), else to the browser's downloads.
class BrowserServices : public SystemServices {
public:
    bool openUrl(const std::string& url) override;

protected:
    void startMail(const MailRequest& mail, Finish finish) override;
};

}  // namespace oxyra::web
