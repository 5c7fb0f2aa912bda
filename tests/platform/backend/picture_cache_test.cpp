// Decoded pictures within the canvas's budget: what the screen shows stays
// (even over budget), what it stopped showing goes least recently drawn
// first once a frame ends, and a picture that went is decoded again when it
// is shown again. A file changed on disk tells a picture decoded anew from one
// still cached. A snapshot keeps nothing the screen does not show.
#include <gtest/gtest.h>

#include "platform/backend/draw/canvas.hpp"
#include "platform/display/image.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

using namespace ptest;

constexpr int kSide = 16;
constexpr std::size_t kPictureBytes = kSide * kSide * 4;

class PictureCacheTest : public ::testing::TestWithParam<Drawing> {
protected:
    PictureCacheTest() {
        paths.resources = dir.path();
        for (const char* name : {"a.png", "b.png", "c.png"}) writeSolidPng(dir / name, kSide, kSide, kRed);
    }
    /// Draws the pictures at the top left, one frame, and ends it.
    void frame(SoftCanvas& sc, std::initializer_list<const char*> names) {
        sc.clear(kBlack);
        for (const char* name : names) {
            Image img(name, kSide, kSide);
            img.anchorX = img.anchorY = 0;
            sc.draw(img);
        }
        sc.canvas().endFrame();
    }
    ScratchDir dir;
    Paths paths;
};

TEST_P(PictureCacheTest, EvictsWhatTheScreenNoLongerShowsAndDecodesItAgainWhenShown) {
    SoftCanvas sc(kSide, kSide, paths, 1, GetParam());
    sc.canvas().setPictureBudget(2 * kPictureBytes);
    frame(sc, {"a.png", "b.png", "c.png"});
    EXPECT_EQ(sc.canvas().pictureBytes(), 3 * kPictureBytes) << "all three on screen: none evicted";
    frame(sc, {"b.png", "c.png"});
    frame(sc, {"c.png"});
    EXPECT_EQ(sc.canvas().pictureBytes(), 2 * kPictureBytes) << "a, drawn least recently, went";

    for (const char* name : {"a.png", "b.png", "c.png"}) writeSolidPng(dir / name, kSide, kSide, kGreen);
    frame(sc, {"a.png"});
    EXPECT_TRUE(near(sc.at(8, 8), kGreen)) << "a decoded again: " << sc.at(8, 8);
    frame(sc, {"c.png"});
    EXPECT_TRUE(near(sc.at(8, 8), kRed)) << "c still cached: " << sc.at(8, 8);
    frame(sc, {"b.png"});
    EXPECT_TRUE(near(sc.at(8, 8), kGreen)) << "b went when a came back: " << sc.at(8, 8);
    EXPECT_EQ(sc.canvas().pictureBytes(), 2 * kPictureBytes);
}

TEST_P(PictureCacheTest, ASnapshotKeepsOnlyThePicturesOnScreen) {
    SoftCanvas sc(kSide, kSide, paths, 1, GetParam());
    frame(sc, {"a.png"});
    SDL_Surface* shot = sc.canvas().renderOffscreen(kSide, kSide, [&] {
        for (const char* name : {"a.png", "b.png"}) {
            Image img(name, kSide, kSide);
            img.anchorX = img.anchorY = 0;
            sc.draw(img);
        }
    });
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(near(pixelOf(shot, 8, 8), kRed));
    SDL_FreeSurface(shot);
    EXPECT_EQ(sc.canvas().pictureBytes(), kPictureBytes) << "b, drawn for the snapshot alone, went with it";
}

INSTANTIATE_TEST_SUITE_P(Drawing, PictureCacheTest, ::testing::Values(Drawing::SdlRenderer, Drawing::Raster),
                         drawingName);

}  // namespace
}  // namespace oxyra
