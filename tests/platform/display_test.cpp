// The display list: transforms, bounds, hit testing, ordering; pictures and
// their "@2x"/"@4x" variants; drawing through the software renderer; saving a
// group to a PNG; the letterbox of the runtime.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/backend/draw/canvas.hpp"
#include "platform/backend/draw/stage_drawing.hpp"
#include "platform/display/group.hpp"
#include "platform/display/image.hpp"
#include "platform/display/rect.hpp"
#include "platform/display/text.hpp"
#include "platform/runtime/runtime.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

using namespace ptest;

// ---------------------------------------------------------------- transforms

TEST(DisplayTransform, BoundsFollowPositionAnchorScaleAndRotation) {
    // The angle is in degrees, clockwise on screen because y points down. The anchor is a fraction
    // of the rectangle's own size: 0 is the left or top edge, 1 the right or bottom, and that
    // point lands on (x, y).
    struct Case {
        const char* what;
        float x, y, sx, sy, rot, ax, ay;
        Bounds expect;
    };
    // Each row moves the same 20 x 10 rectangle. Mirrored: x runs from 50 to 50 - 20 = 30, so the
    // ends must be swapped to keep xMin the smaller. Quarter turn: corner (20, 0) goes to (0, 20)
    // and (0, 10) to (-10, 0), which gives {-10, 0, 0, 20}.
    const Case cases[] = {
        {"centre anchor", 50, 50, 1, 1, 0, 0.5f, 0.5f, {40, 45, 60, 55, false}},
        {"top-left anchor", 5, 5, 1, 1, 0, 0, 0, {5, 5, 25, 15, false}},
        {"bottom-right anchor", 5, 5, 1, 1, 0, 1, 1, {-15, -5, 5, 5, false}},
        {"mirrored", 50, 0, -1, 1, 0, 0, 0, {30, 0, 50, 10, false}},
        {"upside down", 0, 50, 1, -2, 0, 0, 0, {0, 30, 20, 50, false}},
        {"doubled", 0, 0, 2, 2, 0, 0.5f, 0.5f, {-20, -10, 20, 10, false}},
        {"quarter turn clockwise", 0, 0, 1, 1, 90, 0, 0, {-10, 0, 0, 20, false}},
        {"half turn", 0, 0, 1, 1, 180, 0.5f, 0.5f, {-10, -5, 10, 5, false}},
    };
    for (const Case& c : cases) {
        Rect r(20, 10);
        r.x = c.x, r.y = c.y, r.xScale = c.sx, r.yScale = c.sy, r.rotation = c.rot;
        r.anchorX = c.ax, r.anchorY = c.ay;
        const Bounds b = r.contentBounds();
        // The sine and cosine of a right angle are not exact in floating point, so the edges are
        // compared with a tolerance.
        EXPECT_NEAR(b.xMin, c.expect.xMin, 1e-4) << c.what;
        EXPECT_NEAR(b.yMin, c.expect.yMin, 1e-4) << c.what;
        EXPECT_NEAR(b.xMax, c.expect.xMax, 1e-4) << c.what;
        EXPECT_NEAR(b.yMax, c.expect.yMax, 1e-4) << c.what;
    }
}

TEST(DisplayTransform, NestedGroupsComposeTranslateRotateScale) {
    auto outer = std::make_shared<Group>();
    // The order is scale, rotate, translate: a local point (x, y) of this group ends at (100 - y,
    // 50 + 2x). Rotating before scaling would stretch the other screen axis.
    outer->x = 100, outer->y = 50, outer->rotation = 90, outer->xScale = 2;
    auto inner = outer->add<Group>();
    inner->x = 10;
    auto r = inner->add<Rect>(10.0f, 10.0f);
    r->anchorX = r->anchorY = 0;
    // Local (0,0) of the rect is (10,0) in outer: scaled (20,0), turned (0,20).
    const Point p = r->worldTransform().apply({0, 0});
    EXPECT_NEAR(p.x, 100, 1e-4);
    EXPECT_NEAR(p.y, 70, 1e-4);
    // The opposite corner (10, 10) of the rect is (20, 10) in outer: scaled (40, 10), turned (-10,
    // 40), moved to (90, 90). With (100, 70) that spans the whole box.
    const Bounds b = r->contentBounds();
    EXPECT_NEAR(b.xMin, 90, 1e-4);
    EXPECT_NEAR(b.xMax, 100, 1e-4);
    EXPECT_NEAR(b.yMin, 70, 1e-4);
    EXPECT_NEAR(b.yMax, 90, 1e-4);
    // A group's bounds are those of its visible children.
    auto hidden = outer->add<Rect>(1000.0f, 1000.0f);
    // If it were counted, this rect would pull the left edge out to 100 - 500 = -400.
    hidden->isVisible = false;
    const Bounds gb = outer->contentBounds();
    EXPECT_NEAR(gb.xMin, 90, 1e-4);
    EXPECT_NEAR(gb.yMax, 90, 1e-4);
}

