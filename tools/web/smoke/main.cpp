// Draws one frame with every library of the browser build: a PNG decoded by
// libpng, a box that Box2D drops onto the ground, and text that SDL2_ttf lays
// out through harfbuzz (Arabic letters join only when shaping works). Prints
// "SMOKE OK ..." or "SMOKE FAIL ..." for tools/web/smoke/shot.mjs.
#include <SDL.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;
constexpr float kPixelsPerMetre = 40.0f;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

Image decode_png(const char* path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) throw std::runtime_error(image.message);
  image.format = PNG_FORMAT_RGBA;
  Image out{.width = static_cast<int>(image.width), .height = static_cast<int>(image.height)};
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
    throw std::runtime_error(image.message);
  return out;
}

// Drops a 1 m box from 5 m onto the ground; returns where its centre rests.
b2Vec2 drop_box() {
  b2World world(b2Vec2(0.0f, -10.0f));
  b2BodyDef ground_def;
  b2Body* ground = world.CreateBody(&ground_def);
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(-20.0f, 0.0f), b2Vec2(20.0f, 0.0f));
  ground->CreateFixture(&edge, 0.0f);

  b2BodyDef box_def;
  box_def.type = b2_dynamicBody;
  box_def.position.Set(0.0f, 5.0f);
  b2Body* box = world.CreateBody(&box_def);
  b2PolygonShape square;
  square.SetAsBox(0.5f, 0.5f);
  box->CreateFixture(&square, 1.0f);
  for (int step = 0; step < 240; ++step) world.Step(1.0f / 60.0f, 8, 3);
  return box->GetPosition();
}

void blit_text(SDL_Surface* target, TTF_Font* font, const char* utf8, int x, int y) {
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, utf8, SDL_Color{255, 255, 255, 255});
  if (!text) throw std::runtime_error(TTF_GetError());
  SDL_Rect where{x, y, text->w, text->h};
  SDL_BlitSurface(text, nullptr, target, &where);
  SDL_FreeSurface(text);
}

std::string run() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  SDL_Window* window = SDL_CreateWindow("smoke", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kWidth, kHeight, 0);
  if (!window) throw std::runtime_error(SDL_GetError());
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (!screen) throw std::runtime_error(SDL_GetError());
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 20, 30, 60));

  // The gradient is 4 units of red per column and of green per row.
  const Image picture = decode_png("/gradient.png");
  const std::span<const unsigned char> pixel(&picture.rgba[(20 * picture.width + 10) * 4], 4);
  if (pixel[0] != 40 || pixel[1] != 80 || pixel[2] != 128 || pixel[3] != 255)
    throw std::runtime_error("decoded PNG has wrong pixels");
  SDL_Surface* png = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(picture.rgba.data()), picture.width, picture.height, 32,
      picture.width * 4, SDL_PIXELFORMAT_ABGR8888);
  SDL_Rect png_at{16, 16, picture.width * 2, picture.height * 2};
  SDL_BlitScaled(png, nullptr, screen, &png_at);
  SDL_FreeSurface(png);

  const b2Vec2 rest = drop_box();
  if (std::fabs(rest.y - 0.5f) > 0.05f) throw std::runtime_error("box did not land on the ground");
  const int ground_y = kHeight - 30;
  SDL_Rect ground{0, ground_y, kWidth, 4};
  SDL_FillRect(screen, &ground, SDL_MapRGB(screen->format, 120, 200, 120));
  const int side = static_cast<int>(kPixelsPerMetre);
  SDL_Rect box{kWidth / 2 + static_cast<int>(rest.x * kPixelsPerMetre) - side / 2,
               ground_y - static_cast<int>(rest.y * kPixelsPerMetre) - side / 2, side, side};
  SDL_FillRect(screen, &box, SDL_MapRGB(screen->format, 230, 160, 40));

  if (TTF_Init() != 0) throw std::runtime_error(TTF_GetError());
  TTF_Font* font = TTF_OpenFont("/font.ttf", 22);
  if (!font) throw std::runtime_error(TTF_GetError());
  blit_text(screen, font, "Oxyra: Blutgas \xC3\x84 \xC3\xB6 \xC3\xBC \xC3\x9F", 170, 24);
  // Direction and script can only be set when SDL2_ttf was built with harfbuzz.
  if (TTF_SetFontDirection(font, TTF_DIRECTION_RTL) != 0 || TTF_SetFontScriptName(font, "Arab") != 0)
    throw std::runtime_error("SDL2_ttf has no harfbuzz");
  blit_text(screen, font, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 170, 64);  // "marhaban"
  TTF_CloseFont(font);

  SDL_UpdateWindowSurface(window);
  char summary[96];
  std::snprintf(summary, sizeof summary, "box at (%.2f, %.2f) m, png %dx%d", rest.x, rest.y,
                picture.width, picture.height);
  return summary;
}

}  // namespace

int main() {
  try {
    const std::string summary = run();
    std::printf("SMOKE OK %s\n", summary.c_str());
  } catch (const std::exception& e) {  // needs -fexceptions: emscripten drops them by default
    std::printf("SMOKE FAIL %s\n", e.what());
    return 1;
  }
  return 0;
}
