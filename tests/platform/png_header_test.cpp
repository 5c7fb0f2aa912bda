// Telling a whole PNG by its two ends: what the downloader stores and what the
// course pages count as there.
#include "platform/system/png_header.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/files.hpp"
#include "support/platform_fixture.hpp"
#include "support/temp_dir.hpp"

namespace oxyra {
namespace {

using testing::TempDir;

// Most significant byte first, the order PNG uses for its lengths, sides and CRCs: be32(13) gives
// the bytes 0, 0, 0, 13.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

/// A chunk with its length and its CRC (zlib's, to hold ours to it).
std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    // The CRC covers the type and the data but not the length in front of them, so a changed
    // length leaves it matching.
    const auto crc = ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
}

// The defaults describe a header that passes, so a test that overrides one field knows which one
// caused a refusal.
struct Ihdr {
    std::uint32_t width = 2, height = 4;
    int depth = 8, colour = 6, compression = 0, filter = 0, interlace = 0;
};

// Two sides of 4 bytes and five single bytes make 13, the length the offsets in the tests below
// count on.
std::string ihdrData(const Ihdr& h) {
    return be32(h.width) + be32(h.height) +
           std::string{static_cast<char>(h.depth), static_cast<char>(h.colour),
                       static_cast<char>(h.compression), static_cast<char>(h.filter),
                       static_cast<char>(h.interlace)};
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

/// A PNG of the given header whose image data the check never looks at.
std::string png(const Ihdr& h = {}) {
    // 77 bytes by default: signature 8, IHDR 12 + 13, IDAT 12 + 20, IEND 12. The twenty 'd's are
    // not a zlib stream, so a check that unpacked the pixels would refuse this.
    return kSignature + chunk("IHDR", ihdrData(h)) + chunk("IDAT", std::string(20, 'd')) + chunk("IEND", "");
}

TEST(PngHeader, EveryColourTypeAtItsAllowedDepthsIsWhole) {
    const std::vector<std::pair<int, std::vector<int>>> allowed = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& [colour, depths] : allowed)
        for (int depth = 0; depth <= 32; ++depth) {
            // Going through 0 to 32 also tries depths that only other colour types allow: 16 fits
            // colour 0 but not colour 3.
            const bool fits = std::find(depths.begin(), depths.end(), depth) != depths.end();
            EXPECT_EQ(png::looksWhole(png({.depth = depth, .colour = colour})), fits)
                << "colour " << colour << ", depth " << depth;
        }
    // The depth stays at 8, which all five valid colour types allow, so only the colour can be the
    // reason for refusal.
    for (int colour : {1, 5, 7, 255}) EXPECT_FALSE(png::looksWhole(png({.colour = colour}))) << colour;
    EXPECT_TRUE(png::looksWhole(png({.interlace = 1})));
    EXPECT_TRUE(png::looksWhole(png({.width = png::kMaxSide, .height = png::kMaxSide})));
}

TEST(PngHeader, AnythingButAWholePngIsRefused) {
    const std::string good = png();
    std::string badCrc = good;
    // Signature 8, length and type 8, data 13: the CRC starts at offset 29. Flipping a bit
    // guarantees a different value.
    badCrc[8 + 8 + 13] ^= 1;  // the first byte of the header chunk's CRC
    std::string ihdrLength14 = good;
    // Offset 11 is the low byte of the big-endian length, 13 until now. The CRC still matches, so
    // the length alone is wrong.
    ihdrLength14[11] = 14;
    // Strings with zero bytes inside are built with an explicit length, as a plain literal would
    // end at the first zero.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a login page", "<!DOCTYPE html><html><body>Log in to the guest network</body></html>"},
        {"gzip of a PNG", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + good},
        {"signature only", kSignature},
        {"cut before the end", good.substr(0, good.size() - 1)},
        {"cut after the header", good.substr(0, 33)},
        {"a byte after the end", good + "x"},
        {"wrong signature", "\x89PNX\r\n\x1a\n" + good.substr(8)},
        {"CRC of the header wrong", badCrc},
        {"header 14 bytes long", ihdrLength14},
        {"another chunk first", kSignature + chunk("tEXt", std::string("a\0b", 3)) +
                                    chunk("IHDR", ihdrData({})) + chunk("IEND", "")},
        {"no width", png({.width = 0})},
        {"no height", png({.height = 0})},
        {"too wide", png({.width = png::kMaxSide + 1})},
        {"too tall", png({.height = 0x80000000u})},
        {"unknown compression", png({.compression = 1})},
        {"unknown filter method", png({.filter = 1})},
        {"unknown interlacing", png({.interlace = 2})},
    };
    // Several cases are cut or altered copies of this one, so their refusal means something only
    // if it passes.
    EXPECT_TRUE(png::looksWhole(good));
    for (const auto& c : cases) EXPECT_FALSE(png::looksWhole(c.bytes)) << c.what;
}

TEST(PngHeader, FilesAreJudgedByTheirEndsAndOnlyRegularFilesPass) {
    TempDir dir;
    ptest::writeSolidPng(dir / "real.png", 3, 5, ptest::kGreen);  // written by SDL_image
    const std::string real = *files::readWhole(dir / "real.png");
    // An IEND chunk has no data and takes 12 bytes, so this drops exactly that chunk and leaves
    // the beginning intact.
    files::writeWhole(dir / "cut.png", real.substr(0, real.size() - 12));
    files::writeWhole(dir / "page.png", "<html></html>");
    std::filesystem::create_directory(dir / "folder.png");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);  // would block a plain read
    EXPECT_TRUE(png::fileLooksWhole(dir / "real.png"));
    // Nothing creates missing.png: a path that does not exist must give false too.
    for (const char* name : {"cut.png", "page.png", "folder.png", "pipe.png", "missing.png"})
        EXPECT_FALSE(png::fileLooksWhole(dir / name)) << name;
}

}  // namespace
}  // namespace oxyra