TEST(DisplayTransform, HitTestUsesTheRealShapeNotTheBoundingBox) {
    Rect r(100, 100);
    // The anchor is the centre by default, so the diamond reaches 50 * sqrt(2) = 70.7 from (200,
    // 200) along the axes, and 65 is inside. The point (245, 245) lies 63.6 away towards a flat
    // side, which is only 50 away.
    r.x = 200, r.y = 200, r.rotation = 45;
    EXPECT_TRUE(r.hitTest({265, 200}));   // along a diagonal of the diamond
    EXPECT_FALSE(r.hitTest({245, 245}));  // inside the bounds, outside the diamond
    Rect m(20, 10);
    // Mirroring about the left edge makes the rect cover x 30 to 50, so a point to the right of
    // its position must miss.
    m.anchorX = m.anchorY = 0, m.x = 50, m.xScale = -1;
    EXPECT_TRUE(m.hitTest({40, 5}));
    EXPECT_FALSE(m.hitTest({60, 5}));
    Rect flat(20, 10);
    // A zero scale leaves the transform without an inverse, so no single local point belongs to a
    // screen point. Even the anchor itself has to miss.
    flat.yScale = 0;
    EXPECT_FALSE(flat.hitTest({0, 0}));  // a degenerate transform hits nothing
}

TEST(DisplayTree, InsertRemoveAndFrontBackOrdering) {
    auto g = std::make_shared<Group>();
    auto a = g->add<Rect>(1.0f, 1.0f);
    auto b = g->add<Rect>(1.0f, 1.0f);
    auto c = g->add<Rect>(1.0f, 1.0f);
    // Spells the children in list order, where the last one is the front. A node that is none of
    // the three shows up as '?'.
    auto order = [&] {
        std::string s;
        for (auto& n : g->children()) s += n == a ? 'a' : n == b ? 'b' : n == c ? 'c' : '?';
        return s;
    };
    EXPECT_EQ(order(), "abc");
    g->toFront(a.get());
    EXPECT_EQ(order(), "bca");
    g->toBack(c.get());
    EXPECT_EQ(order(), "cba");
    // Without a in "cba", "cb" is left, and index 1 puts a between the two. The group must not end
    // up listing it twice.
    g->insert(1, a);  // re-inserting moves it
    EXPECT_EQ(order(), "cab");
    g->insert(99, c);  // clamped
    EXPECT_EQ(order(), "abc");

    auto other = std::make_shared<Group>();
    // A node has one parent at a time, so inserting it elsewhere also has to take it out of g's
    // list.
    other->insert(b);  // leaves its old group first
    EXPECT_EQ(order(), "ac");
    EXPECT_EQ(b->parent(), other.get());
    // b belongs to the other group now, so g has nothing to remove and says so.
    EXPECT_FALSE(g->remove(b.get()));
    b->removeSelf();
    EXPECT_EQ(b->parent(), nullptr);
    b->removeSelf();  // twice: harmless
    // The children can outlive their place in the group, as a does here through its own shared
    // pointer, so their parent pointers must be cleared too.
    g->removeAll();
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(g->child(5), nullptr);
}

TEST(DisplayTree, AGroupCannotBePutInsideItselfOrItsOwnDescendant) {
    Stage stage;
    auto outer = stage.root().add<Group>();
    auto inner = outer->add<Group>();
    // The refusal has to leave the tree untouched: if outer were detached from its old parent
    // before the check, it would drop off the stage.
    outer->insert(outer);
    inner->insert(outer);  // would make a loop
    // These stop the test on failure, because in a tree with a loop a walk up through the parents
    // would never end.
    ASSERT_EQ(outer->parent(), &stage.root());
    ASSERT_EQ(inner->parent(), outer.get());
    EXPECT_TRUE(inner->onStage());
}

