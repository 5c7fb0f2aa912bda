// The least a page of this toolchain does to show one frame: the SDL window on
// the page's canvas, at the pixel size the app's page gives it, cleared once
// and presented. The yardstick of the browser build's first frame
// (bench/web/page_bench.cjs): the same server, the same loading of a script
// and a module, none of the app's own work.
//
//   minimal_page WIDTH HEIGHT   (the canvas's pixels; the page passes them)
#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 640;
    const int h = argc > 2 ? std::atoi(argv[2]) : 1136;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0);
    SDL_Renderer* ren =
        win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!ren) return 1;
    SDL_SetRenderDrawColor(ren, 255, 255, 255, 255);
    SDL_RenderClear(ren);
    SDL_RenderPresent(ren);
    EM_ASM(Module.oxyraFirstFrameAt = performance.now(););
    return 0;
}
