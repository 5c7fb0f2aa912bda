#include "platform/backend/web/browser_page.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <optional>

#include "platform/core/log.hpp"
#include "platform/system/files.hpp"

// clang-format off
// The page's hidden text field: typed text (after an input method has
// composed it) goes to _oxyra_web_text, Return, Backspace and Escape to
// _oxyra_web_key. Its keys never reach SDL, which listens on the canvas only.
EM_JS(void, oxyra_text_install, (), {
    var field = document.getElementById("oxyra-text");
    if (!field) {
        field = document.createElement("input");
        field.id = "oxyra-text";
        field.type = "text";
        field.autocomplete = "off";
        field.setAttribute("autocapitalize", "words");
        field.style.cssText = "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;" +
                              "font-size:16px;border:0;padding:0";
        document.body.appendChild(field);
    }
    function send(text) {
        var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
        stringToUTF8(text, p, n);
        _oxyra_web_text(p);
        _free(p);
    }
    function flush() {
        if (field.value) { send(field.value); field.value = ""; }
    }
    field.addEventListener("input", function(e) { if (!e.isComposing) flush(); });
    field.addEventListener("compositionend", flush);
    field.addEventListener("beforeinput", function(e) {
        if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
            e.preventDefault(); _oxyra_web_key(0);
        } else if (e.inputType.indexOf("delete") === 0 && !field.value) {
            e.preventDefault(); _oxyra_web_key(2);
        }
    });
    field.addEventListener("keydown", function(e) {
        e.stopPropagation();
        if (e.isComposing) return;
        if (e.key === "Enter") { e.preventDefault(); flush(); _oxyra_web_key(0); }
        else if (e.key === "Escape") { e.preventDefault(); _oxyra_web_key(1); }
        else if (e.key === "Backspace" && !field.value) { e.preventDefault(); _oxyra_web_key(2); }
    });
    field.addEventListener("keyup", function(e) { e.stopPropagation(); });
    field.addEventListener("keypress", function(e) { e.stopPropagation(); });
});

EM_JS(void, oxyra_text_show, (int on), {
    var field = document.getElementById("oxyra-text");
    if (!field) return;
    if (on) { field.value = ""; field.focus(); }
    else {
        field.blur();
        var canvas = Module.canvas;
        if (canvas) canvas.focus();
    }
});

// Readings of the phone's accelerometer, in m/s^2 with gravity included (the
// reaction to it: +9.8 upwards, as SDL's sensors give). iOS asks for
// permission, and only from a touch.
EM_JS(void, oxyra_motion_install, (), {
    function reading(e) {
        var a = e.accelerationIncludingGravity;
        if (a && a.x !== null) _oxyra_web_motion(a.x, a.y, a.z || 0);
    }
    window.addEventListener("devicemotion", reading);
    if (typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function") {
        var ask = function() {
            document.removeEventListener("touchend", ask);
            DeviceMotionEvent.requestPermission().catch(function() {});
        };
        document.addEventListener("touchend", ask);
    }
});

// One copy of the in-memory store back to IndexedDB at a time.
EM_JS(void, oxyra_store_sync, (), {
    var s = Module.oxyraStore || (Module.oxyraStore = { busy: false, again: false });
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, function(err) {
        if (err) console.warn("oxyra: saving to the browser store failed", err);
        s.busy = false;
        if (s.again) { s.again = false; _oxyra_web_store_again(); }
    });
});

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
        if (navigator.canShare && navigator.canShare({ files: [file] })) {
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
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        return 2;
    } catch (e) {
        return 0;
    }
});
// The page's Module.oxyraPack(name) fetches a pack (once) and gives its bytes.
// `first` and `later` are names separated by commas.
EM_JS(void, oxyra_packs_load, (const char* root, const char* first, const char* later), {
    var dir = UTF8ToString(root);
    var names = function(list) { var s = UTF8ToString(list); return s ? s.split(",") : []; };
    function unpack(buffer) {
        var view = new DataView(buffer);
        var n = view.getUint32(0, true);
        var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, n)));
        var at = 4 + n;
        for (var i = 0; i < index.length; i++) {
            var name = index[i][0], size = index[i][1];
            if (!(size >= 0) || at + size > buffer.byteLength || name.split("/").indexOf("..") >= 0)
                throw new Error("damaged pack");
            var path = dir + "/" + name;
            FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
            FS.writeFile(path, new Uint8Array(buffer, at, size));
            at += size;
        }
    }
    var laterNames = names(later);
    Promise.all(names(first).map(Module.oxyraPack))
        .then(function(packs) {
            packs.forEach(unpack);
            performance.mark("oxyra-packs");
            _oxyra_web_packs_done(1);
            laterNames.forEach(function(name) {
                Module.oxyraPack(name).then(function(buffer) {
                    unpack(buffer);
                    _oxyra_web_pack_arrived();
                }).catch(function(e) { console.warn("oxyra: " + name + ": " + e.message); });
            });
        })
        .catch(function(e) {
            if (Module.oxyraFailed) Module.oxyraFailed("The app could not be loaded: " + e.message);
            _oxyra_web_packs_done(0);
        });
});