TEST(DisplayTree, OnStageAndEffectiveVisibility) {
    Stage stage;
    auto g = stage.root().add<Group>();
    auto r = g->add<Rect>(1.0f, 1.0f);
    EXPECT_TRUE(r->onStage());
    EXPECT_TRUE(r->effectivelyVisible());
    // The rect's own flag and alpha are unchanged; a fully transparent ancestor is enough to hide
    // it.
    g->alpha = 0;
    EXPECT_FALSE(r->effectivelyVisible());
    g->removeSelf();
    EXPECT_FALSE(r->onStage());
    auto loose = std::make_shared<Group>();  // a parentless group is no stage
    loose->insert(r);
    EXPECT_FALSE(r->onStage());
    // The overlay counts as part of the stage just as the root does, and the rect gets there
    // through its parent group.
    stage.overlay().insert(loose);
    EXPECT_TRUE(r->onStage());
}

// ------------------------------------------------------------------ pictures

TEST(ImageVariant, ChosenByPixelsPerUnitWithFallback) {
    struct Case {
        float ppu;
        std::set<std::string> files;
        std::string expect;
    };
    const std::set<std::string> all{"i/b.png", "i/b@2x.png", "i/b@4x.png"};
    // The steps up are at 1.5 and 3 pixels per unit. When the fitting file is absent the choice
    // goes down, not up: at 2.0 with only the plain and "@4x" files the plain one is taken, and at
    // 1.0 with only "@2x" the result is empty.
    const Case cases[] = {
        {1.0f, all, "i/b.png"},
        {1.49f, all, "i/b.png"},
        {1.5f, all, "i/b@2x.png"},
        {2.99f, all, "i/b@2x.png"},
        {3.0f, all, "i/b@4x.png"},
        {4.0f, {"i/b.png", "i/b@2x.png"}, "i/b@2x.png"},
        {4.0f, {"i/b.png"}, "i/b.png"},
        {2.0f, {"i/b.png", "i/b@4x.png"}, "i/b.png"},
        {4.0f, {"i/b@4x.png"}, "i/b@4x.png"},
        {1.0f, {"i/b@2x.png"}, ""},
    };
    for (const Case& c : cases) {
        // Existence is asked through the callback, so the rule is tested without any files on
        // disk.
        const auto got = chooseImageVariant(
            "i/b.png", c.ppu, [&](const std::filesystem::path& p) { return c.files.count(p.string()) != 0; });
        EXPECT_EQ(got.string(), c.expect) << "ppu " << c.ppu;
    }
}

// The parameter selects how the canvas draws. The tests expect the same results from each way,
// within the tolerances they state.
class CanvasTest : public ::testing::TestWithParam<Drawing> {
protected:
    // Picture names in the tests are relative to this folder, and each test gets a fixture of its
    // own.
    CanvasTest() { paths.resources = dir.path(); }
    ScratchDir dir;
    Paths paths;
};

TEST_P(CanvasTest, DrawsTheVariantFileThatFitsTheScreen) {
    // Each variant has its own colour, so one pixel tells which file was drawn.
    writeSolidPng(dir / "images/b.png", 8, 8, kRed);
    writeSolidPng(dir / "images/b@2x.png", 16, 16, kGreen);
    writeSolidPng(dir / "images/b@4x.png", 32, 32, kBlue);
    writeSolidPng(dir / "images/only.png", 8, 8, kRed);
    writeSolidPng(dir / "images/two.png", 8, 8, kRed);
    writeSolidPng(dir / "images/two@2x.png", 16, 16, kGreen);
    struct Case {
        float ppu;
        const char* file;
        Rgba expect;
    };
    for (Case c :
         {Case{1, "images/b.png", kRed}, Case{2, "images/b.png", kGreen}, Case{4, "images/b.png", kBlue},
          Case{4, "images/two.png", kGreen}, Case{4, "images/only.png", kRed}}) {
        SoftCanvas sc(64, 64, paths, c.ppu, GetParam());
        // The size is in content units and does not depend on the pixels in the file. The picture
        // therefore covers pixel (5, 5) at each of the scales.
        Image img(c.file, 10, 10);
        img.anchorX = img.anchorY = 0;
        sc.draw(img, c.ppu);
        EXPECT_EQ(sc.at(5, 5), c.expect) << c.file << " at " << c.ppu;
        EXPECT_FALSE(sc.canvas().isMissing(c.file));
    }
}

