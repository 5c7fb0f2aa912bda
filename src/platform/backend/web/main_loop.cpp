#include "platform/backend/web/browser_page.hpp"

#include <emscripten.h>

#include <optional>

#include "platform/backend/web/wake.hpp"

// clang-format off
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
EM_JS(void, oxyra_show_failure, (const char* text), {
    if (Module.oxyraFailed) Module.oxyraFailed(UTF8ToString(text));
});
// clang-format on

namespace oxyra::web {
namespace {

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

void runForever(Window& window, std::function<void()> onClosed) {
    // The loop outlives this call: the page keeps running after main returns.
    static Running running{nullptr, {}};
    running = {&window, std::move(onClosed), false};
    // 0: at the browser's display rate. The window's step draws only frames
    // that changed, so a still screen costs one cheap call a display frame.
    emscripten_set_main_loop_arg(stepWindow, &running, 0, 0);
}

void wakeLoop() { oxyra_wake(); }

void showFailure(const std::string& text) { oxyra_show_failure(text.c_str()); }

}  // namespace oxyra::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void oxyra_web_wake() { emscripten_resume_main_loop(); }
}
