#include "platform/backend/sdl/window.hpp"

#include <SDL.h>

#include <algorithm>

#include "platform/backend/draw/canvas.hpp"
#include "platform/backend/draw/stage_drawing.hpp"
#include "platform/input/key_motion.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/backend/web/canvas_pixels.hpp"
#endif

namespace oxyra {

namespace {

/// The keys of the motion simulation (platform/input/key_motion.hpp), as SDL
/// holds them now.
HeldKeys heldKeys() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    return {.left = k[SDL_SCANCODE_LEFT] != 0,
            .right = k[SDL_SCANCODE_RIGHT] != 0,
            .up = k[SDL_SCANCODE_UP] != 0,
            .down = k[SDL_SCANCODE_DOWN] != 0,
            .a = k[SDL_SCANCODE_A] != 0,
            .d = k[SDL_SCANCODE_D] != 0};
}

/// A real accelerometer (a phone's sensor, or a game controller's).
class SensorMotion : public MotionSource {
public:
    explicit SensorMotion(SDL_Sensor* s) : sensor_(s) {}
    explicit SensorMotion(SDL_GameController* c) : pad_(c) {}
    ~SensorMotion() override {
        if (sensor_) SDL_SensorClose(sensor_);
        if (pad_) SDL_GameControllerClose(pad_);
    }
    AccelerometerEvent read(double dt) override {
        float v[3] = {0, 0, 0};
        if (sensor_) SDL_SensorGetData(sensor_, v, 3);
        if (pad_) SDL_GameControllerGetSensorData(pad_, SDL_SENSOR_ACCEL, v, 3);
        // SDL reports the reaction to gravity in m/s^2 (upright: +9.8 on y);
        // the app wants the pull of gravity in g.
        const float g = SDL_STANDARD_GRAVITY;
        return filter_.feed({-v[0] / g, -v[1] / g, -v[2] / g}, dt);
    }
    [[nodiscard]] const char* name() const override { return "sensor"; }
    [[nodiscard]] bool sensorReports() const override { return true; }

private:
    SDL_Sensor* sensor_ = nullptr;
    SDL_GameController* pad_ = nullptr;
    LowPassFilter filter_;
};

/// The pixels the rasteriser draws into: the window's own surface when its
/// pixels are laid out as the canvas's (32-bit RGB, as X11 gives), else a
/// surface of ours converted into it when shown.
class WindowFrame {
public:
    explicit WindowFrame(SDL_Window* w) : window_(w) {}
    ~WindowFrame() { release(); }
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    /// The surface for this frame (the window's changes when it is resized), or null.
    SDL_Surface* target() {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (!shown) return nullptr;
        const Uint32 f = shown->format->format;
        if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) {
            release();
            return shown;
        }
        if (own_ && own_->w == shown->w && own_->h == shown->h) return own_;
        release();
        own_ = SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (own_) SDL_SetSurfaceBlendMode(own_, SDL_BLENDMODE_NONE);  // copied, not blended
        return own_;
    }
    /// Shows the rectangles of the frame just drawn; the rest of the window
    /// already shows the same pixels.
    void present(const std::vector<PixelRect>& rects) {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (!shown || rects.empty()) return;
#ifdef __EMSCRIPTEN__
        // SDL's browser surface has red in the lowest byte, never the
        // rasteriser's order, so the frame is always drawn into own_; the
        // page converts it into the surface and puts it on the canvas.
        if (own_) web::putRects(*own_, *shown, rects);
#else
        std::vector<SDL_Rect> parts;
        for (const PixelRect& r : rects) parts.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
        if (own_)
            for (SDL_Rect part : parts) {
                SDL_Rect to = part;  // SDL_BlitSurface clips the rectangle it is given
                SDL_BlitSurface(own_, &part, shown, &to);
            }
        SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size()));
#endif
    }

private:
    void release() {
        if (own_) SDL_FreeSurface(own_);
        own_ = nullptr;
    }
    SDL_Window* window_;
    SDL_Surface* own_ = nullptr;
};

std::unique_ptr<MotionSource> findMotionSource() {
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
            if (SDL_Sensor* s = SDL_SensorOpen(i)) return std::make_unique<SensorMotion>(s);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
            SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
            return std::make_unique<SensorMotion>(c);
        if (c) SDL_GameControllerClose(c);
    }
    return nullptr;
}

/// One frame at 60 frames a second.
constexpr double kFrameMs = 1000.0 / 60.0;

/// How far one notch of the mouse wheel scrolls, in content units: about a
/// twelfth of a phone's screen, three lines of a course page's text. A
/// touchpad sends fractions of a notch (and the browser 100 of its pixels as
/// one).
constexpr float kWheelNotch = 40;

/// The content units a wheel event scrolls, positive down.
float wheelDown(const SDL_MouseWheelEvent& w) {
    const float away = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.preciseY : w.preciseY;
    return -away * kWheelNotch;  // turned away from the user: back up the page
}

}  // namespace

