// The desktop window on SDL's dummy video driver: the rasteriser draws into
// the window's own surface (no SDL renderer), and a frame limit closes the
// window after that many drawn frames. The dummy driver saves each shown
// frame as a BMP when asked, which is how the test sees the pixels.
#include "platform/backend/sdl/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/display/image.hpp"
#include "platform/display/rect.hpp"
#include "platform/widgets/scroll_view.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra::ptest {
namespace {

namespace fs = std::filesystem;

/// Runs in `dir` with the dummy driver saving frames there; undone at the end.
class DummyVideo {
public:
    explicit DummyVideo(const fs::path& dir) : before_(fs::current_path()) {
        fs::current_path(dir);
        ::setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // cleared again by the window's SDL_Quit
    }
    ~DummyVideo() {
        ::unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        fs::current_path(before_);
    }
    DummyVideo(const DummyVideo&) = delete;
    DummyVideo& operator=(const DummyVideo&) = delete;

private:
    fs::path before_;
};

TEST(Window, DrawsIntoItsOwnSurfaceAndClosesWhenShownSaysSo) {
    ScratchDir dir;
    std::vector<fs::path> frames;
    int starts = 0, shownCalls = 0, rc = -1;
    std::size_t framesWhenShown = 0;
    auto countFrames = [&dir] {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) n += e.path().extension() == ".bmp";
        return n;
    };
    {
        DummyVideo video(dir.path());
        std::string error;
        // Told once the frame is on screen (the dummy driver saves it at the present).
        auto window = Window::open({.title = "test",
                                    .pixelWidth = 64,
                                    .pixelHeight = 96,
                                    .shown =
                                        [&] {
                                            framesWhenShown = countFrames();
                                            return ++shownCalls < 1;
                                        }},
                                   error);
        ASSERT_NE(window, nullptr) << error;
        Runtime rt(headlessOptions(dir));
        rc = window->run(rt, [&] {
            ++starts;
            rt.display.newRect(&rt.stage.root(), rt.width() / 2, rt.height() / 2, rt.width(), rt.height(),
                               Color{1, 0, 0});
        });
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(shownCalls, 1);
    EXPECT_EQ(framesWhenShown, 1u) << "shown() comes after the present";
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".bmp") frames.push_back(e.path());
    ASSERT_EQ(frames.size(), 1u) << "one frame shown, then the window closed";
    SDL_Surface* shown = SDL_LoadBMP(frames[0].c_str());
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(argb, nullptr);
    const auto* px = static_cast<const Uint32*>(argb->pixels);
    EXPECT_EQ(px[(argb->h / 2) * argb->pitch / 4 + argb->w / 2] & 0xFFFFFF, 0xFF0000u) << "the content, red";
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shown);
}

/// Puts one SDL event in the queue, as the desktop (or the browser's page) would.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event wheelAt(int x, int y, float notchesAway, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = notchesAway;
    e.wheel.y = static_cast<Sint32>(notchesAway);
    e.wheel.direction = direction;
    e.wheel.mouseX = x, e.wheel.mouseY = y;
    return e;
}

