/*
 * Draws real frames through Graphics, mostly with no window, and judges them by the pixels read
 * back, by what was logged and by counters of rasters, batches, draw calls and C++ allocations.
 * GraphicsTest builds a scratch art folder, and its Start opens a renderer on that folder and
 * begins the first frame; a test then draws and reads back before the next BeginFrame clears the
 * canvas. TextureAtlasTest packs surfaces without Graphics, and the mapping test is arithmetic
 * alone. The replaced operator new serves the whole program, so its count includes what the
 * platform code allocates.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "support/TestWorld.h"

// Counts C++ allocations so a steady-state frame can be shown to make none. GCC cannot see that these
// replace the global pair and takes free() after new for a mismatch.
namespace {
// Atomic because another thread may allocate at the same time. It is initialised as a constant, so
// it is ready even for allocations made by static constructors that run before this file's own.
std::atomic<long> gAllocations{0};
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The whole plain family is replaced, so no pointer from another allocator (a sanitiser's) reaches free().
void* operator new(std::size_t size) {
    ++gAllocations;
    // malloc(0) may return null, while new must give a real pointer for zero bytes too, so an
    // empty request is raised to one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array adds one to the count
// and not two.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Makes its own malloc call, as this form has to report failure by a null pointer and the throwing
// form would leave a noexcept function by an exception, which ends the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// The delete forms all come down to free, which matches the malloc above and accepts null. The
// sized forms can ignore their size because malloc keeps its own record of it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace platform;
namespace fs = std::filesystem;

const Color Background{0, 0, 0, 1};

// Turns FromHex, which fills a colour passed to it, into an expression that can stand inside a
// draw call.
Color Hex(const char* text) {
    Color c;
    Color::FromHex(text, c);
    return c;
}

// Binary mode keeps the bytes as given on every platform. The stream closes when the function
// returns, so the file is complete before the renderer looks for it.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The whole canvas read back once, addressed in screen space (y up).
struct Canvas {
    // One flat array, top row first as SDL delivers it, of 32-bit pixels with no padding between
    // rows, which is why the pitch passed below is the width times 4. It is a copy: later draws do
    // not show in it, so a test makes a new Canvas after the draws it wants to see.
    std::vector<Uint32> pixels;
    explicit Canvas(Graphics& g) : pixels(std::size_t(ReferenceWidth) * ReferenceHeight) {
        SDL_RenderReadPixels(g.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             ReferenceWidth * 4);
    }
    Color At(int x, int y) const {
        // Turns y upside down: y 0 is the bottom row, number 1919 of the 1920 stored from the top,
        // and y 1919 is row 0. The coordinates are not checked, and an x past the right edge would
        // land in the next stored row.
        Uint32 p = pixels[std::size_t(ReferenceHeight - 1 - y) * ReferenceWidth + x];
        return {((p >> 16) & 255) / 255.f, ((p >> 8) & 255) / 255.f, (p & 255) / 255.f, (p >> 24) / 255.f};
    }
    bool Lit(int x, int y) const {
        Color c = At(x, y);
        // The sum of the three channels lets a single strong colour count as lit, so pure green
        // passes with 1.0. The limit of 0.3 leaves out black and the faintest edge pixels: white
        // at a tenth of its strength comes to about 0.3.
        return c.r + c.g + c.b > 0.3f;
    }
};

::testing::AssertionResult Near(Color actual, Color expected, float tolerance = 0.08f) {
    // Alpha is left out of the comparison. The usual tolerance of 0.08 is about 20 of 255 levels
    // per channel, enough for rounding in blends and too little to take one of the test colours
    // for another.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ") wanted (" << expected.r
           << ", " << expected.g << ", " << expected.b << ")";
}

class GraphicsTest : public ::testing::Test {
protected:
    // The log is shared by the whole program, so it is emptied here for the error counts in the
    // tests to start from zero. The process number in the folder name keeps test programs that run
    // side by side out of each other's art.
    void SetUp() override {
        Log::Clear();
        Log::SetEcho(false);
        art = fs::temp_directory_path() / ("cd_graphics_art_" + std::to_string(::getpid()));
        fs::create_directories(art);
        // Plain white, and a square whose top half is blue and bottom half green, for orientation.
        WriteFile(art / "white.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                     R"(<rect width="100" height="100" fill="#fff"/></svg>)");
        WriteFile(
            art / "halves.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
            R"(<rect width="100" height="50" fill="#00f"/><rect y="50" width="100" height="50" fill="#0f0"/>)"
            R"(</svg>)");
        for (const auto& entry : fs::directory_iterator(CD_SOURCE_CONTENT "/art")) {
            // The shipped art joins the test's own pictures in one flat folder, and a shipped file
            // of the same name would win. copy_file throws when handed a directory, so the source
            // folder must hold plain files.
            fs::copy_file(entry.path(), art / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    // Graphics goes down first, while its art folder still exists. This also runs for a test that
    // failed or skipped half way, so the folder and the log's echo are put back in those cases
    // too.
    void TearDown() override {
        g.Shutdown();
        fs::remove_all(art);
        Log::SetEcho(true);
    }
    // The default font path is read from a default GraphicsConfig, so that a test can swap in a
    // bad path and the others keep the normal one. A failed ASSERT in here leaves Start but not
    // the test that called it. The frame opened at the end lets a test draw at once, on black.
    void Start(std::string fontPath = GraphicsConfig{}.fontPath, bool asOnAGpu = false) {
        GraphicsConfig config;
        config.headless = true;
        config.gpuDrawingInSoftware = asOnAGpu;
        config.artDir = art.string();
        config.fontPath = std::move(fontPath);
        ASSERT_TRUE(g.Init(config));
        g.BeginFrame(Background);
    }
    // Drawn as a GPU draws: rasters and text on atlas pages, shapes from their white texel.
    void StartAsOnAGpu() { Start(GraphicsConfig{}.fontPath, true); }

    fs::path art;
    Graphics g;
};

TEST_F(GraphicsTest, ScreenshotIsTheFullCanvasWithYUp) {
    Start();
    g.DrawRect({0, 0}, {100, 100}, Color::White());
    fs::path png = art / "shot.png";
    ASSERT_TRUE(g.SaveScreenshot(png.string()));

    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, ReferenceWidth);
    EXPECT_EQ(image->h, ReferenceHeight);
    auto pixel = [image](int col, int row) {
        // The pitch is in bytes and may include padding, so it is divided by 4 to step over rows
        // of 32-bit pixels. The mask drops alpha and leaves a plain RGB number to compare.
        return static_cast<Uint32*>(image->pixels)[row * (image->pitch / 4) + col] & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(50, ReferenceHeight - 50), 0xFFFFFFu) << "screen (0,0) is the bottom-left corner";
    EXPECT_EQ(pixel(50, 50), 0u);
    EXPECT_EQ(pixel(150, ReferenceHeight - 50), 0u);
    SDL_FreeSurface(image);
    EXPECT_TRUE(Near(g.ReadPixel(50, 50), Color::White()));
    // A folder that does not exist makes the save return false and log one error. The successful
    // save above must have logged none, since the count covers both.
    EXPECT_FALSE(g.SaveScreenshot((art / "no_such_dir" / "x.png").string()));
    EXPECT_EQ(Log::Count(LogLevel::Error, "screenshot"), 1);
}

// The README's pictures: a third of the size, each pixel the mean of the nine it covers, so a line
// one canvas pixel wide still shows (sampling would keep it or drop it by chance).
TEST_F(GraphicsTest, AShrunkScreenshotAveragesWhatEachPixelCovers) {
    Start();
    g.DrawRect({0, 0}, {1080, 1920}, Color::Black());
    g.DrawRect({301, 0}, {302, 1920}, Color::White());
    g.DrawRect({600, 900}, {900, 1200}, Color::White());
    fs::path png = art / "small.png";
    ASSERT_TRUE(g.SaveScreenshot(png.string(), 360));
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 360);
    EXPECT_EQ(image->h, 640);
    auto red = [image](int col, int row) {
        return (static_cast<Uint32*>(image->pixels)[row * (image->pitch / 4) + col] >> 16) & 0xFFu;
    };
    // Column 100 of the small picture covers canvas columns 300 to 302, and the white line fills
    // column 301 alone: three white pixels of nine, so 255 / 3 = 85. Column 99 covers 297 to 299
    // and has to stay black.
    EXPECT_EQ(red(100, 320), 255u / 3) << "the line, a third of the pixels it falls in";
    EXPECT_EQ(red(99, 320), 0u);
    // The square spans canvas x 600 to 900 and y 900 to 1200, which is x 200 to 300 and y 300 to
    // 400 at a third of the size. Row 640 - 350 turns a height of 350 into a row from the top.
    EXPECT_EQ(red(250, 640 - 350), 255u) << "inside the square";
    SDL_FreeSurface(image);
}

TEST_F(GraphicsTest, SpriteTintIsAColourMultiply) {
    Start();
    SpriteId white = g.LoadSprite("white");
    g.DrawSprite(white, {300, 300}, {200, 200}, 0, Color(1, 0, 0));
    // Alpha in the tint works as opacity: white at 0.5 over the black background reads back as mid
    // grey.
    g.DrawSprite(white, {700, 300}, {200, 200}, 0, Color(1, 1, 1, 0.5f));
    Canvas c(g);
    EXPECT_TRUE(Near(c.At(300, 300), Color(1, 0, 0)));
    EXPECT_TRUE(Near(c.At(700, 300), Color(0.5f, 0.5f, 0.5f)));
}

// Each case turns or mirrors the same two-coloured square and looks at two points. The sprite is
// 200 high, so the middle of its blue half lies 50 above the centre when upright, and a positive
// quarter turn carries (0, 50) to (-50, 0). A negative height mirrors as flipY does, so the two
// together cancel.
TEST_F(GraphicsTest, RotationFlipAndNegativeSizeOrientTheSprite) {
    // Where the blue (top) half of "halves" ends up, as an offset from the sprite's centre.
    struct Case {
        const char* what;
        float rotation;
        bool flipX, flipY;
        Vector2 size;
        Vector2 blueAt;
    };
    const Case cases[] = {
        {"upright", 0, false, false, {200, 200}, {0, 50}},
        {"quarter turn counter-clockwise", 90, false, false, {200, 200}, {-50, 0}},
        {"quarter turn clockwise", -90, false, false, {200, 200}, {50, 0}},
        {"flipY", 0, false, true, {200, 200}, {0, -50}},
        {"negative height", 0, false, false, {200, -200}, {0, -50}},
        {"negative height and flipY cancel", 0, false, true, {200, -200}, {0, 50}},
        {"flipX keeps top on top", 0, true, false, {200, 200}, {0, 50}},
    };
    Start();
    SpriteId halves = g.LoadSprite("halves");
    for (const Case& k : cases) {
        g.BeginFrame(Background);
        Vector2 centre{540, 960};
        g.DrawSprite(halves, centre, k.size, k.rotation, Color::White(), k.flipX, k.flipY);
        Canvas c(g);
        // The green half is always straight across the centre from the blue one, so one offset
        // gives both points.
        Vector2 blue = centre + k.blueAt, green = centre - k.blueAt;
        EXPECT_TRUE(Near(c.At(int(blue.x), int(blue.y)), Color(0, 0, 1))) << k.what;
        EXPECT_TRUE(Near(c.At(int(green.x), int(green.y)), Color(0, 1, 0))) << k.what;
    }
}

// An aim that changes every frame: the sprite is turned as it is drawn from one upright raster, with
// no raster made per angle, and lands where a turned copy would.
TEST_F(GraphicsTest, EverChangingTurnsDrawFromOneUprightRaster) {
    Start();
    SpriteId halves = g.LoadSprite("halves");
    const Vector2 centre{540, 960};
    for (int frame = 0; frame < 12; ++frame) {
        // The angles run from 20 to 97 degrees in steps of 7, so none of them repeats and a raster
        // kept per angle would show up as twelve of them in the count at the end.
        const float degrees = 20.f + 7.f * frame, radians = degrees * 3.14159265f / 180.f;
        g.BeginFrame(Background);
        g.DrawSprite(halves, centre, {200, 200}, degrees);
        Canvas c(g);
        // The sprite's own up direction after a counter-clockwise turn: (0, 1) at 0 degrees and
        // (-1, 0) at 90. The half height is 100, so points 90 along it must be inside the art and
        // points 110 along it outside, which catches a wrong size as well as a wrong angle.
        const Vector2 up{-std::sin(radians), std::cos(radians)};
        auto at = [&](float distance) {
            const Vector2 p = centre + up * distance;
            return c.At(int(std::lround(p.x)), int(std::lround(p.y)));
        };
        EXPECT_TRUE(Near(at(90), Color(0, 0, 1))) << degrees;
        EXPECT_TRUE(Near(at(-90), Color(0, 1, 0))) << degrees;
        EXPECT_TRUE(Near(at(110), Color::Black())) << degrees;
        EXPECT_TRUE(Near(at(-110), Color::Black())) << degrees;
    }
    EXPECT_EQ(g.Sprites().ExactCount(halves), 1);
}

// A sprite that cannot be found still gets a valid id, so callers can draw it without a check.
// Asking for the name again has to give the same id, since a second lookup would log again on each
// frame.
TEST_F(GraphicsTest, MissingArtLogsOnceAndDrawsMagenta) {
    Start();
    SpriteId id = g.LoadSprite("no_such_art");
    ASSERT_TRUE(id.Valid());
    EXPECT_TRUE(g.SpriteMissing(id));
    EXPECT_EQ(g.SpriteNaturalSize(id), Vector2(SpriteCache::PlaceholderSize, SpriteCache::PlaceholderSize));
    for (int frame = 0; frame < 5; ++frame) {
        g.BeginFrame(Background);
        EXPECT_EQ(g.LoadSprite("no_such_art"), id);
        // Multiplied as usual, magenta (1, 0, 1) by green (0, 1, 0) would come out black, so the
        // placeholder has to ignore its tint.
        g.DrawSprite(id, {540, 960}, {300, 300}, 0, Color(0, 1, 0));  // tint must not hide the placeholder
    }
    EXPECT_EQ(Log::Count(LogLevel::Error, "no_such_art"), 1);
    EXPECT_TRUE(Near(Canvas(g).At(540, 960), Color(1, 0, 1)));
}

// Names that leave the art folder or are not plain, and a file that exists but cannot be read as a
// picture, end the same way: a placeholder and one error. The log is cleared for each name, and
// the draw comes before the count, so an error repeated by drawing would be noticed.
TEST_F(GraphicsTest, BadArtNamesAndFilesBecomePlaceholders) {
    WriteFile(art / "broken.svg", "this is not an svg");
    Start();
    for (const char* name : {"../white", "/etc/passwd", "a b", "sub//x", "broken"}) {
        Log::Clear();
        SpriteId id = g.LoadSprite(name);
        EXPECT_TRUE(g.SpriteMissing(id)) << name;
        g.DrawSprite(id, {540, 960}, {100, 100});
        EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1) << name;
    }
    EXPECT_FALSE(g.LoadSprite("").Valid());
    EXPECT_TRUE(Near(Canvas(g).At(540, 960), Color(1, 0, 1)));
}

// A name without an ending finds the PNG, and the full file name works as well. A PNG's natural
// size is its pixel size, here 40 by 20, and drawing it at twice that size does not change it.
TEST_F(GraphicsTest, PngArtIsFoundByNameWithItsPixelSize) {
    SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(dot, nullptr, 0xFFFF0000u);
    ASSERT_EQ(IMG_SavePNG(dot, (art / "dot.png").string().c_str()), 0);
    SDL_FreeSurface(dot);
    Start();
    SpriteId id = g.LoadSprite("dot");
    EXPECT_FALSE(g.SpriteMissing(id));
    EXPECT_EQ(g.SpriteNaturalSize(id), Vector2(40, 20));
    EXPECT_EQ(g.LoadSprite("dot.png").Valid(), true);
    g.DrawSprite(id, {540, 960}, {80, 40});
    EXPECT_TRUE(Near(Canvas(g).At(540, 960), Color(1, 0, 0)));
}

// A missing side is worked out from the viewBox: width 128 with a box of 64 by 32 gives a height
// of 128 * 32 / 64 = 64. Percentages say nothing about pixels, so the viewBox is used. The other
// cases make sure that a tag inside a comment, stroke-width and a child's width are not taken for
// the root's size, and that a negative width is refused.
TEST_F(GraphicsTest, SvgNaturalSizeComesFromTheRootElement) {
    struct Case {
        const char* svg;
        bool ok;
        Vector2 size;
    };
    const Case cases[] = {
        {R"(<svg width="200" height="100">)", true, {200, 100}},
        {R"(<svg width="200px" height='100px'>)", true, {200, 100}},
        {R"(<svg viewBox="0 0 64 32">)", true, {64, 32}},
        {R"(<svg viewBox="10,10,64,32" width="128">)", true, {128, 64}},
        {R"(<svg width="50%" height="50%" viewBox="0 0 30 40">)", true, {30, 40}},
        {R"(<?xml version="1.0"?><!-- <svgx> --><svg stroke-width="9" width="7" height="9">)", true, {7, 9}},
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)", false, {}},
        {R"(<svg width="-3" height="4">)", false, {}},
        {"not svg at all", false, {}},
    };
    for (const Case& k : cases) {
        Vector2 size{-1, -1};
        EXPECT_EQ(SpriteCache::ReadSvgSize(k.svg, size), k.ok) << k.svg;
        if (k.ok) {
            EXPECT_EQ(size, k.size) << k.svg;
        }
    }
    Start();
    EXPECT_EQ(g.SpriteNaturalSize(g.LoadSprite("demo_ground")), Vector2(512, 128));
}

// One raster serves sizes near its own: those from 194 to 206 reuse the one made for 200, and
// twice the size needs a second. The draws share a single frame, unlike the next test, where a
// size comes back on a second frame.
TEST_F(GraphicsTest, SvgSizeBucketsAbsorbSmallSizeChanges) {
    Start();
    SpriteId ball = g.LoadSprite("demo_ball");
    EXPECT_EQ(g.Sprites().RasterCount(), 0) << "rasterised on first draw, not on load";
    g.DrawSprite(ball, {540, 960}, {200, 200});
    EXPECT_EQ(g.Sprites().RasterCount(), 1);
    for (float size : {206.f, 194.f, 203.f, 200.f}) g.DrawSprite(ball, {540, 960}, {size, size});
    g.DrawSprite(ball, {540, 960}, {200, 180});  // a squash reuses the same raster
    EXPECT_EQ(g.Sprites().RasterCount(), 1);
    g.DrawSprite(ball, {540, 960}, {400, 400});
    EXPECT_EQ(g.Sprites().RasterCount(), 2);
    g.DrawSprite(ball, {540, 960}, {200, 200});
    g.DrawSprite(ball, {540, 960}, {400, 400});
    EXPECT_EQ(g.Sprites().RasterCount(), 2) << "both sizes stay cached";
}

TEST_F(GraphicsTest, ExactSizeRastersAreBoundedAndDrawTheArt) {
    Start();
    SpriteId ball = g.LoadSprite("demo_ball");
    const Color before = g.ReadPixel(540, 960);
    // Every size asked for on two frames gets its own raster, up to the bound; later ones stretch.
    for (int i = 0; i < 2 * SpriteCache::MaxExactPerSprite; ++i) {
        for (int again = 0; again < 2; ++again) {
            g.BeginFrame(Color::Black());
            g.DrawSprite(ball, {540, 960}, {40.f + i, 40.f});
        }
    }
    EXPECT_EQ(g.Sprites().ExactCount(ball), SpriteCache::MaxExactPerSprite);
    g.BeginFrame(Color::Black());
    g.DrawSprite(ball, {540, 960}, {150, 150});
    EXPECT_NE(g.ReadPixel(540, 960), before) << "the exact raster draws the ball";
    // The ball is 150 high round y 960, so it ends at 1035 and y 1100 must still be background.
    EXPECT_EQ(g.ReadPixel(540, 1100), Color::Black()) << "and only inside its size";
}

TEST_F(GraphicsTest, ExactRastersKeepToTheClipAndTheirPlace) {
    Start();
    SpriteId white = g.LoadSprite("white");
    // The first frame asks for the two sizes and the second draws them from exact rasters, which
    // is the path under test; the pixels are read after the second.
    for (int frame = 0; frame < 2; ++frame) {
        g.BeginFrame(Color::Black());
        g.SetClipRect({500, 100}, {600, 300});
        g.DrawSprite(white, {550, 200}, {300, 100});
        g.ClearClipRect();
        g.DrawSprite(white, {200, 1000}, {100, 100});
    }
    ASSERT_EQ(g.Sprites().ExactCount(white), 2) << "the second frame drew both from exact rasters";
    Canvas c(g);
    EXPECT_TRUE(c.Lit(550, 200));
    EXPECT_FALSE(c.Lit(450, 200)) << "clipped";
    EXPECT_FALSE(c.Lit(650, 200)) << "clipped";
    // The square of 100 round (200, 1000) has its left edge at x 150 and its top at y 1050. The
    // points lie two or three pixels either side of those edges, so a raster placed a few pixels
    // off fails.
    EXPECT_TRUE(c.Lit(152, 1000));
    EXPECT_FALSE(c.Lit(147, 1000));
    EXPECT_TRUE(c.Lit(200, 1048));
    EXPECT_FALSE(c.Lit(200, 1053));
}

TEST_F(GraphicsTest, TextMeasureGrowsWithLengthAndSize) {
    Start();
    Vector2 short40 = g.MeasureText("12", 40), long40 = g.MeasureText("1234", 40),
            short80 = g.MeasureText("12", 80);
    EXPECT_GT(long40.x, short40.x * 1.5f);
    EXPECT_NEAR(long40.y, short40.y, 0.5f);
    EXPECT_GT(short80.x, short40.x * 1.7f);
    EXPECT_GT(short80.y, short40.y * 1.7f);
    // An empty text has no width but keeps the height of a line, so a layout does not jump when a
    // label becomes empty.
    Vector2 empty = g.MeasureText("", 40);
    EXPECT_EQ(empty.x, 0);
    EXPECT_NEAR(empty.y, short40.y, 0.5f);
    Vector2 twoLines = g.MeasureText("12\n1234", 40);
    EXPECT_NEAR(twoLines.x, long40.x, 1);
    EXPECT_GT(twoLines.y, short40.y * 1.8f);
    Vector2 wrapped = g.MeasureText("one two three four five", 40, 200);
    EXPECT_LE(wrapped.x, 200);
    EXPECT_GT(wrapped.y, short40.y * 1.8f);
}

// A one-line label a little too wide for its box would wrap onto two lines, twice as tall: the fit
// loses the few percent it needs, not half its size.
TEST_F(GraphicsTest, ALabelTooWideByAFewPercentShrinksByAFewPercent) {
    Start();
    const std::string line = "1/s > 1.25/s";
    const Vector2 full = g.MeasureText(line, 48);
    // The box is 92% of the full width and 1.3 lines high. Two wrapped lines cannot fit in that
    // height, so the text must shrink until it is one line, near 48 * 0.92 = 44. The measurement
    // further down uses the box's width as its wrap to prove that the line really stays whole.
    const Vector2 box{full.x * 0.92f, full.y * 1.3f};
    const float fitted = Text::FittedSize(g, line, 48, box, true);
    EXPECT_GT(fitted, 48 * 0.85f);
    EXPECT_LT(fitted, 48.f);
    const Vector2 m = g.MeasureText(line, fitted, box.x);
    EXPECT_LE(m.x, box.x + 0.5f);
    EXPECT_LE(m.y, box.y + 0.5f);
    EXPECT_EQ(Text::FittedSize(g, line, 30, box, true), 30) << "what fits keeps its size";
    EXPECT_GE(Text::FittedSize(g, line, 48, {4, 4}, true), 1) << "nothing fits: the smallest size";
}

// For each alignment the text has to fill one quadrant round the anchor. Right and Bottom, for
// example, put it to the left and above: dx -1, dy 1.
TEST_F(GraphicsTest, TextAlignPutsTheBoxOnTheCorrectSideOfTheAnchor) {
    struct Case {
        TextAlign align;
        int dx, dy;  // the quadrant the text must fill, relative to the anchor
    };
    const Case cases[] = {
        {{HAlign::Left, VAlign::Bottom}, 1, 1},
        {{HAlign::Right, VAlign::Bottom}, -1, 1},
        {{HAlign::Left, VAlign::Top}, 1, -1},
        {{HAlign::Right, VAlign::Top}, -1, -1},
    };
    Start();
    for (const Case& k : cases) {
        g.BeginFrame(Background);
        g.DrawText("MMMM", {540, 960}, 60, Color::White(), k.align);
        Canvas c(g);
        int inside = 0, outside = 0;
        for (int y = 860; y < 1060; y += 2) {
            for (int x = 340; x < 740; x += 2) {
                if (!c.Lit(x, y)) continue;
                // Multiplying by dx or dy makes the wanted side positive whichever way the case
                // points. Pixels on the anchor's own row or column count as inside, and two stray
                // edge pixels are allowed outside.
                bool rightSide = (x - 540) * k.dx > 0 || x == 540;
                bool upSide = (y - 960) * k.dy > 0 || y == 960;
                ++(rightSide && upSide ? inside : outside);
            }
        }
        EXPECT_GT(inside, 100);
        EXPECT_LE(outside, 2);
    }
}

TEST_F(GraphicsTest, TextColourAndOutlineAreTintsOfCachedWhiteText) {
    Start();
    g.DrawText("Score", {540, 960}, 80, Color::White());
    int rendered = g.Texts().RenderCount();
    g.DrawText("Score", {540, 960}, 80, Color(1, 0, 0));
    g.DrawText("Score", {300, 500}, 80, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(g.Texts().RenderCount(), rendered) << "colour and position reuse the texture";
    g.BeginFrame(Background);
    g.DrawText("I", {540, 960}, 200, Color(1, 0, 0), {}, 8, Color(0, 1, 0));
    // The outline is a texture of its own beside the glyphs, so the two can be tinted red and
    // green separately. A new outlined string therefore costs two renders, while a known one costs
    // none in any colour.
    EXPECT_EQ(g.Texts().RenderCount(), rendered + 2) << "new string: glyphs and outline";
    Canvas c(g);
    // Across the middle of the "I": green outline, red stem, green outline.
    bool sawRed = false, greenBeforeRed = false;
    for (int x = 440; x < 640; ++x) {
        Color p = c.At(x, 960);
        // Walking from left to right, green counts just until the first red pixel, so the outline
        // must show on the left of the stem and not merely somewhere in the scan.
        if (Near(p, Color(0, 1, 0), 0.2f) && !sawRed) greenBeforeRed = true;
        if (Near(p, Color(1, 0, 0), 0.2f)) sawRed = true;
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(greenBeforeRed);
}

// Each new number takes a texture, so the cache has to throw old ones away: 200 labels go through
// 16 places. Drawing "199" again without a render shows that the newest entries are the ones kept.
TEST_F(GraphicsTest, TextCacheStaysBoundedForEverChangingLabels) {
    Start();
    g.Texts().SetLimits(16, TextCache::DefaultMaxTexels);
    for (int i = 0; i < 200; ++i) g.DrawText(std::to_string(i), {540, 960}, 48, Color::White());
    EXPECT_LE(g.Texts().Entries(), 16u);
    EXPECT_EQ(g.Texts().RenderCount(), 200);
    g.DrawText("199", {540, 960}, 48, Color::White());
    EXPECT_EQ(g.Texts().RenderCount(), 200) << "the most recent ones are still there";
    // The budget of 64 * 64 = 4096 texels is smaller than this one label. The label being drawn
    // has to stay even so, which leaves exactly one entry.
    g.Texts().SetLimits(1000, 64 * 64);
    g.DrawText("a long label that is far bigger than the budget", {540, 960}, 48, Color::White());
    EXPECT_EQ(g.Texts().Entries(), 1u) << "the texel budget evicts all but the newest";
}

// Without a font Graphics still starts, and text measures as nothing and draws nothing. The
// failure is logged once at the start and not again for each label.
TEST_F(GraphicsTest, MissingFontSilencesText) {
    Start("/no/such/font.ttf");
    EXPECT_EQ(Log::Count(LogLevel::Error, "font"), 1);
    EXPECT_EQ(g.MeasureText("hello", 40), Vector2(0, 0));
    g.DrawText("hello", {540, 960}, 40, Color::White());
    EXPECT_EQ(g.DrawCallsThisFrame(), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1);
}

// A quarter of a 400 square is 100 wide: the horizontal fill covers offsets -200 to -100 from the
// left and the vertical one the same span from the bottom, so -150 is lit and -20 is dark. The
// radial fill covers the upper right quarter.
TEST_F(GraphicsTest, FilledSpritesShowOnlyTheirFraction) {
    struct Case {
        FillDirection direction;
        Vector2 lit, dark;  // offsets from the centre of a 400x400 square filled to a quarter
    };
    const Case cases[] = {
        {FillDirection::Horizontal, {-150, 0}, {-20, 0}},
        {FillDirection::Vertical, {0, -150}, {0, -20}},
        {FillDirection::Radial, {100, 100}, {-100, 100}},
    };
    Start();
    for (const Case& k : cases) {
        g.BeginFrame(Background);
        Vector2 centre{540, 960};
        g.DrawSpriteFilled(g.LoadSprite("white"), centre, {400, 400}, Color::White(), 0.25f, k.direction);
        Canvas c(g);
        Vector2 lit = centre + k.lit, dark = centre + k.dark;
        EXPECT_TRUE(c.Lit(int(lit.x), int(lit.y))) << int(k.direction);
        EXPECT_FALSE(c.Lit(int(dark.x), int(dark.y))) << int(k.direction);
        EXPECT_FALSE(c.Lit(int(centre.x + 100), int(centre.y - 100))) << int(k.direction);
    }
}

// The points sit just inside and just outside each edge. (280, 280) is 113 from the circle's
// centre, past its radius of 100 though inside its square. (104, 504) is about 79 from the centre
// of the corner's curve, whose radius is 60. The line is 20 thick, so it ends at y 1010, between
// 1008 and 1014.
TEST_F(GraphicsTest, ShapesCoverWhatTheySay) {
    Start();
    g.DrawCircle({200, 200}, 100, Color::White());
    g.DrawCircle({600, 200}, 100, Color::White(), false, 10);
    g.DrawRoundedRect({100, 500}, {500, 700}, 60, Color::White());
    g.DrawRect({600, 500}, {900, 700}, Color::White(), false, 10);
    g.DrawLine({100, 1000}, {900, 1000}, Color::White(), 20);
    Canvas c(g);
    EXPECT_TRUE(c.Lit(200, 200));
    EXPECT_TRUE(c.Lit(200, 295));
    EXPECT_FALSE(c.Lit(280, 280)) << "circle, not a square";
    EXPECT_FALSE(c.Lit(600, 200));
    EXPECT_TRUE(c.Lit(600, 100));
    EXPECT_TRUE(c.Lit(300, 600));
    EXPECT_FALSE(c.Lit(104, 504)) << "rounded corner";
    EXPECT_TRUE(c.Lit(600, 600));
    EXPECT_FALSE(c.Lit(750, 600));
    EXPECT_TRUE(c.Lit(500, 1008));
    EXPECT_FALSE(c.Lit(500, 1014));
}

TEST_F(GraphicsTest, BlendingClippingAndFade) {
    Start();
    SpriteId white = g.LoadSprite("white");
    g.DrawRect({100, 100}, {300, 300}, Color(0, 0, 1));
    // Additive red over blue gives (1, 0, 1), where a normal blend would leave red alone. The half
    // black fade at the end halves it to (0.5, 0, 0.5).
    g.DrawSprite(white, {200, 200}, {200, 200}, 0, Color(1, 0, 0), false, false, BlendMode::Additive);
    g.SetClipRect({500, 100}, {600, 300});
    g.DrawRect({400, 100}, {700, 300}, Color::White());
    g.ClearClipRect();
    g.DrawRect({800, 100}, {1000, 300}, Color::White());
    g.SetClipRect({2000, 100}, {2100, 300});
    int calls = g.DrawCallsThisFrame();
    g.DrawRect({0, 0}, {1080, 1920}, Color::White());
    EXPECT_EQ(g.DrawCallsThisFrame(), calls) << "a clip off the canvas draws nothing";
    // The clip is lifted before the fade, which would otherwise be cut away like the rectangle
    // before it.
    g.ClearClipRect();
    g.FillScreen(Color(0, 0, 0, 0.5f));
    Canvas c(g);
    EXPECT_TRUE(Near(c.At(200, 200), Color(0.5f, 0, 0.5f)));
    EXPECT_TRUE(c.Lit(550, 200));
    EXPECT_FALSE(c.Lit(450, 200));
    EXPECT_FALSE(c.Lit(650, 200));
    EXPECT_TRUE(Near(c.At(900, 200), Color(0.5f, 0.5f, 0.5f)));
}

TEST_F(GraphicsTest, SteadyStateFramesAllocateNothing) {
    Start();
    SpriteId ball = g.LoadSprite("demo_ball"), crate = g.LoadSprite("demo_crate"),
             gone = g.LoadSprite("gone");
    // One frame with a bit of everything, Present included, as that is where the work of a frame
    // ends. The missing sprite is here because its placeholder must not build a log message on
    // each draw. The wobble takes three values, so the ball's width goes through 120, 121.2 and
    // 122.4.
    auto frame = [&](float wobble) {
        g.BeginFrame(Color(0.4f, 0.7f, 0.9f));
        g.DrawSprite(ball, {300, 300}, {120 * wobble, 120}, 30 * wobble, Color(1, 0.8f, 0.8f));
        g.DrawSprite(crate, {600, 300}, {150, 150}, 0, Color::White(), true);
        g.DrawSprite(gone, {900, 300}, {100, 100});
        g.DrawSpriteFilled(crate, {540, 900}, {300, 60}, Color::White(), 0.3f * wobble,
                           FillDirection::Horizontal);
        g.DrawSpriteFilled(ball, {540, 1200}, {200, 200}, Color::White(), 0.6f * wobble,
                           FillDirection::Radial);
        g.DrawCircle({200, 1500}, 80, Color(1, 1, 0, 0.5f));
        g.DrawRoundedRect({400, 1450}, {700, 1550}, 30, Color::White(), false, 6);
        g.DrawLine({100, 1700}, {900, 1750}, Color::Black(), 8);
        g.DrawText("Coins: 120", {540, 1800}, 56, Color::White(), {}, 4, Color::Black());
        g.MeasureText("Coins: 120", 56);
        g.FillScreen(Color(0, 0, 0, 0.1f));
        g.Present();
    };
    // Twice through the frames: the second pass makes the rasters of the sizes seen twice.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 3; ++i) frame(1.0f + 0.01f * i);
    // Read after six frames of warming up and before three that repeat the same sizes, so whatever
    // is counted from here on is paid again on frames with nothing new in them. The check on draw
    // calls below keeps an empty frame from passing.
    long before = gAllocations.load();
    for (int i = 0; i < 3; ++i) frame(1.0f + 0.01f * i);
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_GT(g.DrawCallsThisFrame(), 10);
}

// The canvas keeps its shape inside any window, and the rest becomes bars. A window of 600 by 900
// allows a scale of 600 / 1080 = 0.556 across and 900 / 1920 = 0.469 down; the smaller one wins,
// the canvas is 506 wide and each side bar is about 47.
TEST(CanvasMapping, LetterboxedWindowsMapBothWays) {
    struct Case {
        int outputW, outputH, windowW, windowH;
    };
    const Case cases[] = {
        {1080, 1920, 1080, 1920},  // exact
        {600, 900, 600, 900},      // wider than the canvas: bars left and right
        {540, 1200, 540, 1200},    // taller: bars top and bottom
        {1200, 1800, 600, 900},    // high-DPI: two output pixels per window point
    };
    for (const Case& k : cases) {
        CanvasMapping m = CanvasMapping::Fit(k.outputW, k.outputH, k.windowW, k.windowH);
        SCOPED_TRACE(::testing::Message()
                     << k.outputW << "x" << k.outputH << " in " << k.windowW << "x" << k.windowH);
        // The scaled canvas and its two bars must add up to the output size, give or take the
        // rounding to whole pixels.
        EXPECT_NEAR(ReferenceWidth * m.scale + 2 * m.offsetX, k.outputW, 1.5f);
        EXPECT_NEAR(ReferenceHeight * m.scale + 2 * m.offsetY, k.outputH, 1.5f);
        for (Vector2 p : {Vector2(0, 0), Vector2(1080, 1920), Vector2(123, 1456), Vector2(540, 960)}) {
            Vector2 window = m.ScreenToWindow(p);
            Vector2 back = m.WindowToScreen(window.x, window.y);
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
            // This entry takes fractions of the window from 0 to 1 and not window points, and has
            // to agree with the mouse path for the same spot.
            Vector2 touch = m.NormalisedToScreen(window.x / k.windowW, window.y / k.windowH);
            EXPECT_NEAR(touch.x, p.x, 1e-2f);
            EXPECT_NEAR(touch.y, p.y, 1e-2f);
        }
        // The window's top-left is at or beyond the canvas's top-left; its centre is the canvas centre.
        Vector2 corner = m.WindowToScreen(0, 0);
        EXPECT_LE(corner.x, 0.5f);
        EXPECT_GE(corner.y, ReferenceHeight - 0.5f);
        Vector2 middle = m.NormalisedToScreen(0.5f, 0.5f);
        EXPECT_NEAR(middle.x, 540, 2.5f);
        EXPECT_NEAR(middle.y, 960, 2.5f);
    }
    CanvasMapping bars = CanvasMapping::Fit(600, 900, 600, 900);
    // The bar is about 47 wide, so x 10 lies 37 window pixels left of the canvas. The mapping must
    // let that come out negative and not pull it back to 0, or a press on the bar would count as
    // one on the canvas edge.
    EXPECT_LT(bars.WindowToScreen(10, 450).x, 0) << "a press in the left bar is off the canvas";
    EXPECT_EQ(bars.WindowToScreen(bars.offsetX, 900).y, 0) << "the window's bottom edge is canvas y 0";
}

// An atlas on a software renderer.
class TextureAtlasTest : public ::testing::Test {
protected:
    // The small surface is just there for the renderer to have something to draw on. The pages are
    // textures of their own, so its size of 64 does not limit them.
    void SetUp() override {
        target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr);
        atlas.Init(renderer);
    }
    // The order matters: the atlas gives up its pages while their renderer is alive, and the
    // renderer goes before the surface it draws on. The renderer may be null here, as this runs
    // even when SetUp stopped at its check.
    void TearDown() override {
        atlas.Shutdown();
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    // On different pages, or with a clear pixel of each between them.
    static bool Apart(const AtlasRegion& a, const AtlasRegion& b) {
        // The 2 is one clear pixel for each of the neighbours: a raster 300 wide at x 1 lets the
        // next one start at 303 at the earliest. Being clear of each other in one direction is
        // enough.
        return a.page != b.page || a.x + a.width + 2 <= b.x || b.x + b.width + 2 <= a.x ||
               a.y + a.height + 2 <= b.y || b.y + b.height + 2 <= a.y;
    }
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    TextureAtlas atlas;
};

// Rasters packed side by side never overlap (each keeps a clear pixel round it), a raster too big
// for a page is refused, full pages say so, and a reset packs from the start again.
TEST_F(TextureAtlasTest, PacksWithoutOverlapUntilFullThenResets) {
    SDL_Surface* raster = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<AtlasRegion> placed;
    AtlasRegion r;
    while (atlas.Add(raster, r)) placed.push_back(r);
    EXPECT_TRUE(atlas.Full());
    EXPECT_EQ(atlas.Pages(), atlas.MaxPageCount());
    // Each raster of 300 by 200 takes 302 by 202 with its border. The division is on whole
    // numbers, since a strip too narrow for another raster stays empty.
    const std::size_t perPage = (atlas.Width() / 302) * ((atlas.Height() - 4) / 202);
    EXPECT_EQ(placed.size(), perPage * atlas.MaxPageCount());
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const AtlasRegion &a = placed[i], &b = placed[j];
            ASSERT_TRUE(Apart(a, b)) << i << " and " << j;
        }
    SDL_Surface* huge =
        SDL_CreateRGBSurfaceWithFormat(0, TextureAtlas::MaxRasterSide + 1, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    // The reset comes before the oversized raster is tried, so that its refusal can only be due to
    // its size and not to full pages. The next raster then lands where the very first one did,
    // which also shows that the refused one took no room.
    atlas.Reset();
    EXPECT_FALSE(atlas.Full());
    EXPECT_FALSE(atlas.Add(huge, r)) << "too big for a page";
    ASSERT_TRUE(atlas.Add(raster, r));
    EXPECT_EQ(r.page, placed.front().page);
    EXPECT_EQ(r.x, placed.front().x);
    EXPECT_EQ(r.y, placed.front().y);
    SDL_FreeSurface(huge);
    SDL_FreeSurface(raster);
}

// Rasters of mixed sizes, as a level makes them, fill most of a page before the next one is made,
// each inside the page and apart from the others; Trim gives every page but the first back and
// packs from its top again.
TEST_F(TextureAtlasTest, MixedSizesFillMostOfAPageApartAndTrimKeepsOne) {
    const SDL_Point sizes[] = {{40, 52},  {120, 90},  {96, 128}, {180, 150}, {30, 30},
                               {64, 200}, {250, 120}, {12, 18},  {140, 140}, {310, 64}};
    std::vector<SDL_Surface*> rasters;
    for (const SDL_Point& s : sizes)
        rasters.push_back(SDL_CreateRGBSurfaceWithFormat(0, s.x, s.y, 32, SDL_PIXELFORMAT_ARGB8888));
    std::vector<AtlasRegion> placed;
    std::size_t area = 0;
    unsigned pick = 7;
    AtlasRegion r;
    for (;;) {
        // A fixed start value gives the same order of sizes on each run, so a failure can be
        // repeated. The unsigned product wraps round by design, and the higher bits are used
        // because the low bits of such a generator repeat quickly.
        pick = pick * 1103515245u + 12345u;
        SDL_Surface* s = rasters[(pick >> 16) % rasters.size()];
        ASSERT_TRUE(atlas.Add(s, r));
        // Stops at the raster that opened the second page and leaves it out, so that placed and
        // area describe the first page alone and its fill can be measured.
        if (atlas.Pages() > 1) break;
        placed.push_back(r);
        area += std::size_t(s->w + 2) * std::size_t(s->h + 2);
    }
    const double page = double(atlas.Width()) * atlas.Height();
    EXPECT_GT(double(area), 0.85 * page) << "a page is mostly full before the next is made";
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const AtlasRegion& a = placed[i];
        // The clear pixel is needed at the page's own edges too, hence 1 and not 0 as the lowest x
        // and y.
        ASSERT_TRUE(a.x >= 1 && a.y >= 1 && a.x + a.width + 1 <= atlas.Width() &&
                    a.y + a.height + 1 <= atlas.Height())
            << i << " leaves the page";
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const AtlasRegion& b = placed[j];
            ASSERT_TRUE(Apart(a, b)) << i << " and " << j;
        }
    }
    atlas.Trim();
    EXPECT_EQ(atlas.Pages(), 1);
    EXPECT_EQ(atlas.Bytes(), std::size_t(atlas.Width()) * atlas.Height() * 4);
    ASSERT_TRUE(atlas.Add(rasters[0], r));
    EXPECT_EQ(r.page, placed.front().page);
    EXPECT_EQ(r.x, placed.front().x);
    EXPECT_EQ(r.y, placed.front().y);
    for (SDL_Surface* s : rasters) SDL_FreeSurface(s);
}

// Rasters that spilled past the first page are dropped when the next scene warms: the spare pages
// go back, and what was drawn from them is made again on the first page, not read from a page that
// is gone.
TEST_F(GraphicsTest, OnAtlasPagesAWarmAfterASpillPacksIntoOnePageAgain) {
    // Ninety files with the same picture, because each name gets a raster of its own. At 302 by
    // 302 with the border they need about 8.2 million pixels, and the ASSERT further down makes
    // sure that this is still more than a page.
    const int count = 90;
    for (int i = 0; i < count; ++i)
        WriteFile(art / ("big" + std::to_string(i) + ".svg"),
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                  R"(<rect width="100" height="100" fill="#fff"/></svg>)");
    StartAsOnAGpu();
    std::vector<SpriteId> sprites;
    for (int i = 0; i < count; ++i) sprites.push_back(g.LoadSprite("big" + std::to_string(i)));
    for (SpriteId id : sprites) g.DrawSprite(id, {540, 960}, {300, 300});
    ASSERT_GT(g.Atlas().Pages(), 1) << "the rasters spill past a page";
    // A warm with nothing in it is enough to drop the spill. The last sprite is drawn afterwards
    // because it was packed last, so its raster is the likeliest to have sat on a page that went
    // back.
    g.BeginWarm();
    g.EndWarm();
    EXPECT_EQ(g.Atlas().Pages(), 1);
    g.BeginFrame(Background);
    g.DrawSprite(sprites.back(), {540, 960}, {300, 300});
    EXPECT_TRUE(Near(g.ReadPixel(540, 960), Color::White()));
    EXPECT_EQ(g.Atlas().Pages(), 1);
}

// Drawn as a GPU draws (rasters and text packed into atlas pages, shapes from a page's white
// texel), a frame of different sprites, text and shapes is one run of one texture and blend mode,
// which SDL sends as one draw call; what is drawn is still where it belongs.
TEST_F(GraphicsTest, OnAtlasPagesDifferentArtTextAndShapesBatchTogether) {
    StartAsOnAGpu();
    const SpriteId white = g.LoadSprite("white"), halves = g.LoadSprite("halves");
    // The first frame makes the rasters and the later ones reuse them; both must stay in one
    // batch.
    for (int frame = 0; frame < 3; ++frame) {
        g.BeginFrame(Background);
        g.DrawSprite(white, {200, 300}, {100, 100});
        g.DrawSprite(halves, {500, 300}, {120, 120}, 30);
        g.DrawText("12", {800, 300}, 60, Color::White(), {}, 4);
        g.DrawRect({100, 1000}, {300, 1100}, Hex("#ff0000"));
        g.DrawCircle({600, 1000}, 50, Hex("#00ff00"));
        g.DrawSpriteFilled(white, {900, 1000}, {100, 40}, Hex("#0000ff"), 0.5f, FillDirection::Horizontal);
        g.DrawSprite(white, {200, 600}, {80, 80});
        EXPECT_EQ(g.BatchesThisFrame(), 1) << "frame " << frame;
    }
    EXPECT_EQ(g.Atlas().Pages(), 1);
    EXPECT_TRUE(Near(g.ReadPixel(200, 300), Color::White()));
    EXPECT_TRUE(Near(g.ReadPixel(200, 1050), Hex("#ff0000")));
    EXPECT_TRUE(Near(g.ReadPixel(600, 1000), Hex("#00ff00")));
    // The bar runs from x 850 to 950 and is half filled, so blue ends at 900, between the two
    // points read here.
    EXPECT_TRUE(Near(g.ReadPixel(870, 1000), Hex("#0000ff")));
    EXPECT_TRUE(Near(g.ReadPixel(930, 1000), Background)) << "the unfilled half";
    EXPECT_TRUE(Near(g.ReadPixel(350, 300), Background)) << "nothing of a neighbour in the page bleeds";
    g.BeginFrame(Background);
    g.DrawSprite(white, {200, 300}, {100, 100});
    g.DrawSprite(white, {400, 300}, {100, 100}, 0, Color::White(), false, false, BlendMode::Additive);
    g.DrawSprite(white, {600, 300}, {100, 100});
    // Draws have to keep their order, so the additive sprite in the middle splits the run, and the
    // two normal ones either side of it cannot be joined.
    EXPECT_EQ(g.BatchesThisFrame(), 3) << "another blend mode ends a batch";
}

// On atlas pages a line of text is its glyphs: a counter that changes every frame makes rasters only
// for digits it has not shown yet, at a size a pulse does not keep changing, and still draws where
// the same text drawn whole would.
TEST_F(GraphicsTest, OnAtlasPagesChangingNumbersReuseTheirGlyphs) {
    StartAsOnAGpu();
    auto frame = [&](const char* text, float size) {
        g.BeginFrame(Background);
        g.DrawText(text, {540, 960}, size, Color::White(), {}, 5);
    };
    // The first text brings in the digits 0 to 3, and the texts in the loop are made of those same
    // digits at the same size and outline.
    frame("1230", 80);
    const int afterFirst = g.RastersMade();
    EXPECT_EQ(g.BatchesThisFrame(), 1);
    for (const char* n : {"3210", "2013", "0", "1111"}) frame(n, 80);
    EXPECT_EQ(g.RastersMade(), afterFirst) << "the digits were all there";
    for (float size = 80; size < 84; size += 0.5f) frame("1230", size);
    // Eight sizes from 80 to 83.5 with four digits would take at least 32 rasters if each size had
    // its own, so 16 is out of reach without sharing.
    EXPECT_LE(g.RastersMade() - afterFirst, 16) << "a pulsing label shares one raster size";
    const int beforeWrapped = g.RastersMade();
    g.BeginFrame(Background);
    g.DrawText("0123", {540, 700}, 80, Color::White(), {}, 5, Color::Black(), 900);
    EXPECT_EQ(g.RastersMade(), beforeWrapped) << "a wrapped text that fits on one line is its glyphs too";
    // The wrap is 900 wide round x 540, so its left edge is at x 90, and the four digits must not
    // start there.
    EXPECT_TRUE(Near(g.ReadPixel(540 - 450, 700), Background)) << "centred in its wrap, not at its left";
    frame("8", 80);
    EXPECT_GT(g.RastersMade(), afterFirst) << "a new digit";
    const Vector2 box = g.MeasureText("8", 80);
    EXPECT_GT(box.x, 20);
    EXPECT_TRUE(Near(g.ReadPixel(540, 960), Color::White())) << "the middle of the 8";
    // The text is centred, so its box ends half a width to the right of 540, and a whole width to
    // the right is well past it.
    EXPECT_TRUE(Near(g.ReadPixel(540 + int(box.x), 960), Background)) << "nothing right of its box";
}

// On atlas pages a text of several lines is its glyphs as well, measured from their metrics alone,
// and its lines stand a line apart in a box as wide as its wrap.
TEST_F(GraphicsTest, OnAtlasPagesTextOfSeveralLinesIsItsGlyphs) {
    StartAsOnAGpu();
    const Vector2 one = g.MeasureText("Every troop", 50);
    const Vector2 wrapped = g.MeasureText("Every troop heals five", 50, 300);
    const Vector2 broken = g.MeasureText("Every\ntroop", 50);
    EXPECT_EQ(g.RastersMade(), 0) << "measuring makes no raster";
    // On atlas pages the width returned is the wrap itself, however short the lines are. A text
    // broken by hand has no wrap, so its width is that of its longer line, less than both words
    // side by side.
    EXPECT_NEAR(wrapped.x, 300, 1);
    EXPECT_GT(wrapped.y, 1.8f * one.y);
    EXPECT_GT(broken.y, 1.8f * one.y);
    EXPECT_LT(broken.x, one.x);
    g.DrawText("Every troop heals five", {540, 960}, 50, Color::White(), {}, 3, Color::Black(), 300);
    const int drawn = g.RastersMade();
    g.BeginFrame(Background);
    // Both texts use letters the first one had, at the same size and outline width, so any new
    // raster would mean that whole lines are still being cached.
    g.DrawText("five heals\nEvery troop", {540, 960}, 50, Color::White(), {}, 3, Color::Black(), 300);
    g.DrawText("troop heals every five", {540, 500}, 50, Color::White(), {}, 3, Color::Black(), 300);
    EXPECT_EQ(g.RastersMade(), drawn) << "the same letters in other lines";
    EXPECT_EQ(g.BatchesThisFrame(), 1);
}

// On atlas pages a size met in passing (a pop, a grow) is drawn from a raster there is: none is made
// for it until it has held for a while.
TEST_F(GraphicsTest, OnAtlasPagesAPopDrawsFromTheRastersThereAre) {
    StartAsOnAGpu();
    const SpriteId white = g.LoadSprite("white");
    g.DrawSprite(white, {540, 960}, {200, 200});
    g.DrawText("Victory", {540, 600}, 80, Color::White(), {}, 4);
    const int first = g.RastersMade();
    // Both grow from small to the size drawn before the loop: the sprite from 10 to 200, the text
    // from 4 to 80. The outline grows with the text, 0.2 for 4 and 4 for 80, so its share of the
    // size stays the same and the first rasters can be scaled for every step.
    for (int frame = 1; frame <= 20; ++frame) {
        g.BeginFrame(Background);
        g.DrawSprite(white, {540, 960}, {10.f * frame, 10.f * frame});
        g.DrawText("Victory", {540, 600}, 4.f * frame, Color::White(), {}, 0.2f * frame);
    }
    EXPECT_EQ(g.RastersMade(), first) << "the pop made nothing";
    EXPECT_TRUE(Near(g.ReadPixel(540, 960), Color::White()));
    int frames = 0;
    // Counts how many frames in a row a new size is drawn before a raster for it appears. The
    // limit of 100 ends the loop if none is ever made, and the comparison after it then fails.
    for (; g.RastersMade() == first && frames < 100; ++frames) {
        g.BeginFrame(Background);
        g.DrawSprite(white, {540, 960}, {500, 500});
    }
    EXPECT_EQ(frames, SpriteCache::SteadyFrames) << "a size that holds gets a raster of its own";
}

// A screen that does not move need not be drawn: after a run of presented frames alike, a dry run
// of the same draws matches, draws nothing, and any change to what would be drawn shows.
TEST_F(GraphicsTest, AStillScreenIsRecognisedWithoutDrawingIt) {
    Start();
    const SpriteId white = g.LoadSprite("white");
    auto scene = [&](float x, const char* label) {
        g.DrawSprite(white, {x, 300}, {100, 100});
        g.DrawText(label, {500, 800}, 60, Color::White());
        g.DrawRect({0, 0}, {50, 50}, Hex("#ff0000"));
    };
    // A frame is compared with the one before it, and the first has nothing to match, so it takes
    // one frame more than StillFrames before the screen counts as still. The extra frame is drawn
    // after the loop.
    for (int frame = 0; frame < Graphics::StillFrames; ++frame) {
        EXPECT_FALSE(g.LooksStill()) << "frame " << frame;
        scene(200, "12");
        ASSERT_TRUE(g.Present());
        g.BeginFrame(Background);
    }
    scene(200, "12");
    ASSERT_TRUE(g.Present());
    EXPECT_TRUE(g.LooksStill());

    // The second argument makes this a dry run: the draw calls are compared with the last frame
    // shown and go no further. Present then returns false, and both the canvas and the draw
    // counter still hold the last real frame.
    g.BeginFrame(Hex("#00ff00"), true);
    scene(600, "12");  // a dry run draws nothing, wherever it would
    EXPECT_FALSE(g.DryRunMatches()) << "another clear colour";
    EXPECT_FALSE(g.Present());
    EXPECT_TRUE(Near(g.ReadPixel(600, 300), Background)) << "the dry run touched the canvas";
    EXPECT_EQ(g.DrawCallsThisFrame(), 3) << "the counter is the last real frame's";

    struct Case {
        float x;
        // One pixel of movement or one changed digit is enough to break the match, and the row
        // that repeats the shown frame must still match after a dry run that did not.
        const char* label;
        bool matches;
    } cases[] = {{200, "12", true}, {201, "12", false}, {200, "13", false}};
    for (const Case& c : cases) {
        g.BeginFrame(Background, true);
        scene(c.x, c.label);
        EXPECT_EQ(g.DryRunMatches(), c.matches) << c.x << " " << c.label;
        EXPECT_FALSE(g.Present());
    }
    EXPECT_TRUE(g.LooksStill()) << "dry runs do not count as frames shown";
    g.BeginFrame(Background);
    scene(201, "12");
    ASSERT_TRUE(g.Present());
    EXPECT_FALSE(g.LooksStill()) << "a changed frame was shown";
}

TEST_F(GraphicsTest, WindowedModeLetterboxesTheCanvas) {
    GraphicsConfig config;
    config.windowWidth = 600;
    config.windowHeight = 900;
    config.artDir = art.string();
    config.vsync = false;
    config.iconSvg = testing_support::ContentDir() + "/art/app_icon.svg";
    // SDL's own software renderer on a plain window surface: the GPU driver under the offscreen video
    // driver leaks by itself, which would trip the sanitiser build, and the letterbox maths is the same.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Hints hold for the whole process and are read while the window and renderer are created.
    // They are set just before Init and reset right after it, ahead of the skip, so that no later
    // test inherits them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool started = g.Init(config);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (!started) GTEST_SKIP() << "no window under this video driver";
    ASSERT_NE(g.Window(), nullptr);
    EXPECT_FALSE(g.IsHeadless());
    EXPECT_STREQ(SDL_GetWindowTitle(g.Window()), "Castle Defence");
    EXPECT_TRUE(g.HasWindowIcon()) << "the game's icon, from its art";
    g.BeginFrame(Background);
    const CanvasMapping& m = g.Mapping();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(g.Renderer(), &ow, &oh);
    EXPECT_NEAR(ReferenceWidth * m.scale + 2 * m.offsetX, ow, 1.5f);
    // The output size is in pixels while the mapping takes window points, and on a high-DPI screen
    // these differ, hence the division. The middle of the window's bottom edge must come out as
    // the middle of the canvas's bottom edge.
    Vector2 p = g.WindowToScreen(ow / 2 / m.pixelsPerPoint, oh / m.pixelsPerPoint);
    EXPECT_NEAR(p.x, 540, 2.5f);
    EXPECT_NEAR(p.y, 0, 0.5f);

    g.DrawRect({0, 0}, {100, 100}, Color::White());
    g.DrawSprite(g.LoadSprite("demo_crate"), {540, 960}, {300, 300});
    // Reads and screenshots work on the full canvas and not on the smaller picture in the window,
    // so positions and the saved size are the same as without a window.
    EXPECT_TRUE(Near(g.ReadPixel(50, 50), Color::White()));
    EXPECT_TRUE(Near(g.ReadPixel(150, 50), Background));
    fs::path png = art / "window.png";
    ASSERT_TRUE(g.SaveScreenshot(png.string()));
    SDL_Surface* image = IMG_Load(png.string().c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, ReferenceWidth);
    EXPECT_EQ(image->h, ReferenceHeight);
    SDL_FreeSurface(image);
    g.Present();
}

// Not a check of looks, which needs eyes: it draws every kind of thing once so a person can open
// the picture (its path is logged), and proves a busy frame saves.
TEST_F(GraphicsTest, DemoSceneScreenshot) {
    Start();
    g.BeginFrame(Hex("#8fd3f4"));
    SpriteId ground = g.LoadSprite("demo_ground"), crate = g.LoadSprite("demo_crate");
    SpriteId ball = g.LoadSprite("demo_ball"), button = g.LoadSprite("demo_button");
    // Three tiles of 360 side by side, centred at 180, 540 and 900, cover the 1080 of the canvas
    // without a gap.
    for (int i = 0; i < 3; ++i) g.DrawSprite(ground, {180.f + 360 * i, 380}, {360, 90});
    g.DrawRect({0, 0}, {1080, 336}, Hex("#6f4429"));
    g.DrawSprite(crate, {300, 500}, {180, 180});
    g.DrawSprite(crate, {480, 480}, {140, 140}, 12);
    g.DrawSprite(crate, {300, 680}, {180, 180}, -4);
    g.DrawSprite(ball, {760, 520}, {170, 170}, 20);
    g.DrawSprite(ball, {900, 460}, {80, 80});
    g.DrawSprite(ball, {640, 900}, {240, 240}, 0, Color(1, 1, 1, 0.35f), false, false, BlendMode::Additive);
    g.DrawSprite(g.LoadSprite("missing_castle"), {160, 1000}, {120, 120});
    g.DrawSprite(button, {540, 1250}, {480, 180});
    g.DrawText("PLAY", {540, 1262}, 80, Color::White(), {}, 5, Hex("#2d2a32"));
    g.DrawRoundedRect({90, 1520}, {990, 1860}, 40, Color(0.18f, 0.16f, 0.2f, 0.8f));
    g.DrawRoundedRect({90, 1520}, {990, 1860}, 40, Color(1, 1, 1, 0.9f), false, 6);
    g.DrawText("Wave 3 / 10", {130, 1800}, 64, Color(1, 0.85f, 0.3f), {HAlign::Left, VAlign::Top});
    g.DrawText("Coins 1.2K", {950, 1800}, 48, Color::White(), {HAlign::Right, VAlign::Top}, 3,
               Color::Black());
    g.DrawText("small text stays crisp: 0123456789", {130, 1600}, 28, Color::White(),
               {HAlign::Left, VAlign::Bottom});
    g.DrawRect({130, 1650}, {950, 1690}, Color(0, 0, 0, 0.5f));
    // No sprite is given, just an empty id, so the fill is made in plain colour. Its box of 820 by
    // 40 lies exactly on the dark track drawn before it, and 0.65 of it is 533 wide.
    g.DrawSpriteFilled(SpriteId{}, {540, 1670}, {820, 40}, Hex("#e8503f"), 0.65f, FillDirection::Horizontal);
    g.DrawCircle({880, 1060}, 70, Color(1, 1, 1, 0.9f));
    g.DrawSpriteFilled(SpriteId{}, {880, 1060}, {110, 110}, Color(0.3f, 0.7f, 0.3f), 0.7f,
                       FillDirection::Radial);
    g.DrawCircle({880, 1060}, 70, Color(0.18f, 0.16f, 0.2f), false, 6);
    g.DrawLine({100, 1400}, {980, 1440}, Color(1, 1, 1, 0.7f), 6);
    // Saved beside the scratch art folder and not in it, because TearDown deletes that folder and
    // the picture has to outlast the test.
    fs::path png = fs::temp_directory_path() / "cd_graphics_demo.png";
    ASSERT_TRUE(g.SaveScreenshot(png.string()));
    Log::Info("graphics demo screenshot: " + png.string());
}

}  // namespace