/// What a running loop keeps between steps.
struct Window::Loop {
    Loop(Runtime& r, SDL_Window* w, SDL_Renderer* ren)
        : rt(r),
          software(ren == nullptr),
          frame(w),
          canvas(software ? Canvas(frame.target(), r.paths, ppu(r)) : Canvas(ren, r.paths, ppu(r))) {}
    static float ppu(const Runtime& r) {
        const auto& l = r.launch();
        return pixelsPerUnit(l, l.pixelWidth, l.pixelHeight);
    }
    Runtime& rt;
    bool software;
    WindowFrame frame;
    Canvas canvas;
    KeyMotion* sim = nullptr;  ///< the keyboard simulation, when it is the source
    Uint64 t0 = 0;
    bool mouseDown = false, rightDown = false;
    int rightX = 0;
    // A still screen is neither redrawn nor polled: the loop sleeps until
    // input comes or the next timer is due. While something moves it keeps
    // 60 frames a second, waking early for input. Of a frame that moves, only
    // what changed is drawn and shown.
    bool redraw = true;
    StageRedraw stage;
    /// The window lost what it showed (exposed, resized): shown whole again.
    bool showAll = true;
    SDL_Surface* lastTarget = nullptr;
};

Window::Window(SDL_Window* w, SDL_Renderer* r, WindowOptions options)
    : window_(w), renderer_(r), options_(std::move(options)) {}

Window::~Window() {
    end();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    // The window's surface is shown as it is (X11 shared memory), not through
    // a GL texture, which would load the GL driver just to copy pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Sensors and game controllers only where the window looks for them: a
    // browser's Gamepad API, once asked, keeps the browser polling for pads.
    const Uint32 input = o.motion ? 0 : SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | input) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const int pw = o.pixelWidth, ph = o.pixelHeight;
    // Fit the window on the desktop; the pictures still follow the device's pixels.
    SDL_Rect usable{0, 0, 1280, 900};
    SDL_GetDisplayUsableBounds(0, &usable);
    const double fit =
        o.fixedPixels ? 1.0 : std::min(1.0, std::min(usable.w * 0.95 / pw, usable.h * 0.92 / ph));
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       static_cast<int>(pw * fit), static_cast<int>(ph * fit),
                                       o.fixedPixels ? 0 : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    // An SDL renderer only when one is asked for by name; "software" is the
    // rasteriser's own path, which draws rotated pictures far faster.
    SDL_Renderer* ren = nullptr;
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && *driver && SDL_strcasecmp(driver, "software") != 0) {
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!ren) ren = SDL_CreateRenderer(win, -1, 0);
    }
    if (!ren && !SDL_GetWindowSurface(win)) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        SDL_DestroyWindow(win);
        SDL_Quit();
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(win, ren, o));
}

int Window::run(Runtime& rt, const std::function<void()>& start) {
    begin(rt, start);
    while (const std::optional<double> wait = step())
        if (*wait >= 1) SDL_WaitEventTimeout(nullptr, static_cast<int>(*wait));
    end();
    return 0;
}

void Window::begin(Runtime& rt, const std::function<void()>& start) {
    loop_ = std::make_unique<Loop>(rt, window_, renderer_);
    Loop& s = *loop_;
    rt.setSnapshot([&s](Node& n, const std::filesystem::path& f) { return saveNodePng(s.canvas, n, f); });
    std::unique_ptr<MotionSource> real = options_.motion ? nullptr : findMotionSource();
    if (!real) {
        auto keys = std::make_unique<KeyMotion>(heldKeys);
        s.sim = keys.get();
        real = options_.motion ? options_.motion(std::move(keys)) : std::move(keys);
    }
    rt.accelerometer.setSource(std::move(real));
    rt.keyboard.onActive = [](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); };
    SDL_StopTextInput();
    start();
    s.t0 = SDL_GetTicks64();
}

void Window::end() {
    if (!loop_) return;
    loop_->rt.setSnapshot(nullptr);
    loop_->rt.keyboard.onActive = nullptr;
    loop_.reset();
}

void Window::resourcesArrived() {
    if (!loop_) return;
    // A placeholder may now be a picture, a missing letter a letter: then the
    // next frame is drawn whole. When nothing drawn lacked a picture or a face
    // the screen stays as it is (the first fonts are cut from the faces that
    // come later, so their letters look the same): a whole frame on a phone's
    // canvas is a frame or two dropped, and packs arrive while the main menu's
    // rows fly in. The new files serve whatever is drawn next.
    const bool lacking = !loop_->canvas.missingImages().empty() || loop_->rt.text->lackedFaces();
    loop_->canvas.forgetMissingImages();
    loop_->rt.text->fontsArrived();
    loop_->canvas.forgetTexts();
    if (!lacking) return;
    loop_->redraw = true;
    loop_->stage.invalidate();
}

