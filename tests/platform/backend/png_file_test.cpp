// PNG files of every colour type and depth read into the canvas's ARGB8888
// pixels; pictures written and read back; bad files refused without a crash.
#include "platform/backend/draw/png_file.hpp"
#include "platform/backend/draw/png_fast.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/temp_dir.hpp"

namespace oxyra {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

/// A PNG written with libpng exactly as described: rows of raw samples.
struct PngSample {
    int width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    // Bytes as they lie in the file before filtering, one vector a row. Samples under 8 bits are
    // packed from the high bits down, and 16-bit samples have their high byte first. Each row must
    // hold the full width, because libpng reads that many bytes whatever the vector's size.
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;      ///< tRNS of a palette picture
    std::optional<png_color_16> transparent;  ///< tRNS of a grey or RGB picture
    bool interlaced = false;
    int filter = -1;  ///< one PNG_FILTER_* for every row; libpng's choice when negative
};

void writePng(const fs::path& file, const PngSample& s) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, f);
    png_set_IHDR(p, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.depth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette, transparency and filter are set before the image is written; png_write_info puts
    // the PLTE and tRNS chunks ahead of the pixel data, where the format wants them.
    if (!s.palette.empty()) png_set_PLTE(p, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(p, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
    // Grey and RGB pictures carry one transparent colour instead of a list of alphas, hence the
    // null list and zero count.
    if (s.transparent) png_set_tRNS(p, info, nullptr, 0, &*s.transparent);
    if (s.filter >= 0) png_set_filter(p, 0, s.filter);
    png_write_info(p, info);
    std::vector<png_bytep> rows;
    for (const auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    // png_write_image makes the interlace passes itself, so the same full rows serve plain and
    // interlaced files.
    png_write_image(p, rows.data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
}

// Copies the visible pixels of a surface with 32-bit pixels. The pitch is in bytes and may exceed
// the width times 4, so dividing it by 4 gives the step between rows, and any padding stays out of
// the comparison.
std::vector<Uint32> pixelsOf(SDL_Surface* s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.push_back(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x]);
    return out;
}

struct LoadCase {
    const char* name;
    PngSample sample;
    std::vector<Uint32> expect;  ///< ARGB, straight alpha, row by row
};

TEST(PngFile, EveryColourTypeAndDepthGivesTheSameArgbPixels) {
    // In hexadecimal these are C86432, 0010FF and 4D4D4D, the colours that recur in the expected
    // pixels below.
    const png_color red{200, 100, 50}, blue{0, 16, 255}, grey{77, 77, 77};
    png_color_16 key{};
    key.gray = 77;
    png_color_16 rgbKey{};
    rgbKey.red = 200, rgbKey.green = 100, rgbKey.blue = 50;
    using Rows = std::vector<std::vector<png_byte>>;
    auto sample = [](int w, int type, int depth, Rows rows) {
        PngSample s;
        s.width = w, s.height = static_cast<int>(rows.size()), s.colourType = type, s.depth = depth;
        s.rows = std::move(rows);
        return s;
    };
    PngSample palette = sample(3, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}});
    palette.palette = {red, blue, grey};
    // Two alphas for three colours: 64 becomes 0x40, and 0 makes the second entry fully
    // transparent while its colour is kept, giving 0x000010FF.
    palette.paletteAlpha = {64, 0};
    // Two bits a pixel from the high end: 00, 01, 10 are indices 0, 1 and 2, and the last two bits
    // are padding.
    PngSample palette2 = sample(3, PNG_COLOR_TYPE_PALETTE, 2, {{0b00011000}});
    palette2.palette = {red, blue, grey};
    // The value 77 matches the key and gets alpha 0 with its colour kept; 78, one step away, must
    // stay opaque.
    PngSample greyKey = sample(2, PNG_COLOR_TYPE_GRAY, 8, {{77, 78}});
    greyKey.transparent = key;
    // The second pixel differs from the key only by 51 against 50 in blue, so all three samples
    // have to match before a pixel turns transparent.
    PngSample rgbKeyed = sample(2, PNG_COLOR_TYPE_RGB, 8, {{200, 100, 50, 200, 100, 51}});
    rgbKeyed.transparent = rgbKey;
    const std::vector<LoadCase> cases = {
        {"rgba 8", sample(2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{200, 100, 50, 64, 0, 16, 255, 255}}),
         {0x40C86432, 0xFF0010FF}},
        {"rgb 8", sample(2, PNG_COLOR_TYPE_RGB, 8, {{200, 100, 50, 0, 16, 255}}), {0xFFC86432, 0xFF0010FF}},
        {"grey 8", sample(2, PNG_COLOR_TYPE_GRAY, 8, {{77, 255}}), {0xFF4D4D4D, 0xFFFFFFFF}},
        // Four bits a sample: 0x5 is 5 * 17.
        {"grey 4", sample(2, PNG_COLOR_TYPE_GRAY, 4, {{0x5F}}), {0xFF555555, 0xFFFFFFFF}},
        {"grey and alpha", sample(1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{77, 128}}), {0x804D4D4D}},
        // 16-bit samples keep their high byte.
        {"rgb 16", sample(1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}), {0xFF12569A}},
        {"rgba 16", sample(1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0x01}}), {0x8000FF00}},
        // Index 2 has no tRNS entry: opaque.
        {"palette with alpha", palette, {0x40C86432, 0x000010FF, 0xFF4D4D4D}},
        {"palette 2 bits", palette2, {0xFFC86432, 0xFF0010FF, 0xFF4D4D4D}},
        {"grey with a transparent value", greyKey, {0x004D4D4D, 0xFF4E4E4E}},
        {"rgb with a transparent colour", rgbKeyed, {0x00C86432, 0xFFC86433}},
    };
    TempDir dir;
    for (const LoadCase& c : cases) {
        const fs::path file = dir.path() / "case.png";
        // Each case overwrites the same file, which is read back before the next one is written.
        writePng(file, c.sample);
        std::string why;
        SDL_Surface* s = png::load(file, why);
        // Fatal on failure, because the lines below read through s.
        ASSERT_NE(s, nullptr) << c.name << ": " << why;
        EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888) << c.name;
        EXPECT_EQ(pixelsOf(s), c.expect) << c.name;
        SDL_FreeSurface(s);
    }
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The reason for a refusal is dropped here: the two decoders are compared by their pictures, not
// by their messages.
Surface decoded(const std::string& bytes, png::Decoder d) {
    std::string why;
    return Surface(png::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why, d));
}