// While the loop sleeps: input of any kind, or the timer, wakes it
// (_oxyra_web_wake). A sensor reading does not: only a game reads it, and a
// game keeps the loop awake.
EM_JS(void, oxyra_sleep, (double ms), {
    var s = Module.oxyraSleep;
    if (!s) {
        s = Module.oxyraSleep = { asleep: false, timer: 0 };
        Module.oxyraWake = function() {
            if (!s.asleep) return;
            s.asleep = false;
            clearTimeout(s.timer);
            _oxyra_web_wake();
        };
        var events = ["pointerdown", "pointermove", "pointerup", "pointercancel", "touchstart", "touchmove",
                      "touchend", "touchcancel", "mousedown", "mousemove", "mouseup", "wheel", "keydown",
                      "keyup", "focus", "resize", "visibilitychange"];
        events.forEach(function(type) {
            window.addEventListener(type, Module.oxyraWake, { capture: true, passive: true });
        });
    }
    s.asleep = true;
    s.timer = setTimeout(Module.oxyraWake, ms);
});

// Wakes a sleeping loop (from outside the page's input: a download, a pack).
EM_JS(void, oxyra_wake, (), {
    if (Module.oxyraWake) Module.oxyraWake();
});

// The page hides its loading text and notes the time (the start-up benchmark reads it).
EM_JS(void, oxyra_first_frame, (), {
    Module.oxyraFirstFrameAt = performance.now();
    if (Module.oxyraFirstFrame) Module.oxyraFirstFrame();
});
// clang-format on

namespace oxyra::web {
namespace {

std::function<void(bool)> gPacksDone;
std::function<void()> gPackArrived;

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

Keyboard* gKeyboard = nullptr;

/// Input that reached the app past SDL: an event of no meaning makes the
/// window's loop draw the frame, and the loop wakes if it sleeps.
void wakeWindow() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    oxyra_wake();
}

struct Motion {
    bool seen = false;
    float v[3] = {0, 0, 0};
};
Motion gMotion;

class DeviceMotion : public MotionSource {
public:
    explicit DeviceMotion(std::unique_ptr<MotionSource> keys) : keys_(std::move(keys)) { oxyra_motion_install(); }
    AccelerometerEvent read(double dt) override {
        if (!gMotion.seen) return keys_->read(dt);
        // The app wants the pull of gravity in g, as from SDL's sensors.
        const float g = SDL_STANDARD_GRAVITY;
        return filter_.feed({-gMotion.v[0] / g, -gMotion.v[1] / g, -gMotion.v[2] / g}, dt);
    }
    [[nodiscard]] const char* name() const override { return gMotion.seen ? "sensor" : keys_->name(); }

private:
    std::unique_ptr<MotionSource> keys_;
    LowPassFilter filter_;
};

void stepWindow(void* arg);

struct Running {
    Window* window;
    std::function<void()> onClosed;
    bool shown = false;
};

/// Longer waits than a display frame are slept, the loop paused.
constexpr double kSleepAfterMs = 20;

void stepWindow(void* arg) {
    auto* r = static_cast<Running*>(arg);
    if (const std::optional<double> wait = r->window->step()) {
        if (!r->shown) oxyra_first_frame();  // the first step always draws
        r->shown = true;
        if (*wait >= kSleepAfterMs) {
            emscripten_pause_main_loop();
            oxyra_sleep(*wait);
        }
        return;
    }
    emscripten_cancel_main_loop();
    r->window->end();
    if (r->onClosed) r->onClosed();
}

}  // namespace