namespace {
/// The keys the app itself answers; the rest reach the motion simulation.
void onKey(Runtime& rt, SDL_Keycode key, KeyMotion* sim) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            rt.keyboard.key(Key::Return);
            break;
        case SDLK_BACKSPACE:
            rt.keyboard.key(Key::Backspace);
            break;
        case SDLK_ESCAPE:
            rt.keyboard.key(Key::Escape);
            break;
        case SDLK_SPACE:
            if (sim && !rt.keyboard.hasFocus()) sim->shake();
            break;
        case SDLK_0:
            if (sim && !rt.keyboard.hasFocus()) sim->upright();
            break;
        default:
            break;
    }
}
}  // namespace

namespace {
/// The app time (ms since `t0`) at which SDL queued an event: when it arrived,
/// not when this step polls it. SDL's stamp is 32-bit ticks; counting back
/// from the 64-bit clock keeps it right across their wrap.
double arrivedAt(const SDL_Event& e, Uint64 t0) {
    const Uint64 now = SDL_GetTicks64();
    const Uint32 ago = static_cast<Uint32>(now) - e.common.timestamp;
    return static_cast<double>(now - t0) - static_cast<double>(ago);
}
}  // namespace

std::optional<double> Window::step() {
    if (!loop_) return std::nullopt;
    Loop& s = *loop_;
    Runtime& rt = s.rt;
    SDL_Renderer* ren = renderer_;
    const Uint64 frameStart = SDL_GetTicks64();
    SDL_Surface* target = s.software ? s.frame.target() : nullptr;
    int ow = target ? target->w : 0, oh = target ? target->h : 0;
    if (!s.software) SDL_GetRendererOutputSize(ren, &ow, &oh);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float dpi = static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        s.redraw = true;  // input, a resize or an expose: the screen may change
        switch (e.type) {
            case SDL_QUIT:
                return std::nullopt;
            case SDL_WINDOWEVENT:
                s.showAll = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    s.mouseDown = true;
                    rt.touchAtPixel(TouchPhase::Began, e.button.x * dpi, e.button.y * dpi, 0, ow, oh, arrivedAt(e, s.t0));
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    s.rightDown = true;
                    s.rightX = e.button.x;
                }
                break;
            case SDL_MOUSEMOTION:
                if (s.mouseDown)
                    rt.touchAtPixel(TouchPhase::Moved, e.motion.x * dpi, e.motion.y * dpi, 0, ow, oh, arrivedAt(e, s.t0));
                if (s.rightDown && s.sim) {
                    s.sim->nudge(static_cast<float>(e.motion.x - s.rightX) / 2);
                    s.rightX = e.motion.x;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && s.mouseDown) {
                    s.mouseDown = false;
                    rt.touchAtPixel(TouchPhase::Ended, e.button.x * dpi, e.button.y * dpi, 0, ow, oh, arrivedAt(e, s.t0));
                }
                if (e.button.button == SDL_BUTTON_RIGHT) s.rightDown = false;
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.preciseY != 0)
                    rt.wheelAtPixel(e.wheel.mouseX * dpi, e.wheel.mouseY * dpi, wheelDown(e.wheel), ow, oh);
                break;
            case SDL_TEXTINPUT:
                rt.keyboard.textInput(e.text.text);
                break;
            case SDL_KEYDOWN:
                // A held Return or Escape answers one alert, not each one after it.
                if (e.key.repeat && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                                     e.key.keysym.sym == SDLK_ESCAPE))
                    break;
                onKey(rt, e.key.keysym.sym, s.sim);
                break;
            default:
                break;
        }
    }
    if (s.software) {  // a resize among the events gives the window a new surface
        target = s.frame.target();
        ow = target ? target->w : 0, oh = target ? target->h : 0;
    }
    const auto& l = rt.launch();
    const bool changed = rt.frame(static_cast<double>(SDL_GetTicks64() - s.t0));
    if ((changed || s.redraw) && ow > 0 && oh > 0) {
        s.redraw = false;
        bool drew = false;
        if (s.software) {
            // A new surface (a resize) holds nothing of the last frame.
            if (target != s.lastTarget) s.stage.invalidate(), s.lastTarget = target;
            s.canvas.retarget(target);
            std::vector<PixelRect> rects = s.stage.draw(rt.stage, l, s.canvas, ow, oh);
            drew = !rects.empty();
            if (s.showAll) rects = {PixelRect{0, 0, ow, oh}}, s.showAll = false;
            s.frame.present(rects);
        } else {
            // The renderer's back buffer keeps nothing between frames: a
            // frame that changes anything is drawn whole.
            s.stage.drawWhole(true);
            if (s.showAll) s.stage.invalidate(), s.showAll = false;
            drew = !s.stage.draw(rt.stage, l, s.canvas, ow, oh).empty();
            if (drew) SDL_RenderPresent(ren);
        }
        if (drew) {
#ifdef __EMSCRIPTEN__
            web::noteFramesDrawn(s.stage.framesDrawn());
#endif
            if (options_.shown && !options_.shown()) return std::nullopt;  // closes at once, without waiting
        }
    }
    const double idle = rt.idleMs();
    return idle > 0 && !changed
               ? idle
               : kFrameMs - static_cast<double>(SDL_GetTicks64() - frameStart);  // vsync may have used it
}

}  // namespace oxyra
