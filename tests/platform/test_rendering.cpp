/*
 * Draws small scenes on a headless 1080 by 1920 canvas and reads single pixels back to check how
 * cameras, sprites, labels, particles and trails look. The main fixture writes tiny art to a
 * folder, starts the graphics on it, joins a render system to the engine and sets up a tagged
 * camera. A test then builds objects, runs frames and looks up world points through that camera,
 * so what it reads depends on where the camera stands at that moment. A changed setting shows in
 * the picture once another frame has run. A second fixture leaves the graphics out and checks that
 * the components still simulate without drawing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/ParticleEffect.h"
#include "platform/RenderSystem.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Trail.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const Color Red{1, 0, 0, 1};
const Color Blue{0, 0, 1, 1};
const Color Black = Color::Black();
const Color White = Color::White();

// Compares red, green and blue and leaves alpha out, so an expected colour's alpha has no effect
// on the result. The default tolerance of 0.03 is between 7 and 8 steps of an 8-bit channel,
// enough for rounding and blending differences.
testing::AssertionResult Near(Color actual, Color expected, float tolerance = 0.03f) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return testing::AssertionSuccess();
    }
    // Both colours go into the message, because EXPECT_TRUE by itself would report no more than
    // that the check was false.
    return testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected (" << expected.r
           << ", " << expected.g << ", " << expected.b << ")";
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A world on a headless canvas: camera at (0, 0) showing 10 units up and down (96 canvas units per
// world unit) over a black background, and a folder of tiny art.
class RenderingTest : public testing_support::TestWorld {
protected:
    // The order matters: the art has to be on disk before the graphics are started on its folder,
    // and the graphics run before the render system joins the engine. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        // One folder per process: CTest runs tests side by side.
        artDir = fs::path(testing::TempDir()) / ("rendering_art_" + std::to_string(::getpid()));
        fs::create_directories(artDir);
        WriteFile(artDir / "white.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                        R"(<rect width="100" height="100" fill="#ffffff"/></svg>)");
        // Red top-left quadrant on white: shows both flips.
        WriteFile(
            artDir / "corner.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
            R"(<rect width="100" height="100" fill="#ffffff"/><rect width="50" height="50" fill="#ff0000"/></svg>)");
        WriteFile(artDir / "tall.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="100">)"
                                       R"(<rect width="50" height="100" fill="#00ff00"/></svg>)");

        GraphicsConfig config;
        config.headless = true;
        config.artDir = artDir.string();
        ASSERT_TRUE(graphics.Init(config));
        ASSERT_EQ(Graphics::Current(), &graphics);
        engine.AddSystem(&render);

        GameObject* cam = Make("Main Camera");
        // Tagged before the camera component is added, so it counts as the main camera from the
        // start. The main camera test covers the other order.
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 10;
        camera->backgroundColor = Black;
    }
    // The GPU's way of drawing (rasters on atlas pages), done in software.
    bool DrawOnAtlasPages() {
        // The canvas from SetUp has to be shut down before Init runs again on the same object. The
        // render system stays in the engine, and the art folder is the same one. Call this before
        // the first frame, since raster counts are compared later.
        graphics.Shutdown();
        GraphicsConfig config;
        config.headless = true;
        config.gpuDrawingInSoftware = true;
        config.artDir = artDir.string();
        return graphics.Init(config);
    }
    void TearDown() override {
        // The render system is a member of this fixture and is destroyed before the base class is,
        // so it leaves the engine here while both still exist.
        engine.RemoveSystem(&render);
        graphics.Shutdown();
        // With an error code, remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(artDir, ignored);
    }

    // Clears the canvas to mid grey, then steps the engine once, which simulates and draws. The
    // grey differs from the camera's black, so a pixel tells whether a camera painted its
    // background. Sixty frames make one second of simulated time.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            graphics.BeginFrame(Color{0.5f, 0.5f, 0.5f, 1});
            Step();
        }
    }
    // Goes through the camera as it stands now, so moving the camera after a frame and before
    // reading looks at a different pixel. With the SetUp camera (-4, -8) becomes pixel (540 - 384,
    // 960 - 768) = (156, 192). Rounding down picks the pixel that contains the point, also for
    // negative coordinates, where a plain cast would round towards zero.
    Color PixelAt(float x, float y) {
        Vector3 s = camera->WorldToScreenPoint({x, y, 0});
        return graphics.ReadPixel(int(std::floor(s.x)), int(std::floor(s.y)));
    }
    // The sprite is centred on the given point, so the default size reaches one unit each way.
    // With no art named it draws as a plain rectangle in its colour, which is why many tests need
    // no file.
    SpriteRenderer* AddSprite(const std::string& name, Vector2 at, Color color = White, std::string art = {},
                              Vector2 size = {2, 2}) {
        GameObject* o = Make(name);
        o->transform()->SetPosition({at, 0});
        auto* s = o->AddComponent<SpriteRenderer>();
        s->color = color;
        s->size = size;
        s->SetSprite(art);
        return s;
    }

    fs::path artDir;
    Graphics graphics;
    RenderSystem render;
    Camera* camera = nullptr;
};

// ---- camera ----

TEST_F(RenderingTest, CameraMapsTheViewOntoTheCanvas) {
    // The canvas is 1920 high and the view shows 2 * 10 units, so 1920 / 20 = 96.
    EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 96);
    // The mapping is x = 540 + 96 * world x and y = 960 + 96 * world y, with y growing upwards.
    // The left edge is at -540 / 96 = -5.625.
    struct Case {
        Vector3 world;
        Vector3 screen;
    } cases[] = {
        {{0, 10, 3}, {540, 1920, 3}},  // top centre; z passes through
        {{0, 0, 0}, {540, 960, 0}},
        {{-5.625f, -10, 0}, {0, 0, 0}},  // bottom-left corner
        {{5.625f, 10, 0}, {1080, 1920, 0}},
    };
    for (const Case& c : cases) {
        Vector3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_FLOAT_EQ(s.x, c.screen.x);
        EXPECT_FLOAT_EQ(s.y, c.screen.y);
        EXPECT_FLOAT_EQ(s.z, c.screen.z);
    }
    EXPECT_EQ(camera->ViewMin(), Vector2(-5.625f, -10));
    EXPECT_EQ(camera->ViewMax(), Vector2(5.625f, 10));
}

TEST_F(RenderingTest, WorldScreenRoundTripIsExactToFloatPrecision) {
    // An off-centre camera and a size that does not divide evenly, so a dropped offset or a
    // rounded scale would show.
    camera->transform()->SetPosition({3.25f, -7.5f, -10});
    camera->orthographicSize = 6.3f;
    for (Vector3 w : {Vector3{0, 0, 0}, Vector3{3.7f, -12.25f, 0}, Vector3{-123.456f, 98.76f, 0},
                      Vector3{0.001f, -0.002f, 0}, Vector3{1e4f, -1e4f, 0}}) {
        Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(w));
        // The allowed error grows with the coordinate, as float spacing does, with a small fixed
        // part for points near zero. For (1e4, -1e4) it is about 0.01, for (3.7, -12.25) about
        // 0.00002.
        float tolerance = 1e-6f * std::max(1.f, std::max(std::abs(w.x), std::abs(w.y))) + 1e-5f;
        EXPECT_NEAR(back.x, w.x, tolerance);
        EXPECT_NEAR(back.y, w.y, tolerance);
        // The camera stands at z = -10, so this also shows that its own depth is not mixed into
        // the result.
        EXPECT_EQ(back.z, 0);
    }
    // The other direction, starting from a canvas point between pixels.
    Vector3 screen{123.5f, 1700.25f, 42};
    Vector3 again = camera->WorldToScreenPoint(camera->ScreenToWorldPoint(screen));
    EXPECT_NEAR(again.x, screen.x, 1e-3f);
    EXPECT_NEAR(again.y, screen.y, 1e-3f);
    // The camera's own position is the canvas centre.
    Vector3 centre = camera->WorldToScreenPoint({3.25f, -7.5f, 0});
    EXPECT_FLOAT_EQ(centre.x, 540);
    EXPECT_FLOAT_EQ(centre.y, 960);
}

TEST_F(RenderingTest, MainCameraPrefersTheTagThenTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), camera);
    GameObject* other = Make("Other");
    auto* second = other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera) << "tagged beats enabled first";

    // Deactivating the object takes its camera out of the choice although the camera component
    // itself stays enabled, so the untagged one takes over.
    camera->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    // Tagged after AddComponent, as builders do: counted once the camera starts.
    GameObject* third = Make("Third");
    auto* late = third->AddComponent<Camera>();
    third->tag = "MainCamera";
    Step();
    EXPECT_EQ(Camera::main(), late);

    // Now the two later cameras are disabled and the first one's object is inactive. A tag alone
    // does not make a camera eligible, so the answer is null and callers have to expect that.
    late->SetEnabled(false);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Found again at once, with no step in between.
    camera->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), camera);
}

TEST_F(RenderingTest, BackgroundIsTheCameraColourAndNothingDrawsWithoutACamera) {
    camera->backgroundColor = Color{0.2f, 0.4f, 0.6f, 1};
    AddSprite("s", {0, 0}, Red);
    Frame();
    EXPECT_TRUE(Near(PixelAt(-4, -8), camera->backgroundColor));
    EXPECT_TRUE(Near(PixelAt(0, 0), Red));

    camera->SetEnabled(false);
    Frame();
    // Read by canvas position, at the centre where the red sprite was a frame ago, so this also
    // shows that nothing of the previous picture is left.
    EXPECT_TRUE(Near(graphics.ReadPixel(540, 960), {0.5f, 0.5f, 0.5f, 1})) << "only the frame's clear colour";
    EXPECT_EQ(render.DrawnLastFrame(), 0);
}

TEST_F(RenderingTest, OpaqueArtOverTheWholeCanvasStandsInForTheBackground) {
    camera->backgroundColor = Color{0.2f, 0.4f, 0.6f, 1};
    // The view is 11.25 by 20 units, so 12 by 21 covers it with a margin on all sides.
    SpriteRenderer* field = AddSprite("field", {0, 0}, White, "white", {12, 21});
    Frame(3);  // a size asked for twice gets its own raster: the copy that skips the clear
    EXPECT_TRUE(Near(PixelAt(-4, -8), White));
    EXPECT_TRUE(Near(graphics.ReadPixel(0, 0), White));

    // Smaller, it no longer covers: the background shows around it, nothing of an earlier frame.
    field->size = {2, 2};
    Frame(3);
    EXPECT_TRUE(Near(PixelAt(-4, -8), camera->backgroundColor));
    // Puts the sprite over the sample point for one frame and takes it away again. If the
    // background were still skipped, the white would remain there in the next frame.
    field->transform()->SetPosition({-4, -8, 0});
    Frame();
    EXPECT_TRUE(Near(PixelAt(-4, -8), White));
    field->transform()->SetPosition({0, 0, 0});
    Frame();
    EXPECT_TRUE(Near(PixelAt(-4, -8), camera->backgroundColor));
    EXPECT_TRUE(Near(PixelAt(0, 0), White));
}

// ---- sprites ----

TEST_F(RenderingTest, SortingOrderThenHigherUpFirstThenRegistration) {
    // Overlap of two 2x2 rectangles, one a quarter unit above the other.
    SpriteRenderer* high = AddSprite("high", {0, 0.5f}, Red);
    // The red sprite spans y from -0.5 to 1.5 and the blue one from -0.75 to 1.25, so the sample
    // point at y = 0.5 lies in both and shows whichever was drawn last.
    SpriteRenderer* low = AddSprite("low", {0, 0.25f}, Blue);
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0.5f), Blue)) << "the lower one is nearer, drawn last";

    // The order is compared before the height. By height alone red would still be drawn first and
    // end up underneath.
    high->sortingOrder = 1;
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0.5f), Red)) << "a higher sorting order wins over position";

    high->sortingOrder = 0;
    // Both orders are 0 again, so the layer alone puts blue under red, against what their heights
    // would give.
    low->sortingLayer = -1;
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0.5f), Red)) << "a lower sorting layer goes below everything";

    // With layer, order and height all equal, the order of registration is the last thing left to
    // decide.
    low->sortingLayer = 0;
    low->transform()->SetPosition({0, 0.5f, 0});
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0.5f), Blue)) << "same place: the later one on top";
    // Disabling takes the renderer off the system's list and enabling adds it at the end, so
    // toggling a sprite can change what it covers among equals.
    high->SetEnabled(false);
    high->SetEnabled(true);
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0.5f), Red)) << "re-enabled counts as registered last";
}

TEST_F(RenderingTest, NegativeScaleAndFlagsMirror) {
    // The red corner starts at (-1, 1), top left. A negative scale or a flip on an axis changes
    // that axis's sign: scale (-1, 1) gives (1, 1), and adding flipX turns it back to (-1, 1).
    struct Case {
        Vector2 scale;
        bool flipX, flipY;
        Vector2 redQuadrant;  // signs of the quadrant where the red corner lands
    } cases[] = {
        {{1, 1}, false, false, {-1, 1}},   {{-1, 1}, false, false, {1, 1}}, {{1, -1}, false, false, {-1, -1}},
        {{-1, -1}, false, false, {1, -1}}, {{1, 1}, true, false, {1, 1}},   {{1, 1}, false, true, {-1, -1}},
        {{-1, 1}, true, false, {-1, 1}},  // the two mirrors cancel
    };
    SpriteRenderer* s = AddSprite("corner", {0, 0}, White, "corner");
    for (const Case& c : cases) {
        s->transform()->localScale = {c.scale, 1};
        s->flipX = c.flipX;
        s->flipY = c.flipY;
        Frame();
        // The sprite is 2 by 2, so half a unit along both axes is the middle of a quadrant, well
        // away from the edges between the colours. Checking all four also catches red that spills
        // into a second one.
        for (float qx : {-1.f, 1.f}) {
            for (float qy : {-1.f, 1.f}) {
                bool red = qx == c.redQuadrant.x && qy == c.redQuadrant.y;
                EXPECT_TRUE(Near(PixelAt(qx * 0.5f, qy * 0.5f), red ? Red : White))
                    << "scale " << c.scale.x << "," << c.scale.y << " flip " << c.flipX << c.flipY
                    << " at quadrant " << qx << "," << qy;
            }
        }
    }
}

TEST_F(RenderingTest, ColourAnimatorTintAndHitFlashChangeThePixel) {
    // The art is white, so the pixel shows the sprite's colour unchanged. Mid grey leaves room for
    // the flash to brighten it.
    SpriteRenderer* s = AddSprite("s", {0, 0}, Color{0.4f, 0.4f, 0.4f, 1}, "white");
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0), {0.4f, 0.4f, 0.4f, 1}));

    s->color = Red;
    // Red (1, 0, 0) times (0.5, 1, 1) is (0.5, 0, 0). The tint is kept apart from the colour, so
    // it has to be set back to white below before the colour shows unchanged again.
    s->SetAnimatorTint({0.5f, 1, 1, 1});
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0), {0.5f, 0, 0, 1})) << "the animator's tint multiplies the colour";

    s->color = Color{0.4f, 0.4f, 0.4f, 1};
    s->SetAnimatorTint(White);
    s->SetMaterialKeyword("HITEFFECT_ON", true);
    EXPECT_TRUE(s->IsKeywordEnabled("HITEFFECT_ON"));
    Frame();
    Color flash = PixelAt(0, 0);
    EXPECT_GT(flash.r, 0.9f);
    // Green and blue are compared with the measured red, which accepts any brightness above 0.9 as
    // long as the three channels agree.
    EXPECT_TRUE(Near(flash, {flash.r, flash.r, flash.r, 1})) << "a white flash, not a hue shift";

    s->SetMaterialKeyword("HITEFFECT_ON", false);
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0), {0.4f, 0.4f, 0.4f, 1}));

    // Keywords are tracked by name: switching one on or off leaves the state of the others alone.
    s->SetMaterialKeyword("OUTLINE", true);
    EXPECT_TRUE(s->IsKeywordEnabled("OUTLINE"));
    EXPECT_FALSE(s->IsKeywordEnabled("HITEFFECT_ON"));
    s->SetMaterialKeyword("OUTLINE", false);
    EXPECT_FALSE(s->IsKeywordEnabled("OUTLINE"));
}

TEST_F(RenderingTest, BoundsFollowSizeScaleAndRotation) {
    // Extents are half sizes of the upright box around the turned sprite. Size (2, 1) at scale (2,
    // 1) is 4 by 1, and a quarter turn makes it 1 by 4, so (0.5, 2). At 45 degrees a 2 by 2 square
    // reaches cos 45 + sin 45 = 1.414 each way. A zero in the size is filled in from the art's
    // aspect: the tall art is 50 by 100, so (0, 3) becomes 1.5 by 3 and (2, 0) becomes 2 by 4.
    struct Case {
        std::string art;
        Vector2 size;
        Vector3 scale;
        float degrees;
        Vector2 extents;
    } cases[] = {
        {"white", {2, 1}, {1, 1, 1}, 0, {1, 0.5f}},
        {"white", {2, 1}, {2, 1, 1}, 90, {0.5f, 2}},
        {"white", {2, 1}, {-2, 1, 1}, 0, {2, 0.5f}},  // mirrored is no smaller
        {"white", {2, 2}, {1, 1, 1}, 45, {std::sqrt(2.f), std::sqrt(2.f)}},
        {"tall", {0, 0}, {1, 1, 1}, 0, {0.25f, 0.5f}},  // one unit high, the art's aspect
        {"tall", {0, 3}, {1, 1, 1}, 0, {0.75f, 1.5f}},
        {"tall", {2, 0}, {1, 1, 1}, 0, {1, 2}},
        {"", {0, 0}, {1, 1, 1}, 0, {0.5f, 0.5f}},  // no art: a unit square
    };
    for (const Case& c : cases) {
        SpriteRenderer* s = AddSprite("b", {1, 2}, White, c.art, c.size);
        s->transform()->localScale = c.scale;
        s->transform()->SetEulerAngles({0, 0, c.degrees});
        Bounds b = s->Bounds();
        EXPECT_NEAR(b.center.x, 1, 1e-5f);
        EXPECT_NEAR(b.center.y, 2, 1e-5f);
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f) << c.art << " at " << c.degrees;
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f) << c.art << " at " << c.degrees;
    }

    // A parent's scale counts.
    GameObject* parent = Make("parent");
    parent->transform()->localScale = {3, 3, 1};
    SpriteRenderer* child = AddSprite("child", {0, 0}, White, "white", {1, 1});
    // False keeps the child's local scale of 1, so its world scale becomes 3 and half of that is
    // 1.5. Had the world scale been kept instead, the extent would stay 0.5.
    child->transform()->SetParent(parent->transform(), false);
    EXPECT_NEAR(child->Bounds().extents.x, 1.5f, 1e-5f);
}

TEST_F(RenderingTest, SpritesOffTheViewAreSkipped) {
    // The view ends at x = 5.625 and y = 10. The sprite at 6.3 begins at 5.3 and is drawn; those
    // at x = 7 and y = 12 begin at 6 and 11 and are skipped. The one at 6.7 would begin at 5.7,
    // outside, but turned by 45 degrees its corner reaches 6.7 - 1.414 = 5.286, so the test for
    // visibility has to use the turned bounds.
    AddSprite("in", {0, 0}, Red);
    AddSprite("edge", {6.3f, 0}, Red);  // half a unit of it shows at the right edge
    AddSprite("right", {7, 0}, Red);
    AddSprite("above", {0, 12}, Red);
    AddSprite("turned", {6.7f, 0}, Red)->transform()->SetEulerAngles({0, 0, 45});  // a corner reaches in
    Frame();
    EXPECT_EQ(render.DrawnLastFrame(), 3);
    EXPECT_EQ(render.SkippedLastFrame(), 2);
    // The last pixel column of the canvas, where just the edge sprite and the turned corner can
    // put red.
    EXPECT_TRUE(Near(graphics.ReadPixel(1079, 960), Red));
}

TEST_F(RenderingTest, DisabledOrInactiveRendererDrawsNothing) {
    SpriteRenderer* s = AddSprite("s", {0, 0}, Red);
    s->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0), Black));
    // A disabled renderer is taken off the list, not merely passed over while drawing.
    EXPECT_EQ(render.RegisteredCount(), 0);

    s->SetEnabled(true);
    s->gameObject()->SetActive(false);
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0), Black));

    s->gameObject()->SetActive(true);
    Frame();
    EXPECT_TRUE(Near(PixelAt(0, 0), Red));

    Destroy(s->gameObject());
    Frame(2);
    EXPECT_TRUE(Near(PixelAt(0, 0), Black));
    EXPECT_EQ(render.RegisteredCount(), 0);
}

// On atlas pages a scene's first frame makes what it can show, shown or not: a hidden panel, a
// sprite waiting out of view, a label switched off, so none of them rasterises when it appears.
TEST_F(RenderingTest, OnAtlasPagesTheFirstFrameWarmsWhatTheScenesHoldShownOrNot) {
    ASSERT_TRUE(DrawOnAtlasPages());
    UISystem ui;
    // The panel below hangs on a canvas, so the interface system has to be in the engine before
    // the frame that warms.
    engine.AddSystem(&ui);
    SpriteRenderer* hidden = AddSprite("hidden", {0, 0}, White, "corner");
    hidden->gameObject()->SetActive(false);
    AddSprite("waiting", {0, 40}, White, "tall", {3, 6});
    GameObject* label = Make("label");
    auto* text = label->AddComponent<TextLabel>();
    text->text = "Wave 3";
    text->fontSize = 1;
    label->SetActive(false);
    GameObject* canvas = Make("canvas");
    canvas->AddComponent<Canvas>();
    GameObject* panel = Make("panel", canvas->transform());
    panel->AddComponent<RectTransform>()->SetSize({400, 300});
    panel->AddComponent<Image>()->sprite = "white";
    panel->SetActive(false);

    // A request for the next frame, so it has to come after the scene is built and right before
    // that frame.
    engine.WarmNextFrame();
    Frame();
    // Taken after the warming frame. From here on any new raster would raise the count and fail
    // the comparison below.
    const int warmed = graphics.RastersMade();
    hidden->gameObject()->SetActive(true);
    label->SetActive(true);
    panel->SetActive(true);
    text->text = "Wave 4";
    for (GameObject* o : {hidden->gameObject(), label}) o->transform()->SetPosition({0, -40, 0});
    // The view now runs from y = 30 to y = 50 and brings in the sprite that has been waiting at y
    // = 40.
    camera->transform()->SetPosition({0, 40, -10});
    Frame(3);
    EXPECT_EQ(graphics.RastersMade(), warmed) << "all of it was made in the first frame";
    // Guards the comparison above: if no rasters were made or counted at all, the two numbers
    // would be equal as well.
    EXPECT_GT(warmed, 3);
    // The system is local to this test, so it has to leave the engine before the body ends and
    // destroys it.
    engine.RemoveSystem(&ui);
}

namespace {
// Shows its other art only later (as a unit's level or an offer's card does).
class LaterArt : public Component {
    PLATFORM_COMPONENT(LaterArt)
public:
    // Not owned, and used by WarmLook without a null check, so it has to be set before the warm-up
    // runs.
    SpriteRenderer* art = nullptr;
    std::vector<std::string> looks;
    int asked = 0;
    // Looks are numbered from 1 and the result tells whether that look exists. Number 0 is the
    // request to put the normal look back, and its false carries no further meaning. With two
    // looks the calls are 1 and 2 (true), 3 (false, past the end) and 0, which makes asked 4.
    bool WarmLook(int n) override {
        ++asked;
        if (n == 0) {
            art->SetSprite("corner");
            return false;
        }
        // Checked before the vector is touched, since look n is stored at index n - 1.
        if (n > static_cast<int>(looks.size())) return false;
        art->SetSprite(looks[static_cast<std::size_t>(n - 1)]);
        return true;
    }
};
}  // namespace

// The warm-up draws each look a component has, so art it shows only later is made under the fade,
// and it puts back the look it found.
TEST_F(RenderingTest, OnAtlasPagesTheWarmUpDrawsEachLaterLook) {
    ASSERT_TRUE(DrawOnAtlasPages());
    SpriteRenderer* s = AddSprite("unit", {0, 0}, White, "corner");
    auto* later = s->gameObject()->AddComponent<LaterArt>();
    // Both have to be filled in before the warming frame, which is when WarmLook is called.
    later->art = s;
    later->looks = {"tall", "white"};

    engine.WarmNextFrame();
    Frame();
    // Checked before the art is changed below, where it would no longer say anything about the
    // warm-up.
    EXPECT_EQ(s->sprite, "corner");
    EXPECT_EQ(later->asked, 4) << "looks 1 and 2, the end of them, then 0";
    const int warmed = graphics.RastersMade();
    for (const char* art : {"tall", "white"}) {
        s->SetSprite(art);
        // More than one frame per look, because a size that is asked for again gets its own
        // raster, and that one has to have been made in the warm-up too.
        Frame(3);
    }
    EXPECT_EQ(graphics.RastersMade(), warmed);
}

TEST_F(RenderingTest, MissingArtIsOneErrorAndAPlaceholder) {
    AddSprite("s", {0, 0}, Red, "no_such_art");
    Frame(3);
    // Three frames asked for the missing file and still one error is logged, so a bad name does
    // not flood the log.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    Color c = PixelAt(0, 0);
    // The sprite's colour is red, and red times magenta would lose the blue. Full blue here means
    // the placeholder is drawn without the tint.
    EXPECT_TRUE(Near(c, {1, 0, 1, 1})) << "magenta, never mistaken for art";
}

// ---- text ----

TEST_F(RenderingTest, TextLabelDrawsAtItsPositionInWorldUnits) {
    GameObject* o = Make("label");
    o->transform()->SetPosition({-2, 3, 0});
    auto* label = o->AddComponent<TextLabel>();
    label->text = "\u2588";  // a full block: a solid glyph whose middle is certain to be ink
    label->fontSize = 2;
    label->color = Blue;
    Frame();
    EXPECT_TRUE(Near(PixelAt(-2, 3), Blue));
    // The same height on the other side of the centre, so a label drawn mirrored or stretched
    // across the view would fail here.
    EXPECT_TRUE(Near(PixelAt(2, 3), Black));

    // A small label does not reach a point a big one covers.
    label->fontSize = 0.2f;
    Frame();
    EXPECT_TRUE(Near(PixelAt(-2, 3.4f), Black));
    o->transform()->localScale = {10, 10, 1};
    Frame();
    EXPECT_TRUE(Near(PixelAt(-2, 3.4f), Blue)) << "the transform's scale grows the text";

    label->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Near(PixelAt(-2, 3), Black));
}

// ---- particles ----

TEST_F(RenderingTest, BurstRisesThenFallsToZeroAfterItsLifetime) {
    GameObject* o = Make("sparks");
    // Activation starts the effect, so the object is kept inactive until the settings are
    // complete.
    o->SetActive(false);
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->count = 10;
    fx->lifetime = {0.5f, 0.5f};
    // No speed and one fixed size and colour, so the particles stay on the sampled point and its
    // pixel is plain red as long as they live.
    fx->speed = {0, 0};
    fx->startSize = fx->endSize = 1;
    fx->startColor = fx->endColor = Red;
    o->SetActive(true);
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_EQ(fx->AliveCount(), 0) << "plays at the next simulation step";

    Frame();
    EXPECT_EQ(fx->AliveCount(), 10);
    EXPECT_EQ(fx->Capacity(), 10);
    EXPECT_TRUE(Near(PixelAt(0, 0), Red));
    // 20 frames are a third of a second, inside the lifetime of 0.5. The 15 after them bring it to
    // about 0.58 seconds, past the end for the whole burst.
    Frame(20);
    EXPECT_EQ(fx->AliveCount(), 10);
    Frame(15);
    EXPECT_EQ(fx->AliveCount(), 0);
    // A burst that does not loop counts as playing until its last particle is gone, so a pool can
    // wait for this before it takes the object back.
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_TRUE(Near(PixelAt(0, 0), Black));

    // Reused like a pooled effect: deactivated, moved, activated; the burst is where it was put.
    o->SetActive(false);
    o->SetActive(true);
    // Moving after activating still works because the burst comes out at the next step, from
    // wherever the object is by then.
    o->transform()->SetPosition({3, -4, 0});
    Frame();
    EXPECT_EQ(fx->AliveCount(), 10);
    EXPECT_TRUE(Near(PixelAt(3, -4), Red));
    EXPECT_TRUE(Near(PixelAt(0, 0), Black));

    // A copy carries the settings, not the particles.
    auto* copy = scene().Instantiate(fx, {0, 0, 0}, Quaternion{1, 0, 0, 0});
    EXPECT_EQ(copy->AliveCount(), 0);
    EXPECT_EQ(copy->count, 10);
    o->SetActive(false);
    EXPECT_EQ(fx->AliveCount(), 0) << "deactivation clears";
}

TEST_F(RenderingTest, ParticlesMoveFadeAndFall) {
    GameObject* o = Make("debris");
    o->SetActive(false);
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->count = 1;
    fx->lifetime = {1, 1};
    fx->speed = {6, 6};
    fx->spread = 0;
    fx->direction = {1, 0};
    fx->gravity = -10;
    // At a size of 0.5 the particle covers y from 1.5 to 2 when its centre is at 1.75, which
    // leaves room for the error of stepping.
    fx->startSize = fx->endSize = 0.5f;
    fx->startColor = White;
    fx->endColor = White.WithAlpha(0);
    o->transform()->SetEulerAngles({0, 0, 90});  // the direction turns with the object: now straight up
    o->SetActive(true);
    Frame();  // emitted
    Frame(30);
    // Half a second: y = 6 * 0.5 - 10 * 0.5^2 / 2 (stepped, so roughly), x unchanged; half faded.
    Color c = PixelAt(0, 1.75f);
    // White at half its alpha over the black background gives about 0.5. The wide range allows for
    // the age being off by a step or so.
    EXPECT_GT(c.r, 0.3f);
    EXPECT_LT(c.r, 0.7f);
    EXPECT_TRUE(Near(PixelAt(3, 0), Black));
}

TEST_F(RenderingTest, LoopingEmitterStreamsUntilStopped) {
    GameObject* o = Make("smoke");
    o->SetActive(false);
    auto* fx = o->AddComponent<ParticleEffect>();
    // No burst, so the particles counted below come from the rate alone.
    fx->count = 0;
    fx->looping = true;
    fx->rate = 30;
    fx->lifetime = {0.5f, 0.5f};
    o->SetActive(true);
    camera->SetEnabled(false);  // nothing to look at: simulation only
    // One second is twice the lifetime, so as many particles expire as are emitted and the count
    // has settled near 30 * 0.5 = 15.
    Frame(60);
    int capacity = fx->Capacity();
    EXPECT_EQ(capacity, 16);  // 30/s for half a second, and one spare
    EXPECT_GE(fx->AliveCount(), 14);
    EXPECT_LE(fx->AliveCount(), capacity);
    Frame(60);
    EXPECT_EQ(fx->Capacity(), capacity) << "no growth while running";

    // Stop ends the emission but removes nothing. The youngest particle has up to 0.5 seconds
    // left, which is 30 frames, and one more takes it past the end.
    fx->Stop();
    EXPECT_TRUE(fx->IsPlaying()) << "the last particles live out their time";
    Frame(31);
    EXPECT_EQ(fx->AliveCount(), 0);
    EXPECT_FALSE(fx->IsPlaying());
}

// ---- trails ----

TEST_F(RenderingTest, TrailFollowsAndClearLeavesNoStreak) {
    GameObject* o = Make("arrow");
    o->transform()->SetPosition({-4, 0, 0});
    auto* trail = o->AddComponent<Trail>();
    trail->time = 2;
    trail->startWidth = trail->endWidth = 0.5f;
    trail->startColor = trail->endColor = Red;
    // The same distance as one move below, so each of the ten frames adds a point. They are far
    // younger than the two seconds a point lasts, so none has expired when they are counted.
    trail->minVertexDistance = 0.2f;
    for (int i = 0; i < 10; ++i) {
        o->transform()->Translate({0.2f, 0, 0});
        Frame();
    }
    EXPECT_EQ(trail->PointCount(), 10);
    EXPECT_TRUE(Near(PixelAt(-3, 0), Red)) << "the ribbon lies along the path";

    // Back to the start without Clear: the ribbon jumps across.
    o->transform()->SetPosition({4, 0, 0});
    // The ribbon's last point was at x = -2 and the object is now at x = 4, so the joining segment
    // passes over the sample at x = 1.
    Frame();
    EXPECT_TRUE(Near(PixelAt(1, 0), Red));

    o->transform()->SetPosition({-4, 0, 0});
    // Clear drops the points at once, without waiting for a frame. A pooled object that is moved
    // needs this, or its trail is drawn from the old place to the new one.
    trail->Clear();
    EXPECT_EQ(trail->PointCount(), 0);
    o->transform()->SetPosition({4, 0, 0});
    Frame();
    EXPECT_TRUE(Near(PixelAt(1, 0), Black));
    EXPECT_TRUE(Near(PixelAt(-3, 0), Black));

    // Standing still, the old points expire; the ring never holds more than maxPoints.
    Frame(130);
    EXPECT_EQ(trail->PointCount(), 1);
    // Each move of 0.25 exceeds the minimum distance and adds a point, and 40 frames are too short
    // for any to expire, so it is the limit on points that holds the count down.
    for (int i = 0; i < 40; ++i) {
        o->transform()->Translate({0, 0.25f, 0});
        Frame();
    }
    EXPECT_EQ(trail->PointCount(), trail->maxPoints);
}

TEST_F(RenderingTest, TrailFadesTowardsItsEnd) {
    GameObject* o = Make("arrow");
    auto* trail = o->AddComponent<Trail>();
    trail->time = 1;
    trail->startWidth = trail->endWidth = 0.5f;
    trail->startColor = White;
    trail->endColor = White.WithAlpha(0);
    trail->minVertexDistance = 0.1f;
    // More than the 60 points this path makes, so the tail ends by age and not because the ring
    // ran full.
    trail->maxPoints = 80;
    o->transform()->SetPosition({-4, 0, 0});
    for (int i = 0; i < 60; ++i) {
        o->transform()->Translate({0.1f, 0, 0});
        Frame();
    }
    // The object is at x = 2; the point at x = -1 is half a second old, those near x = -4 almost gone.
    float middle = PixelAt(-1, 0).r;
    EXPECT_GT(middle, 0.4f);
    EXPECT_LT(middle, 0.6f);
    EXPECT_LT(PixelAt(-3.7f, 0).r, 0.15f);
    EXPECT_TRUE(Near(PixelAt(-4.5f, 0), Black));
    // No dark seams where the segments meet: every canvas pixel near the head is bright.
    for (float x = 1.5f; x < 1.95f; x += 1.f / 96) EXPECT_GT(PixelAt(x, 0).r, 0.88f) << "at x = " << x;
}

// ---- the whole picture ----

TEST_F(RenderingTest, ShippedArtSceneMakesAScreenshot) {
    // Starts the graphics again on the shipped art folder in place of the fixture's tiny files.
    // The render system and the camera from SetUp carry on with the new canvas.
    graphics.Shutdown();
    GraphicsConfig config;
    config.headless = true;
    config.artDir = testing_support::ContentDir() + "/art";
    ASSERT_TRUE(graphics.Init(config));
    camera->backgroundColor = Color{0.35f, 0.6f, 0.3f, 1};

    // The height of 0 is taken from the art's aspect. The order of -1 set below keeps the ground
    // under the other sprites wherever they stand.
    SpriteRenderer* ground = AddSprite("ground", {0, -8}, White, "demo_ground", {11, 0});
    ground->sortingOrder = -1;
    for (int i = 0; i < 4; ++i) {
        SpriteRenderer* crate =
            AddSprite("crate", {-3 + 2 * i * 0.9f, -4 + i * 1.5f}, White, "demo_crate", {2, 0});
        // One crate mirrored and one flashing, so the picture also shows these two next to plain
        // ones.
        if (i == 1) crate->transform()->localScale = {-1, 1, 1};
        if (i == 2) crate->SetMaterialKeyword("HITEFFECT_ON", true);
    }
    AddSprite("ball", {0.5f, 2}, White, "demo_ball", {1.5f, 0})->transform()->SetEulerAngles({0, 0, 30});

    GameObject* label = Make("label");
    label->transform()->SetPosition({0, 7, 0});
    auto* text = label->AddComponent<TextLabel>();
    text->text = "-125";
    text->fontSize = 1;
    text->color = Color{1, 0.85f, 0.2f, 1};
    text->outline = 0.08f;

    GameObject* sparks = Make("sparks");
    sparks->transform()->SetPosition({2, 4, 0});
    auto* fx = sparks->AddComponent<ParticleEffect>();
    fx->count = 30;
    fx->additive = true;
    fx->startColor = Color{1, 0.8f, 0.3f, 1};
    fx->endColor = Color{1, 0.2f, 0, 0};

    GameObject* arrow = Make("arrow");
    arrow->transform()->SetPosition({-4, 5, 0});
    auto* trail = arrow->AddComponent<Trail>();
    trail->startColor = White;
    trail->time = 0.5f;
    for (int i = 0; i < 20; ++i) {
        arrow->transform()->Translate({0.15f, 0.1f * std::cos(i * 0.3f), 0});
        Frame();
    }
    // Art that cannot be found logs an error, so a count of 0 means the names used above exist in
    // the shipped folder.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    // Written beside the fixture's art folder and not inside it, so TearDown leaves the picture
    // there to be looked at.
    std::string path = (fs::path(testing::TempDir()) / "rendering_overview.png").string();
    EXPECT_TRUE(graphics.SaveScreenshot(path));
    // A size check catches an empty or cut-off file. What the picture shows is not compared here.
    EXPECT_TRUE(fs::file_size(path) > 1000);
}

// ---- without graphics ----

class RenderingWithoutGraphicsTest : public testing_support::TestWorld {
protected:
    // No Graphics is initialised in this fixture, so the render system runs with no canvas. It is
    // removed in the destructor's body, while both it and the base class still exist.
    RenderingWithoutGraphicsTest() { engine.AddSystem(&render); }
    ~RenderingWithoutGraphicsTest() override { engine.RemoveSystem(&render); }
    RenderSystem render;
};

TEST_F(RenderingWithoutGraphicsTest, RenderersDoNothingButParticlesStillRunOut) {
    // A canvas left over from another test would make the checks below meaningless, so the test
    // stops here if there is one.
    ASSERT_EQ(Graphics::Current(), nullptr);
    // With a camera present, a drawn count of 0 below comes from the missing canvas and not from a
    // missing view.
    Make("cam")->AddComponent<Camera>();
    GameObject* o = Make("thing");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->SetSprite("anything");
    sprite->SetMaterialKeyword("HITEFFECT_ON", true);
    o->AddComponent<TextLabel>()->text = "hi";
    o->AddComponent<Trail>();
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->lifetime = {0.1f, 0.1f};
    // Half of the lifetime of 0.1, so particles are alive. The 0.2 seconds that follow outlast
    // them, which shows that ageing does not depend on drawing.
    StepSeconds(0.05f);
    EXPECT_GT(fx->AliveCount(), 0);
    StepSeconds(0.2f);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_EQ(render.DrawnLastFrame(), 0);
    // Without graphics there is no art to take an aspect from, so the bounds fall back to the unit
    // square and code that asks for them still gets a usable size.
    EXPECT_EQ(sprite->Bounds().extents, Vector3(0.5f, 0.5f, 0));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

TEST_F(RenderingWithoutGraphicsTest, RenderersOutliveTheirSystem) {
    auto system = std::make_unique<RenderSystem>();
    // The fixture's system steps aside first, so that the sprite registers with the temporary one.
    engine.RemoveSystem(&render);
    engine.AddSystem(system.get());
    auto* sprite = Make("s")->AddComponent<SpriteRenderer>();
    // Adding the component registers it at once, before any step has run.
    EXPECT_EQ(system->RegisteredCount(), 1);
    engine.RemoveSystem(system.get());
    system.reset();
    sprite->SetEnabled(false);  // must not reach the freed system
    sprite->SetEnabled(true);   // and finds no system to join
    // Back in the engine, so the destructor removes a system that is really there. The count of 0
    // below shows that a renderer enabled while there was no system does not join a later one by
    // itself.
    engine.AddSystem(&render);
    Step();
    EXPECT_EQ(render.RegisteredCount(), 0);
}

}  // namespace