TEST_P(CanvasTest, MissingOrCorruptPictureDrawsAPlaceholderAndLogsOnce) {
    {
        std::ofstream bad(dir / "broken.png", std::ios::binary);
        // The eight signature bytes are right, so the file looks like a PNG at first and fails
        // only when the rest is decoded.
        bad << "\x89PNG\r\n\x1a\n this is not really a picture";
    }
    for (const char* file : {"nowhere.png", "broken.png"}) {
        LogCapture logs;
        // A new canvas for each file, so that nothing remembered about the first one affects the
        // count of log lines.
        SoftCanvas sc(100, 100, paths, 1, GetParam());
        Image img(file, 80, 40);
        img.anchorX = img.anchorY = 0;
        img.x = 10, img.y = 30;
        sc.draw(img);
        // The second draw must find the failure remembered; otherwise a missing picture would log
        // a line on every frame.
        sc.draw(img);
        EXPECT_TRUE(sc.canvas().isMissing(file));
        ASSERT_EQ(logs.lines.size(), 1u) << file;
        EXPECT_NE(logs.lines[0].find(file), std::string::npos);
        // Magenta-ish box where the picture would be, nothing outside it.
        const Rgba c = sc.at(50, 35);
        EXPECT_GT(c.r, 150) << file;
        EXPECT_GT(c.b, 100) << file;
        EXPECT_LT(c.g, 120) << file;
        EXPECT_EQ(sc.at(5, 5), kBlack);
        EXPECT_EQ(sc.at(50, 75), kBlack);
    }
}

TEST_P(CanvasTest, RectanglesLandWhereTheirTransformSays) {
    SoftCanvas sc(100, 100, paths, 1, GetParam());
    Group g;
    g.x = 10, g.y = 20;
    auto r = g.add<Rect>(40.0f, 20.0f, Color{1, 0, 0});
    r->anchorX = r->anchorY = 0;
    r->y = 10;  // pixels x 10..50, y 30..50
    sc.draw(g);
    EXPECT_EQ(sc.count(kRed, 10, 30, 50, 50), 40 * 20);
    // The same count over the whole canvas as inside the box proves that no red pixel lies outside
    // it.
    EXPECT_EQ(sc.countAll(kRed), 40 * 20);

    // Twice the size at 2 pixels per unit, half transparent through the group.
    SoftCanvas big(200, 200, paths, 2, GetParam());
    g.alpha = 0.5f;
    big.draw(g, 2);
    // At 2 pixels per unit the rect covers x 20 to 100 and y 60 to 100. Half of 255 over black is
    // about 128, with some room for rounding.
    const Rgba half = big.at(50, 70);
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_EQ(half.g, 0);
    EXPECT_EQ(big.count(half, 20, 60, 100, 100, 3), 80 * 40);
}

TEST_P(CanvasTest, RotatedAndMirroredPicturesLandWhereTheTransformSays) {
    // 40 x 40 picture in quarters: red, green / blue, white.
    const Rgba kWhite{255, 255, 255, 255};
    const Rgba quarter[4] = {kRed, kGreen, kBlue, kWhite};
    // The index is row * 2 + column: pixel (25, 5) gives 1, green, and (5, 25) gives 2, blue.
    writePng(dir / "q.png", 40, 40, [&](int x, int y) { return quarter[(y >= 20) * 2 + (x >= 20)]; });
    const float pi = 3.14159265f;
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f, 30.0f, -135.0f})
        for (Point scale : {Point{1, 1}, Point{-1, 1}, Point{1, -1}, Point{-1.5f, 1.5f}}) {
            SoftCanvas sc(100, 100, paths, 1, GetParam());
            Image img("q.png", 40, 40);
            img.x = 50, img.y = 50, img.rotation = rotation, img.xScale = scale.x, img.yScale = scale.y;
            sc.draw(img);
            // Where the centre of each quarter should land: scaled, then turned
            // clockwise on screen (y points down), then moved to (50, 50).
            const float r = rotation * pi / 180;
            for (int q = 0; q < 4; ++q) {
                // The centre of a quarter is 10 units from the middle each way. Green (q = 1)
                // mirrored by (-1, 1) has offset (-10, -10); a turn of 90 degrees makes that (10,
                // -10), so it is looked for at about (60, 40).
                const float dx = (q % 2 ? 10.0f : -10.0f) * scale.x, dy = (q / 2 ? 10.0f : -10.0f) * scale.y;
                const float px = 50 + dx * std::cos(r) - dy * std::sin(r),
                            py = 50 + dx * std::sin(r) + dy * std::cos(r);
                EXPECT_EQ(sc.at(static_cast<int>(px), static_cast<int>(py)), quarter[q])
                    << "quarter " << q << " rotation " << rotation << " scale " << scale.x << "," << scale.y;
            }
            // Even at scale 1.5 the corners reach only 42.4 from the middle, while this pixel is
            // about 69 away.
            EXPECT_EQ(sc.at(1, 1), kBlack);
            const int area =
                sc.countAll(kRed) + sc.countAll(kGreen) + sc.countAll(kBlue) + sc.countAll(kWhite);
            // The tolerance is for pixels along slanted edges and seams, where mixed colours match
            // none of the four.
            EXPECT_NEAR(area, 1600 * std::fabs(scale.x * scale.y), 120) << rotation;
        }
}