void keysFromCanvasOnly() { SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas"); }

void loadResources(const std::filesystem::path& resources, const std::vector<std::string>& first,
                   const std::vector<std::string>& later, std::function<void(bool)> started,
                   std::function<void()> arrived) {
    gPacksDone = std::move(started);
    gPackArrived = std::move(arrived);
    oxyra_packs_load(resources.c_str(), joined(first).c_str(), joined(later).c_str());
}

std::unique_ptr<MotionSource> deviceMotion(std::unique_ptr<MotionSource> keys) {
    return std::make_unique<DeviceMotion>(std::move(keys));
}

void connectTextInput(Keyboard& keyboard) {
    gKeyboard = &keyboard;
    oxyra_text_install();
    keyboard.onActive = [](bool on) { oxyra_text_show(on ? 1 : 0); };
}

void persistSavedFiles() {
    files::setWriteObserver([](const std::filesystem::path&) { oxyra_store_sync(); });
}

void runForever(Window& window, std::function<void()> onClosed) {
    // The loop outlives this call: the page keeps running after main returns.
    static Running running{nullptr, {}};
    running = {&window, std::move(onClosed), false};
    // 0: at the browser's display rate. The window's step draws only frames
    // that changed, so a still screen costs one cheap call a display frame.
    emscripten_set_main_loop_arg(stepWindow, &running, 0, 0);
}

bool BrowserServices::openUrl(const std::string& url) {
    logLine("Open URL: " + url);
    return oxyra_open_tab(url.c_str()) != 0;
}

bool BrowserServices::composeMail(const MailRequest& mail) {
    auto data = files::readWhole(mail.attachment);
    if (!data) {
        logLine("Mail composer: attachment unreadable: " + mail.attachment.string());
        return false;
    }
    const std::string name = mail.attachment.filename().string();
    const int how = oxyra_hand_over_file(data->data(), static_cast<int>(data->size()), name.c_str(),
                                         mail.subject.c_str());
    if (how == 0) return false;
    last_ = how == 1 ? MailHandoff::ShareSheet : MailHandoff::DownloadedFile;
    logLine(std::string("Mail composer: ") + (how == 1 ? "share menu" : "downloaded as ") +
            (how == 1 ? "" : name));
    return true;
}

}  // namespace oxyra::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void oxyra_web_text(const char* utf8) {
    if (!oxyra::web::gKeyboard || !utf8) return;
    oxyra::web::gKeyboard->textInput(utf8);
    oxyra::web::wakeWindow();
}
EMSCRIPTEN_KEEPALIVE void oxyra_web_key(int key) {
    using oxyra::Key;
    if (!oxyra::web::gKeyboard || key < 0 || key > 2) return;
    static constexpr Key keys[] = {Key::Return, Key::Escape, Key::Backspace};
    oxyra::web::gKeyboard->key(keys[key]);
    oxyra::web::wakeWindow();
}
EMSCRIPTEN_KEEPALIVE void oxyra_web_motion(double x, double y, double z) {
    auto& m = oxyra::web::gMotion;
    m.seen = true;
    m.v[0] = static_cast<float>(x), m.v[1] = static_cast<float>(y), m.v[2] = static_cast<float>(z);
}
EMSCRIPTEN_KEEPALIVE void oxyra_web_store_again() { oxyra_store_sync(); }
EMSCRIPTEN_KEEPALIVE void oxyra_web_packs_done(int ok) {
    if (auto done = std::move(oxyra::web::gPacksDone)) done(ok != 0);
}
EMSCRIPTEN_KEEPALIVE void oxyra_web_pack_arrived() {
    if (oxyra::web::gPackArrived) oxyra::web::gPackArrived();
    oxyra_wake();
}
EMSCRIPTEN_KEEPALIVE void oxyra_web_wake() { emscripten_resume_main_loop(); }
}
