// Drawing only what changed: for each kind of change a scene goes through,
// the frame drawn in part over the last one must equal, pixel for pixel, the
// same frame drawn whole. The screen is letterboxed at an odd scale, the
// pictures have a texel pattern, are rotated and clipped, so a rectangle a
// pixel short, a texel chosen differently at a clip's edge or a change that
// goes unseen shows as a differing pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "platform/backend/draw/stage_drawing.hpp"
#include "platform/display/damage.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra::ptest {
namespace {

constexpr int kW = 347, kH = 541;  // 320 x 480 content, bars above and below

/// A screen surface and a rasteriser canvas drawing into it.
struct Screen {
    explicit Screen(const Paths& paths)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888)),
          canvas(surface, paths, pixelsPerUnit(LaunchConfig{}, kW, kH)) {}
    ~Screen() { SDL_FreeSurface(surface); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    SDL_Surface* surface;
    Canvas canvas;
};

/// The first pixel where two screens differ, or "" when none does.
std::string firstDifference(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < kH; ++y) {
        const auto* ra = static_cast<const Uint32*>(a->pixels) + y * a->pitch / 4;
        const auto* rb = static_cast<const Uint32*>(b->pixels) + y * b->pitch / 4;
        for (int x = 0; x < kW; ++x)
            if (ra[x] != rb[x]) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
    return "";
}

/// A scene of every kind of node: a background, a clipped list with rows
/// of pictures and texts, a rotated and mirrored picture in a nested group,
/// a translucent box over them, a label, and an (empty) overlay.
struct Scene {
    explicit Scene(const ScratchDir& dir)
        : display(stage, std::make_shared<BoxTextEngine>(pixelsPerUnit(LaunchConfig{}, kW, kH)), 320, 480) {
        writePng(dir / "stripes.png", 16, 12, [](int x, int y) {
            return Rgba{static_cast<Uint8>(x * 15), static_cast<Uint8>(y * 20), static_cast<Uint8>((x ^ y) * 16),
                        static_cast<Uint8>(x % 4 == 0 ? 120 : 255)};
        });
        view = display.newGroup();
        display.newRect(view.get(), 160, 240, 320, 480, Color{0.9f, 0.95f, 1.0f});
        list = display.newGroup(view.get());
        list->x = 20, list->y = 60;
        list->clip = Bounds{0, 0, 200, 150, false};
        for (int i = 0; i < 6; ++i) {
            auto row = display.newGroup(list.get());
            row->y = 33.3f * static_cast<float>(i);
            auto pic = display.newImage(row.get(), "stripes.png", 37, 27);
            pic->x = 25, pic->y = 15;
            auto rowLabel = display.newText(row.get(), {"Row " + std::to_string(i), FontRole::Body, 11},
                                         Color{0.2f, 0.3f, 0.4f});
            rowLabel->anchorX = 0, rowLabel->x = 55, rowLabel->y = 15;
            rows.push_back(row);
        }
        auto nest = display.newGroup(view.get());
        nest->x = 230.5f, nest->y = 300.25f, nest->rotation = 17;
        picture = display.newImage(nest.get(), "stripes.png", 61.7f, 45.3f);
        picture->rotation = -40, picture->xScale = -1.3f;
        shade = display.newRect(view.get(), 150, 330, 120, 90, Color{0.1f, 0.6f, 0.2f});
        shade->alpha = 0.45f, shade->rotation = 8;
        label = display.newText(view.get(), {"A label of some length", FontRole::Body, 13}, Color{0.6f, 0.1f, 0.1f});
        label->x = 160, label->y = 420;
    }
    Stage stage;
    Display display;
    GroupPtr view, list;
    std::vector<GroupPtr> rows;
    std::shared_ptr<Image> picture;
    std::shared_ptr<Rect> shade;
    std::shared_ptr<Text> label;
};

struct Change {
    const char* name;
    /// Applied once before each of three frames (step 0, 1, 2).
    std::function<void(Scene&, int step)> apply;
};

const Change kChanges[] = {
    {"move", [](Scene& s, int k) { s.picture->translate(7.3f, -4.6f * static_cast<float>(k + 1)); }},
    {"turn and scale", [](Scene& s, int k) { s.picture->rotation += 13, s.picture->yScale = 0.6f + 0.2f * k; }},
    {"hide and show", [](Scene& s, int k) { s.shade->isVisible = k == 1; }},
    {"fade a group", [](Scene& s, int k) { s.list->alpha = 0.7f - 0.3f * static_cast<float>(k); }},
    {"text change", [](Scene& s, int k) { s.label->setText(k == 1 ? "Short" : "A longer label than before " + std::to_string(k)); }},
    {"colour and tint", [](Scene& s, int k) { s.label->color = Color{0.1f * k, 0.5f, 0.9f}, s.picture->tint = Color{1, 0.5f, 0.2f * k}; }},
    {"remove and add", [](Scene& s, int k) {
         if (k == 0) s.rows[2]->removeSelf();
         if (k == 1) s.shade->removeSelf();
         if (k == 2) s.display.newRect(s.view.get(), 90, 200, 40, 40, Color{1, 0, 0})->rotation = 30;
     }},
    {"drawing order", [](Scene& s, int k) {
         if (k == 0) s.picture->parent()->parent()->toFront(s.picture->parent());
         if (k == 1) s.view->toBack(s.shade.get());  // now under the background
         if (k == 2) s.view->insert(1, s.shade);
     }},
    {"scroll inside a clip", [](Scene& s, int k) { for (auto& r : s.rows) r->y -= 11.7f * static_cast<float>(k + 1); }},
    {"clip moves", [](Scene& s, int k) { s.list->clip = Bounds{0, 10.5f * k, 180 + 20.0f * k, 120, false}; }},
    {"scene slide", [](Scene& s, int k) { s.view->x = -80.4f * static_cast<float>(k + 1); }},
    {"resize", [](Scene& s, int k) { s.picture->setSize(30 + 9.5f * k, 50), s.shade->setSize(60, 30 + 20.0f * k); }},
    {"overlay opens", [](Scene& s, int k) {
         if (k == 0) s.display.newRect(&s.stage.overlay(), 160, 240, 400, 600, Color{0, 0, 0})->alpha = 0.5f;
         if (k == 1) s.display.newText(&s.stage.overlay(), {"Alert", FontRole::Body, 20})->y = 200;
         if (k == 2) s.stage.overlay().isVisible = false;
     }},
    {"a box moves over a large turned picture", [](Scene& s, int k) {
         if (k == 0) s.picture->setSize(280, 210), s.picture->xScale = 1.07f, s.picture->rotation = -23;
         s.shade->x = 200 + 6.3f * k, s.shade->y = 290 - 2.1f * k;
     }},
    {"node off screen and back", [](Scene& s, int k) { s.picture->parent()->x = k == 1 ? 230.5f : 900; }},
};