TEST_P(CanvasTest, ClipLimitsDrawingAndNestedClipsIntersect) {
    SoftCanvas sc(100, 100, paths, 1, GetParam());
    Group list;
    list.x = 10, list.y = 10;
    // The clip is in the group's own coordinates, so the group's position moves it to pixels x 10
    // to 60, y 10 to 40.
    list.clip = Bounds{0, 0, 50, 30, false};
    auto r = list.add<Rect>(100.0f, 100.0f, Color{1, 0, 0});
    r->anchorX = r->anchorY = 0;
    // A nested clipped group lying wholly outside its parent's clip.
    auto inner = list.add<Group>();
    // On screen this clip covers y 50 to 80, below the parent's end at 40. The intersection is
    // empty, which must mean drawing nothing, not drawing unclipped or with the inner clip alone.
    inner->x = 0, inner->y = 40;
    inner->clip = Bounds{0, 0, 50, 30, false};
    auto g = inner->add<Rect>(50.0f, 30.0f, Color{0, 1, 0});
    g->anchorX = g->anchorY = 0;
    sc.draw(list);
    EXPECT_EQ(sc.countAll(kRed), 50 * 30);
    EXPECT_EQ(sc.count(kRed, 10, 10, 60, 40), 50 * 30);
    EXPECT_EQ(sc.countAll(kGreen), 0);
    // After the group, drawing is no longer clipped.
    Rect after(100, 100, Color{0, 0, 1});
    after.anchorX = after.anchorY = 0;
    sc.draw(after);
    EXPECT_EQ(sc.countAll(kBlue), 100 * 100);
}

TEST_P(CanvasTest, PicturesAreDecodedOnce) {
    writeSolidPng(dir / "p.png", 4, 4, kRed);
    SoftCanvas sc(20, 20, paths, 1, GetParam());
    // Two nodes of different sizes share one file, so the cached texture must not depend on the
    // drawn size.
    Image a("p.png", 10, 10), b("p.png", 5, 5);
    sc.draw(a);
    const auto n = sc.canvas().cachedTextures();
    sc.draw(a);
    sc.draw(b);
    EXPECT_EQ(sc.canvas().cachedTextures(), n);
}

TEST_P(CanvasTest, TextsAreDrawnInTheirColourUploadedOnceAndDroppedWhenUnused) {
    SoftCanvas sc(200, 100, paths, 1, GetParam());
    // This engine fills a solid box in place of glyphs, so the covered pixels can be counted
    // exactly.
    auto engine = std::make_shared<BoxTextEngine>();
    Text a(engine, {.text = "Hello", .size = 20}, Color{1, 0, 0});  // 50 x 24
    a.anchorX = a.anchorY = 0;
    a.x = 10, a.y = 10;
    sc.draw(a);
    EXPECT_EQ(sc.count(kRed, 10, 10, 60, 34), 50 * 24);
    EXPECT_EQ(sc.countAll(kRed), 50 * 24);
    EXPECT_EQ(sc.canvas().cachedTextures(), 1u);
    for (int i = 0; i < 10; ++i) {
        sc.draw(a);
        sc.canvas().endFrame();
    }
    EXPECT_EQ(sc.canvas().cachedTextures(), 1u);  // same text: uploaded once
    a.setText("Bye");
    // The old text's texture is no longer drawn, and endFrame is what lets the canvas notice. 300
    // frames must be enough for it to be dropped, while the new one, drawn in each frame, stays.
    for (int i = 0; i < 300; ++i) {
        sc.draw(a);
        sc.canvas().endFrame();
    }
    EXPECT_EQ(sc.canvas().cachedTextures(), 1u);  // "Hello" went after a while unused
    Text empty(engine, {.text = ""});
    sc.draw(empty);  // nothing to draw, nothing cached
    EXPECT_EQ(sc.canvas().cachedTextures(), 1u);
}

