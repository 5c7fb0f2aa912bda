#include "platform/backend/web/browser_page.hpp"

#include <SDL.h>
#include <emscripten.h>

#include "platform/backend/web/wake.hpp"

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
// clang-format on

namespace oxyra::web {
namespace {

Keyboard* gKeyboard = nullptr;

/// Input that reached the app past SDL: an event of no meaning makes the
/// window's loop draw the frame, and the loop wakes if it sleeps.
void wakeWindow() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    wakeLoop();
}

}  // namespace

void keysFromCanvasOnly() { SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas"); }

void connectTextInput(Keyboard& keyboard) {
    gKeyboard = &keyboard;
    oxyra_text_install();
    keyboard.onActive = [](bool on) { oxyra_text_show(on ? 1 : 0); };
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
}