class Redraw : public ::testing::Test {
protected:
    ScratchDir dir;
    Paths paths{dir.path(), dir.path(), dir.path()};
    LaunchConfig launch{"test", kW, kH};
};

TEST_F(Redraw, EachChangeDrawnInPartEqualsTheWholeFrame) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        Scene scene(dir);
        Screen partial(paths), whole(paths);
        StageRedraw redraw;
        ASSERT_EQ(redraw.draw(scene.stage, launch, partial.canvas, kW, kH).size(), 1u);  // the first frame is whole
        for (int step = 0; step < 3; ++step) {
            c.apply(scene, step);
            const auto& rects = redraw.draw(scene.stage, launch, partial.canvas, kW, kH);
            drawStage(scene.stage, launch, whole.canvas, kW, kH);
            EXPECT_FALSE(rects.empty()) << "step " << step << ": the change went unseen";
            EXPECT_EQ(firstDifference(partial.surface, whole.surface), "") << "step " << step;
        }
    }
}

TEST_F(Redraw, ALocalChangeDrawsLittleAndAStillFrameNothing) {
    Scene scene(dir);
    Screen screen(paths);
    StageRedraw redraw;
    redraw.draw(scene.stage, launch, screen.canvas, kW, kH);
    EXPECT_TRUE(redraw.draw(scene.stage, launch, screen.canvas, kW, kH).empty());
    EXPECT_EQ(redraw.framesDrawn(), 1) << "a frame that changed nothing is not drawn, nor counted";

    scene.shade->translate(3, 0);
    long long area = 0;
    for (const PixelRect& r : redraw.draw(scene.stage, launch, screen.canvas, kW, kH)) area += r.area();
    EXPECT_GT(area, 0);
    EXPECT_LT(area, kW * kH / 8) << "only the box's old and new places";
    EXPECT_EQ(redraw.framesDrawn(), 2);

    redraw.invalidate();  // the pixels kept are lost
    const auto& all = redraw.draw(scene.stage, launch, screen.canvas, kW, kH);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (PixelRect{0, 0, kW, kH}));
}

TEST(MergeRects, CoversEveryBoxInAtMostTheGivenNumber) {
    const struct {
        std::vector<PixelRect> in;
        std::size_t most, expected;
    } cases[] = {
        {{}, 4, 0},
        {{{0, 0, 10, 10}, {5, 5, 15, 15}}, 4, 1},           // overlapping: one
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, 4, 1},          // side by side: one, nothing wasted
        {{{0, 0, 10, 10}, {200, 200, 210, 210}}, 4, 2},     // far apart: kept apart
        {{{0, 0, 200, 200}, {100, 100, 300, 300}}, 4, 2},   // large, overlapping in a corner: the union draws more
        {{{0, 0, 4, 4}, {50, 0, 54, 4}, {100, 0, 104, 4}, {0, 90, 4, 94}, {90, 90, 94, 94}}, 2, 2},
        {{{3, 3, 3, 9}, {1, 1, 2, 2}}, 4, 1},               // an empty box is dropped
    };
    for (const auto& c : cases) {
        const auto out = mergeRects(c.in, c.most);
        EXPECT_EQ(out.size(), c.expected);
        for (const PixelRect& r : c.in) {
            if (r.empty()) continue;
            bool covered = false;
            for (const PixelRect& o : out) covered = covered || o.intersected(r) == r;
            EXPECT_TRUE(covered) << r.x0 << "," << r.y0;
        }
    }
}

TEST(PixelsCovering, RoundsOutwardsAndNamesNoPixelForBoundsThatAreNotNumbers) {
    EXPECT_EQ(pixelsCovering(Bounds{1.5f, -0.5f, 3.0f, 2.2f, false}), (PixelRect{1, -1, 3, 3}));
    EXPECT_TRUE(pixelsCovering(Bounds{}).empty());
    EXPECT_TRUE(pixelsCovering(Bounds{0, 0, std::nanf(""), 5, false}).empty());
    const PixelRect far = pixelsCovering(Bounds{-1e30f, 0, 1e30f, 1, false});
    EXPECT_EQ(far.intersected(PixelRect{0, 0, 10, 10}), (PixelRect{0, 0, 10, 1})) << "clamped, still covering";
}

}  // namespace
}  // namespace oxyra::ptest