/// Both decoders give no picture, or pictures of the same size and pixels.
void expectSameDecoding(const std::string& bytes, const std::string& what) {
    const Surface any = decoded(bytes, png::Decoder::Any), libpng = decoded(bytes, png::Decoder::LibpngOnly);
    // After this check both are null or neither is, so testing one of them is enough before both
    // are read.
    ASSERT_EQ(any == nullptr, libpng == nullptr) << what;
    if (!any) return;
    ASSERT_EQ(any->w, libpng->w) << what;
    ASSERT_EQ(any->h, libpng->h) << what;
    EXPECT_EQ(pixelsOf(any.get()), pixelsOf(libpng.get())) << what;
}

// Tells whether the fast decoder takes the file by itself, with no fallback to libpng; the surface
// it may return is freed on leaving.
bool fastDecodes(const std::string& bytes) {
    const Surface s(png::decodeCommon(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    return s != nullptr;
}

// The libdeflate decoder unfilters every filter for each number of bytes a
// pixel (1 to 4) and palettes, as libpng does.
TEST(PngFile, EveryFilterOfEveryCommonKindDecodesAsLibpngDoes) {
    struct Kind {
        const char* name;
        // At 8 bits a sample the channels are also the bytes of a pixel, the distance back to the
        // left neighbour that the Sub, Average and Paeth filters use.
        int colourType, channels;
    };
    const Kind kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 1},
                          {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2},
                          {"rgb", PNG_COLOR_TYPE_RGB, 3},
                          {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 4},
                          {"palette", PNG_COLOR_TYPE_PALETTE, 1}};
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    TempDir dir;
    for (const Kind& k : kinds)
        for (const int filter : filters) {
            PngSample s;
            // Rows come to 13, 26, 39 or 52 bytes, none a multiple of 8, so code that works in
            // blocks also has a remainder to handle.
            s.width = 13, s.height = 6, s.colourType = k.colourType, s.filter = filter;
            // Restarted for each picture, so every run writes the same samples; the unsigned
            // 32-bit arithmetic below wraps by definition.
            std::uint32_t seed = 12345;
            for (int y = 0; y < s.height; ++y) {
                s.rows.emplace_back();
                for (int i = 0; i < s.width * k.channels; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    // Smooth runs and noise, so that every predictor has work to do.
                    const auto v = static_cast<png_byte>(i % 3 == 0 ? (seed >> 16) : i * 9 + y * 31);
                    // The remainder keeps palette indices within 0 to 6, the seven entries made
                    // below.
                    s.rows.back().push_back(k.colourType == PNG_COLOR_TYPE_PALETTE ? v % 7 : v);
                }
            }
            if (k.colourType == PNG_COLOR_TYPE_PALETTE) {
                for (int i = 0; i < 7; ++i)
                    s.palette.push_back({static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i * 30), 9});
                // Four alphas for seven colours: entries 4 to 6 have none and come out opaque.
                s.paletteAlpha = {0, 128, 255, 77};
            }
            const fs::path file = dir.path() / "filtered.png";
            writePng(file, s);
            const std::string bytes = bytesOf(file);
            const std::string what = std::string(k.name) + ", filter " + std::to_string(filter);
            // Needed besides the comparison: if the fast decoder declined the file and libpng took
            // over, the comparison would only set libpng against itself and pass.
            EXPECT_TRUE(fastDecodes(bytes)) << what;
            expectSameDecoding(bytes, what);
        }
}

