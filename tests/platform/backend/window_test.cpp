// The desktop window on SDL's dummy video driver: the rasteriser draws into
// the window's own surface (no SDL renderer), and a frame limit closes the
// window after that many drawn frames. The dummy driver saves each shown
// frame as a BMP when asked, which is how the test sees the pixels.
#include "platform/backend/sdl/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/display/rect.hpp"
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

TEST(Window, DrawsIntoItsOwnSurfaceAndTheFrameLimitClosesIt) {
    ScratchDir dir;
    std::vector<fs::path> frames;
    int starts = 0, rc = -1;
    {
        DummyVideo video(dir.path());
        std::string error;
        auto window = Window::open({"test", 64, 96, 1}, error);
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

}  // namespace
}  // namespace oxyra::ptest
