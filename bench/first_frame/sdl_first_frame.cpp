// The least an SDL program does to show one frame with SDL's software
// renderer: one clear and one present. The yardstick for the app's start-up
// (bench/startup.sh): like oxyra_first_frame, it prints the wall-clock time
// (seconds since the epoch) once its frame is shown, and ends without taking
// anything apart, so that both are timed to the same point.
//
//   sdl_first_frame             a window of the size the app opens (640 x 1136
//                               fitted on the desktop); like the app, it keeps
//                               SDL from probing OpenGL to show the window's surface
//   sdl_first_frame --headless  no video at all: a 640 x 1136 surface, as the
//                               app's headless mode draws into
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

int shown() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%.6f\n", std::chrono::duration<double>(now).count());
    return 0;
}

int inWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Rect usable{0, 0, 1280, 900};
    SDL_GetDisplayUsableBounds(0, &usable);
    const double fit = std::min(1.0, std::min(usable.w * 0.95 / 640, usable.h * 0.92 / 1136));
    SDL_Window* win = SDL_CreateWindow("first frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       static_cast<int>(640 * fit), static_cast<int>(1136 * fit), 0);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!ren) return 1;
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    SDL_RenderPresent(ren);
    return shown();
}

int headless() {
    if (SDL_Init(0) != 0) return 1;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* ren = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!ren) return 1;
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    SDL_RenderPresent(ren);
    return shown();
}

}  // namespace

int main(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], "--headless") == 0 ? headless() : inWindow();
}