// Fonts that arrive after start may draw what missing-glyph boxes stood for:
// forgetting the drawn texts makes the next frame rasterise each again.
TEST_P(CanvasTest, ForgottenTextsAreRasterisedAgain) {
    SoftCanvas sc(200, 100, paths, 1, GetParam());
    // Counts the calls and leaves the work to the base class, so what appears on the canvas stays
    // the same.
    struct Counting : BoxTextEngine {
        int rasterized = 0;
        SurfacePtr rasterize(const TextStyle& s) override {
            ++rasterized;
            return BoxTextEngine::rasterize(s);
        }
    };
    auto engine = std::make_shared<Counting>();
    Text a(engine, {.text = "Hello", .size = 20}, Color{1, 0, 0});  // 50 x 24
    a.anchorX = a.anchorY = 0;
    a.x = 10, a.y = 10;
    sc.draw(a);
    sc.draw(a);
    EXPECT_EQ(engine->rasterized, 1);
    sc.canvas().forgetTexts();
    EXPECT_EQ(sc.canvas().cachedTextures(), 0u);
    sc.draw(a);
    EXPECT_EQ(engine->rasterized, 2);
    EXPECT_EQ(sc.count(kRed, 0, 0, 200, 100), 50 * 24);
}

// ------------------------------------------------------------------- runtime

class RuntimeDrawTest : public ::testing::TestWithParam<Drawing> {
protected:
    // All the folders lie in the test's scratch folder, so tests do not share saved files, and the
    // fixed seed keeps runs alike.
    static RuntimeOptions options(const ScratchDir& d, int pw, int ph, Scaling s = Scaling::Letterbox) {
        RuntimeOptions o;
        o.launch.pixelWidth = pw, o.launch.pixelHeight = ph, o.launch.scaling = s;
        o.paths.resources = d.path();
        o.paths.documents = d / "documents";
        o.paths.temporary = d / "tmp";
        o.virtualTime = true;
        o.seed = 1;
        return o;
    }
    ScratchDir dir;
};

TEST_P(RuntimeDrawTest, SavingAGroupRendersItAloneIntoAPngOfItsBounds) {
    Runtime rt(options(dir, 640, 960));
    SoftCanvas sc(640, 960, rt.paths, 2, GetParam());
    auto holder = rt.display.newGroup();
    holder->x = 100, holder->y = 100;  // the saved group's place on screen does not matter
    auto cert = rt.display.newGroup(holder.get());
    // Red spans x 10 to 50 and green 60 to 70, both y 10 to 30. The bounds are therefore 60 x 20
    // units, and the PNG starts at (10, 10) of the group, not at its origin.
    auto red = rt.display.newRect(cert.get(), 10, 10, 40, 20, Color{1, 0, 0});
    red->anchorX = red->anchorY = 0;
    auto green = rt.display.newRect(cert.get(), 60, 10, 10, 20, Color{0, 1, 0});
    green->anchorX = green->anchorY = 0;
    // Something else on the stage, overlapping: must not appear.
    rt.display.newRect(nullptr, 160, 120, 200, 200, Color{0, 0, 1});

    const auto file = dir / "cert.png";
    ASSERT_TRUE(saveNodePng(sc.canvas(), *cert, file));
    SDL_Surface* s = IMG_Load(file.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 120);  // 60 units at 2 pixels per unit
    EXPECT_EQ(s->h, 40);
    // Red fills pixels x 0 to 80, the gap 80 to 100 and green 100 to 120.
    EXPECT_EQ(pixelOf(s, 1, 1), kRed);
    EXPECT_EQ(pixelOf(s, 78, 38), kRed);
    EXPECT_EQ(pixelOf(s, 90, 20).a, 0);  // the gap is transparent
    EXPECT_EQ(pixelOf(s, 110, 20), kGreen);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) ASSERT_NE(pixelOf(s, x, y), kBlue) << x << "," << y;
    SDL_FreeSurface(s);

    LogCapture logs;
    // Saving does not create missing folders; it returns false and logs the path.
    EXPECT_FALSE(saveNodePng(sc.canvas(), *cert, dir / "no/such/folder/x.png"));
    EXPECT_TRUE(logs.contains("no/such/folder"));
    // A group without children has no area to make a picture of, so saving reports failure.
    Group empty;
    EXPECT_FALSE(saveNodePng(sc.canvas(), empty, dir / "empty.png"));
}