// Every picture the app ships at the common density (the others are the same
// drawings at other sizes), whichever decoder takes it.
TEST(PngFile, EveryShippedPictureDecodesTheSameWithEitherDecoder) {
    int pictures = 0, fast = 0;
    for (const auto& e : fs::recursive_directory_iterator(OXYRA_IMAGES_DIR)) {
        // At the end of the name, so files of other densities and other types are passed over.
        if (!e.is_regular_file() || !e.path().filename().string().ends_with("@2x.png")) continue;
        const std::string bytes = bytesOf(e.path());
        ++pictures;
        fast += fastDecodes(bytes) ? 1 : 0;
        expectSameDecoding(bytes, e.path().string());
    }
    // Guards against an empty or wrong folder, where the loop would check nothing and the test
    // would still pass.
    ASSERT_GT(pictures, 100);
    EXPECT_EQ(fast, pictures);  // the build writes only the common kinds
}

// Damage anywhere (each byte changed in turn, the file cut at each length)
// gives what libpng alone gives: the same refusal or the same pixels.
TEST(PngFile, DamagedFilesDecodeAsLibpngAloneDecodesThem) {
    PngSample s;
    s.width = 5, s.height = 4, s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < s.height; ++y) {
        s.rows.emplace_back();
        for (int i = 0; i < s.width * 4; ++i) s.rows.back().push_back(static_cast<png_byte>(i * 13 + y * 50));
    }
    TempDir dir;
    writePng(dir.path() / "small.png", s);
    const std::string bytes = bytesOf(dir.path() / "small.png");
    // The undamaged file must be one the fast decoder takes; otherwise the damaged copies would
    // say nothing about how it treats damage.
    ASSERT_TRUE(fastDecodes(bytes));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string flipped = bytes;
        // XOR with a nonzero value always changes the byte, and every turn starts from a fresh
        // copy, so exactly one byte is wrong at a time.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x55);
        expectSameDecoding(flipped, "byte " + std::to_string(i) + " changed");
        // The cuts run from an empty input at i = 0 to a file that lacks only its last byte.
        expectSameDecoding(bytes.substr(0, i), "cut at " + std::to_string(i));
    }
}