SDL_Event keyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The wheel and the keys as SDL delivers them: in the window, and in the
// browser, whose SDL turns the page's wheel events into the same ones.
TEST(Window, TheWheelScrollsWhatIsUnderThePointerAndKeysAnswerAnAlert) {
    ScratchDir dir;
    DummyVideo video(dir.path());
    std::string error;
    auto window =
        Window::open({.title = "test", .pixelWidth = 640, .pixelHeight = 960, .fixedPixels = true}, error);
    ASSERT_NE(window, nullptr) << error;
    RuntimeOptions o = headlessOptions(dir);
    o.launch.pixelWidth = 640, o.launch.pixelHeight = 960;  // 2 pixels a content unit
    Runtime rt(std::move(o));
    std::shared_ptr<ScrollView> view;
    window->begin(rt, [&] {
        view = rt.widgets.newScrollView(nullptr, {.left = 0, .top = 40, .width = 320, .height = 300});
        auto page = rt.display.newRect(&view->content(), 0, 0, 320, 1000, Color{0.9f, 0.9f, 0.9f});
        page->anchorX = page->anchorY = 0;
    });
    const auto stepWith = [&](const SDL_Event& e) {
        push(e);
        ASSERT_TRUE(window->step());
    };
    stepWith(wheelAt(320, 400, -2));  // two notches towards the user: down the page
    EXPECT_FLOAT_EQ(view->scrollOffset(), -80);
    stepWith(wheelAt(320, 400, 0.5f));  // half a notch of a touchpad back up
    EXPECT_FLOAT_EQ(view->scrollOffset(), -60);
    stepWith(wheelAt(320, 400, 1, SDL_MOUSEWHEEL_FLIPPED));  // "natural" scrolling: down
    EXPECT_FLOAT_EQ(view->scrollOffset(), -100);
    stepWith(wheelAt(320, 40, -3));  // over the top 20 units, above the view
    EXPECT_FLOAT_EQ(view->scrollOffset(), -100);

    std::vector<int> closed;
    const auto note = [&](int i) { closed.push_back(i); };
    rt.alerts.show({"A", "", {"Cancel", "OK"}, note});
    rt.alerts.show({"B", "", {"Cancel", "OK"}, note});
    rt.alerts.show({"C", "", {"Okay"}, note});
    stepWith(keyDown(SDLK_RETURN));
    stepWith(keyDown(SDLK_RETURN, true));  // held down: still the one press
    stepWith(keyDown(SDLK_ESCAPE));
    stepWith(keyDown(SDLK_KP_ENTER));
    EXPECT_EQ(closed, (std::vector<int>{1, 2, 1}));
    EXPECT_FALSE(rt.alerts.isOpen());
    window->end();
}

/// A 320 x 480 window on the dummy driver, and a runtime of its size.
struct SmallWindow {
    ScratchDir dir;
    DummyVideo video{dir.path()};
    std::string error;
    std::unique_ptr<Window> window =
        Window::open({.title = "test", .pixelWidth = 320, .pixelHeight = 480, .fixedPixels = true}, error);
    Runtime rt{sized(headlessOptions(dir))};

    static RuntimeOptions sized(RuntimeOptions o) {
        o.launch.pixelWidth = 320, o.launch.pixelHeight = 480;
        return o;
    }
};

SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x, e.button.y = y;
    return e;
}

// A touch is timed by when its events arrived, not by the frame that read
// them: a loop that slept (the browser's page does, on a still screen) reads
// a quick tap's press with a clock that is long past, and a long press whose
// release came before the loop woke is read in one go.
TEST(Window, ATapIsTimedByWhenItsTouchesArrived) {
    SmallWindow w;
    ASSERT_NE(w.window, nullptr) << w.error;
    auto& window = w.window;
    Runtime& rt = w.rt;
    int taps = 0;
    window->begin(rt, [&] {
        auto target = rt.display.newRect(&rt.stage.root(), 160, 240, 320, 480, Color{1, 1, 1});
        target->onTap([&](const TapEvent&) { return ++taps, true; });
    });
    const Uint32 wait = static_cast<Uint32>(Stage::kTapTime) + 200;
    ASSERT_TRUE(window->step());

    SDL_Delay(wait);  // the loop sleeps; then a quick tap, each event read by its own step
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 160, 240));
    ASSERT_TRUE(window->step());
    push(mouseButton(SDL_MOUSEBUTTONUP, 160, 240));
    ASSERT_TRUE(window->step());
    EXPECT_EQ(taps, 1) << "a quick tap after the loop slept";

    const int before = taps;
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 160, 240));  // a long press, read in one step
    SDL_Delay(wait);
    push(mouseButton(SDL_MOUSEBUTTONUP, 160, 240));
    ASSERT_TRUE(window->step());
    EXPECT_EQ(taps, before) << "a long press is no tap";
    window->end();
}

/// The frames the dummy driver saved in `dir`, oldest first.
std::vector<fs::path> savedFrames(const fs::path& dir) {
    std::vector<fs::path> frames;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".bmp") frames.push_back(e.path());
    std::sort(frames.begin(), frames.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b) ||
               (fs::last_write_time(a) == fs::last_write_time(b) && a.string().size() < b.string().size()) ||
               (fs::last_write_time(a) == fs::last_write_time(b) && a.string().size() == b.string().size() && a < b);
    });
    return frames;
}