TEST_P(RuntimeDrawTest, LetterboxCentresTheContentAndKeepsTheBarsBlack) {
    Runtime rt(options(dir, 640, 1136));  // 320 x 480 content at 2x: 88 pixel bars
    SoftCanvas sc(640, 1136, rt.paths, pixelsPerUnit(rt.launch(), 640, 1136), GetParam());
    EXPECT_FLOAT_EQ(sc.canvas().pixelsPerUnit(), 2);
    // Without the bars this would paint the whole canvas red. The rows checked below lie on both
    // sides of each edge: the content takes rows 88 to 88 + 960 - 1 = 1047.
    rt.display.newRect(nullptr, 160, 240, 2000, 2000, Color{1, 0, 0});  // far beyond the content
    drawStage(rt.stage, rt.launch(), sc.canvas(), 640, 1136);
    EXPECT_EQ(sc.at(320, 87), kBlack);
    EXPECT_EQ(sc.at(320, 88), kRed);
    EXPECT_EQ(sc.at(320, 1047), kRed);
    EXPECT_EQ(sc.at(320, 1048), kBlack);

    // Touches in pixels come back in content units.
    Point got{-1, -1};
    auto r = rt.display.newRect(nullptr, 160, 240, 320, 480);
    // The comma expression stores the point and then returns true as the handler's result. The
    // start value (-1, -1) makes a touch that never arrives fail the checks.
    r->onTouch([&](const TouchEvent& e) { return got = {e.x, e.y}, true; });
    // The bar is subtracted before dividing by the scale: (320 / 2, (88 - 88) / 2) = (160, 0), the
    // top edge of the content.
    rt.touchAtPixel(TouchPhase::Began, 320, 88, 0, 640, 1136, 0);
    EXPECT_NEAR(got.x, 160, 1e-3);
    EXPECT_NEAR(got.y, 0, 1e-3);
}

TEST(RuntimeScaling, ContentToPixelsAndPixelsPerUnit) {
    LaunchConfig c;
    c.contentWidth = 320, c.contentHeight = 480;
    // One scale for both axes, the smaller, keeps all the content visible. It is 320 * 2.133 =
    // 682.7 pixels wide, which leaves 42.7 on each side.
    const Affine lb = contentToPixels(c, 768, 1024);  // 2.4 x 2.133: 2.133, bars left and right
    const Point p = lb.apply({0, 0}), q = lb.apply({320, 480});
    EXPECT_NEAR(p.x, (768 - 320 * 1024.0f / 480) / 2, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    EXPECT_NEAR(q.y, 1024, 1e-3);
    EXPECT_NEAR(pixelsPerUnit(c, 768, 1024), 1024.0f / 480, 1e-5);
    // Stretching scales each axis by itself, so the far corner meets the corner of the screen. The
    // two scales differ, and pixelsPerUnit reports the larger, 2.4.
    c.scaling = Scaling::Stretch;
    const Point s = contentToPixels(c, 768, 1024).apply({320, 480});
    EXPECT_NEAR(s.x, 768, 1e-3);
    EXPECT_NEAR(s.y, 1024, 1e-3);
    EXPECT_NEAR(pixelsPerUnit(c, 768, 1024), 2.4f, 1e-5);
}

// Runs each test of the suite once for every listed way of drawing. A new Drawing value is covered
// only once it is added here and in the list below.
INSTANTIATE_TEST_SUITE_P(Drawing, CanvasTest, ::testing::Values(Drawing::SdlRenderer, Drawing::Raster),
                         drawingName);
INSTANTIATE_TEST_SUITE_P(Drawing, RuntimeDrawTest, ::testing::Values(Drawing::SdlRenderer, Drawing::Raster),
                         drawingName);

}  // namespace
}  // namespace oxyra