TEST(PngFile, InterlacedFileGivesTheSamePixelsAsAPlainOne) {
    PngSample plain;
    // Adam7 works on 8 x 8 blocks. At 9 x 7 all seven passes hold pixels, and the first takes
    // columns 0 and 8 of row 0, so the part beyond the first block is tested too.
    plain.width = 9, plain.height = 7;
    for (int y = 0; y < plain.height; ++y) {
        plain.rows.emplace_back();
        for (int x = 0; x < plain.width; ++x)
            for (int k = 0; k < 4; ++k) plain.rows.back().push_back(static_cast<png_byte>(x * 29 + y * 7 + k * 61));
    }
    PngSample interlaced = plain;
    // The flag is the one difference between the two samples, so any difference in pixels comes
    // from the order in which the rows were stored.
    interlaced.interlaced = true;
    TempDir dir;
    writePng(dir.path() / "plain.png", plain);
    writePng(dir.path() / "interlaced.png", interlaced);
    std::string why;
    SDL_Surface* a = png::load(dir.path() / "plain.png", why);
    SDL_Surface* b = png::load(dir.path() / "interlaced.png", why);
    ASSERT_TRUE(a && b) << why;
    EXPECT_EQ(pixelsOf(a), pixelsOf(b));
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST(PngFile, SavedPictureReadsBackTheSame) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    // Alpha climbs by 17 from 0 to 238, and the colour by 0x102030. Pixel 1 is 0x11102030; at
    // pixel 14 the colour part is 0xE1C2A0, still within 24 bits, so it never carries into alpha.
    // Nearly transparent pixels must come back with their colour exact.
    for (int i = 0; i < 15; ++i) px[i] = 0x01000000u * static_cast<Uint32>(i * 17) + 0x00102030u * static_cast<Uint32>(i);
    TempDir dir;
    ASSERT_TRUE(png::save(s, dir.path() / "out.png"));
    std::string why;
    SDL_Surface* back = png::load(dir.path() / "out.png", why);
    ASSERT_NE(back, nullptr) << why;
    EXPECT_EQ(pixelsOf(back), pixelsOf(s));
    SDL_FreeSurface(back);
    // A folder that does not exist: refused, and nothing is left behind.
    EXPECT_FALSE(png::save(s, dir.path() / "no/such/folder/out.png"));
    SDL_FreeSurface(s);
}

TEST(PngFile, BadFilesAreRefusedWithAReason) {
    TempDir dir;
    const fs::path good = dir.path() / "good.png";
    PngSample rgb;
    rgb.width = 2, rgb.height = 2, rgb.colourType = PNG_COLOR_TYPE_RGB;
    rgb.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    writePng(good, rgb);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const char* name, const std::string& content) {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the path is handed to the reader.
        std::ofstream(dir.path() / name, std::ios::binary) << content;
        return dir.path() / name;
    };
    // A header that claims 20000 x 20000 pixels must not make the reader allocate them.
    std::string huge = bytes;
    // 20000 is 0x4E20, stored high byte first as PNG does. At 4 bytes a pixel such a picture would
    // need 1.6 GB.
    const char side[4] = {0, 0, 0x4E, 0x20};
    // The width starts at byte 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte "IHDR"; the height follows at 20.
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    // The checksum covers 4 bytes of type and 13 of data, starting at byte 12, and is stored right
    // after them at 12 + 17 = 29. It has to be made anew, or the file could be refused for a bad
    // checksum and its size never be tested.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);  // "IHDR" and its data
    const char crcBytes[4] = {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16), static_cast<char>(crc >> 8),
                              static_cast<char>(crc)};
    huge.replace(29, 4, crcBytes, 4);
    for (const fs::path& file :
         {dir.path() / "missing.png", write("truncated.png", bytes.substr(0, bytes.size() / 2)),
          write("signature.png", bytes.substr(0, 8) + "not really a picture"), write("empty.png", ""),
          write("huge.png", huge)}) {
        // Fresh for each file, so a reason left by the one before cannot satisfy the check.
        std::string why;
        SDL_Surface* s = png::load(file, why);
        EXPECT_EQ(s, nullptr) << file;
        EXPECT_FALSE(why.empty()) << file;
        // The check above is not fatal, so a picture returned against expectation still has to be
        // freed.
        if (s) SDL_FreeSurface(s);
    }
}

TEST(PngFile, APictureOfAnotherFormatIsStillRead) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    static_cast<Uint32*>(s->pixels)[0] = 0xFFC86432;
    static_cast<Uint32*>(s->pixels)[1] = 0xFF0010FF;
    TempDir dir;
    // SDL_SaveBMP returns 0 on success. The reader has to go by the content here, since the name
    // promises a PNG.
    ASSERT_EQ(SDL_SaveBMP(s, (dir.path() / "picture.png").c_str()), 0);  // named .png, but a BMP
    std::string why;
    SDL_Surface* back = png::load(dir.path() / "picture.png", why);
    ASSERT_NE(back, nullptr) << why;
    EXPECT_EQ(pixelsOf(back), pixelsOf(s));
    SDL_FreeSurface(back);
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace oxyra