/// The colour (0xRRGGBB) of one pixel of a saved frame.
Uint32 savedPixel(const fs::path& frame, int x, int y) {
    SDL_Surface* shown = SDL_LoadBMP(frame.c_str());
    if (!shown) return 0xDEADBEEF;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0);
    const Uint32 px = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] & 0xFFFFFF;
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shown);
    return px;
}

TEST(Window, AFrameThatChangesNothingIsNotShownAndAChangeIsShownOverTheLast) {
    SmallWindow w;
    ASSERT_NE(w.window, nullptr) << w.error;
    auto& window = w.window;
    Runtime& rt = w.rt;
    const ScratchDir& dir = w.dir;
    std::shared_ptr<Rect> box;
    window->begin(rt, [&] {
        rt.display.newRect(&rt.stage.root(), 160, 240, 320, 480, Color{1, 1, 1});
        box = rt.display.newRect(&rt.stage.root(), 50, 50, 40, 40, Color{1, 0, 0});
    });
    ASSERT_TRUE(window->step());
    ASSERT_EQ(savedFrames(dir.path()).size(), 1u);

    // The pointer passes over the window: input, but nothing on screen moves.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 200, motion.motion.y = 300;
    push(motion);
    ASSERT_TRUE(window->step());
    EXPECT_EQ(savedFrames(dir.path()).size(), 1u) << "a frame that changes nothing is not shown";

    box->x = 250;  // as a listener of that input would move it
    push(motion);
    ASSERT_TRUE(window->step());
    const auto frames = savedFrames(dir.path());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(savedPixel(frames[1], 250, 50), 0xFF0000u) << "the box where it went";
    EXPECT_EQ(savedPixel(frames[1], 50, 50), 0xFFFFFFu) << "and the background where it was";
    EXPECT_EQ(savedPixel(frames[1], 160, 400), 0xFFFFFFu) << "the rest of the last frame kept";
    window->end();
}

// Files that arrive after start (the browser's packs) redraw the screen
// whole only when something drawn lacked them: a whole frame on a phone's
// canvas drops frames, and packs arrive while the main menu animates.
TEST(Window, ArrivedFilesRedrawTheScreenOnlyWhereAPictureWasMissing) {
    SmallWindow w;
    ASSERT_NE(w.window, nullptr) << w.error;
    auto& window = w.window;
    Runtime& rt = w.rt;
    const ScratchDir& dir = w.dir;
    writeSolidPng(dir.path() / "here.png", 40, 40, Rgba{0, 0, 255, 255});
    std::shared_ptr<Image> later;
    window->begin(rt, [&] {
        rt.display.newRect(&rt.stage.root(), 160, 240, 320, 480, Color{1, 1, 1});
        auto here = rt.display.newImage(&rt.stage.root(), "here.png", 40, 40);
        here->x = 50, here->y = 50;
    });
    ASSERT_TRUE(window->step());
    ASSERT_EQ(savedFrames(dir.path()).size(), 1u);

    window->resourcesArrived();  // nothing on screen lacked a file
    ASSERT_TRUE(window->step());
    EXPECT_EQ(savedFrames(dir.path()).size(), 1u) << "nothing drawn again";

    later = rt.display.newImage(&rt.stage.root(), "later.png", 40, 40);
    later->x = 200, later->y = 50;
    SDL_Event motion{};  // input, so that the step looks at the stage
    motion.type = SDL_MOUSEMOTION;
    push(motion);
    ASSERT_TRUE(window->step());
    ASSERT_EQ(savedFrames(dir.path()).size(), 2u);
    EXPECT_NE(savedPixel(savedFrames(dir.path())[1], 200, 50), 0x00FF00u)
        << "a placeholder, the file not there";

    writeSolidPng(dir.path() / "later.png", 40, 40, Rgba{0, 255, 0, 255});
    window->resourcesArrived();
    ASSERT_TRUE(window->step());
    const auto frames = savedFrames(dir.path());
    ASSERT_EQ(frames.size(), 3u) << "the missing picture arrived";
    EXPECT_EQ(savedPixel(frames[2], 200, 50), 0x00FF00u) << "drawn now";
    EXPECT_EQ(savedPixel(frames[2], 50, 50), 0x0000FFu) << "and the rest as it was";
    window->end();
}

}  // namespace
}  // namespace oxyra::ptest
