// Headless drawing. Two parts, in one run:
//  1. M sprites of the units' art over the field, as the battle camera shows them (a third plain, a
//     third mirrored, a third turned half round), drawn through the engine (RenderSystem, sprite
//     renderers) and by a bare SDL loop of the same sprites: the same textures rasterised once at
//     the size they are drawn, cleared and copied in the same order into the same 1080x1920
//     software canvas. Milliseconds per frame, median and 99th percentile, and the ratio.
//  2. A real 500-zombie battle (the battle bench's) drawn frame after frame: milliseconds per drawn
//     frame, draw calls, and heap allocations per drawn frame; then drawn as a GPU draws it, for the
//     draw calls a GPU gets (batches of one texture and blend mode).
//
//   render_bench [--content DIR] [--frames F] [--battle-zombies N]
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchBattle.h"
#include "BenchStats.h"
#include "CountingAllocator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/RenderSystem.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

namespace fs = std::filesystem;
using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

// Half the view height in world units: the view is 25 units tall over 1920 pixels, which gives the
// 76.8 pixels per unit that BareFrames works with.
constexpr float OrthographicSize = 12.5f;  // the battle camera (content/battle.json)
// Slightly larger than the view of about 14.06 by 25 units, so the field covers the whole canvas
// in both loops.
constexpr float FieldWidth = 14.5f, FieldHeight = 27;
const Color Background{0x5a / 255.f, 0x9e / 255.f, 0x3f / 255.f, 1};
// Layout picks from this list with i % 10, so the divisor there must change with the number of
// names here.
const char* const Art[] = {"zombie_body", "zombie_head", "zombie_rags",    "zombie_cap",   "zombie_hand",
                           "troop_body",  "troop_head",  "helmet_soldier", "vest_soldier", "shadow"};

using bench::Ms;
using bench::Stats;
using bench::Summarise;

// One sprite to draw, in world units. Both loops read the same list, which keeps their work
// comparable; art points at a string literal in Art, so copies of a Placed need no ownership.
struct Placed {
    const char* art;
    Vector2 at;    // world
    Vector2 size;  // world
    int pose;      // 0 plain, 1 mirrored, 2 turned 180 degrees
};

// Reseeding on each call makes the positions repeatable from run to run, and the first 100 sprites
// of the 1000 layout match the 100 layout.
std::vector<Placed> Layout(int m) {
    Random::Seed(11);
    std::vector<Placed> out;
    // The half unit of margin keeps sprites wholly in view: halfW is 6.53, and a 0.6 sprite there
    // ends at 6.83, inside the view edge at 7.03.
    const float halfW = OrthographicSize * 9.f / 16.f - 0.5f, halfH = OrthographicSize - 0.5f;
    // Ten pictures and three poses share no factor, so every picture meets every pose within 30
    // sprites. Sprite 13, for example, is zombie_cap mirrored.
    for (int i = 0; i < m; ++i)
        out.push_back(
            {Art[i % 10], {Random::Range(-halfW, halfW), Random::Range(-halfH, halfH)}, {0.6f, 0.6f}, i % 3});
    return out;
}

// The engine: a camera, the field and the sprites as objects of a scene.
std::vector<double> EngineFrames(const std::string& content, const std::vector<Placed>& sprites, int frames) {
    Time::Reset();
    Engine engine;
    Graphics graphics;
    GraphicsConfig gc;
    gc.headless = true;
    gc.artDir = content + "/art";
    graphics.Init(gc);
    // The current graphics is a pointer to a local, so it is set back to null before this function
    // returns.
    Graphics::SetCurrent(&graphics);
    RenderSystem render;
    engine.AddSystem(&render);
    // Drawing is left to the RenderNow calls in the timed loop.
    engine.renderEnabled = false;
    GameObject* cam = engine.ActiveScene().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = OrthographicSize;
    camera->backgroundColor = Background;
    auto* field = engine.ActiveScene().CreateObject("Field")->AddComponent<SpriteRenderer>();
    field->SetSprite("field");
    field->size = {FieldWidth, FieldHeight};
    field->sortingOrder = -100;
    for (const Placed& p : sprites) {
        GameObject* o = engine.ActiveScene().CreateObject(p.art);
        o->transform()->localPosition = Vector3(p.at, 0);
        if (p.pose == 1) o->transform()->localScale = Vector3(-1, 1, 1);
        // A half turn about z gives the same picture as a flip on both axes, which is how
        // BareFrames draws this pose.
        if (p.pose == 2)
            o->transform()->localRotation = glm::angleAxis(glm::radians(180.f), Vector3(0, 0, 1));
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(p.art);
        r->size = p.size;
    }
    // One untimed frame runs the new scene through the engine before any drawing is measured.
    engine.RunFrame(1.f / 60.f);
    std::vector<double> times;
    // The first ten passes are warm-up and are not recorded: 120 frames means 130 passes and 120
    // times.
    for (int f = 0; f < frames + 10; ++f) {
        const auto t0 = Clock::now();
        graphics.BeginFrame(Color(0.10f, 0.12f, 0.16f, 1));
        engine.RenderNow();
        // SDL may only queue draw commands, so the flush brings the actual pixel work inside the
        // timed span.
        SDL_RenderFlush(graphics.Renderer());
        if (f >= 10) times.push_back(Ms(t0, Clock::now()));
    }
    Graphics::SetCurrent(nullptr);
    return times;
}

// Reads the whole SVG into memory and has SDL_image rasterise it for the asked pixel size. Returns
// null when the file gives no bytes or cannot be decoded; otherwise the caller owns the texture.
SDL_Texture* Rasterise(SDL_Renderer* r, const std::string& content, const char* art, int w, int h) {
    std::ifstream in(fs::path(content) / "art" / (std::string(art) + ".svg"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    // The stream reads svg's bytes in place, so that string has to stay alive and unchanged until
    // the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    // The sized SVG loader does not close the stream it is given, so it is closed here whether or
    // not decoding worked.
    if (rw) SDL_RWclose(rw);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    // The texture holds its own copy of the pixels, so the surface is no longer needed.
    SDL_FreeSurface(s);
    return t;
}

// A bare SDL loop: the same pictures, each rasterised once at its drawn size, copied as they are.
std::vector<double> BareFrames(const std::string& content, const std::vector<Placed>& sprites, int frames) {
    // The software renderer draws straight into this surface, so the surface must outlive the
    // renderer and is freed last.
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, ReferenceWidth, ReferenceHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas);
    const float ppu = ReferenceHeight / (2 * OrthographicSize);
    // Turns a world centre and size into a pixel rectangle; world y points up and pixel y down,
    // hence the subtraction. A 0.6 sprite at (1, 2) becomes 46 by 46 pixels with its corner at
    // (594, 783).
    auto rect = [&](Vector2 at, Vector2 size) {
        const int w = static_cast<int>(std::lround(size.x * ppu)),
                  h = static_cast<int>(std::lround(size.y * ppu));
        const float cx = ReferenceWidth * 0.5f + at.x * ppu, cy = ReferenceHeight * 0.5f - at.y * ppu;
        return SDL_Rect{static_cast<int>(std::lround(cx - w * 0.5f)),
                        static_cast<int>(std::lround(cy - h * 0.5f)), w, h};
    };
    const SDL_Rect fieldRect = rect({0, 0}, {FieldWidth, FieldHeight});
    SDL_Texture* field = Rasterise(r, content, "field", fieldRect.w, fieldRect.h);
    std::map<std::string, SDL_Texture*> textures;
    std::vector<SDL_Rect> rects;
    std::vector<SDL_Texture*> order;
    for (const Placed& p : sprites) {
        const SDL_Rect d = rect(p.at, p.size);
        // A new name starts as a null slot and is filled on first use. One texture per name is
        // enough because Layout gives every sprite the same size.
        SDL_Texture*& t = textures[p.art];
        if (!t) t = Rasterise(r, content, p.art, d.w, d.h);
        rects.push_back(d);
        order.push_back(t);
    }
    // The engine draws further up the field first; so does this loop.
    std::vector<std::size_t> byDepth(sprites.size());
    // Indices are sorted instead of the sprites, so sprites, rects and order stay lined up by
    // position.
    for (std::size_t i = 0; i < byDepth.size(); ++i) byDepth[i] = i;
    // Larger y comes first, so lower sprites are drawn over higher ones; the stable sort keeps
    // equal heights in layout order.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [&](std::size_t a, std::size_t b) { return sprites[a].at.y > sprites[b].at.y; });
    std::vector<double> times;
    for (int f = 0; f < frames + 10; ++f) {
        const auto t0 = Clock::now();
        // The colour given to BeginFrame in EngineFrames, in bytes: 0.10, 0.12 and 0.16 times 255
        // round to 26, 31 and 41.
        SDL_SetRenderDrawColor(r, 26, 31, 41, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, field, nullptr, &fieldRect);
        for (std::size_t i : byDepth) {
            const int pose = sprites[i].pose;
            // Plain sprites take the simple copy. The other poses use flips at angle 0, so no
            // rotation is computed for the half turn.
            if (pose == 0)
                SDL_RenderCopy(r, order[i], nullptr, &rects[i]);
            else
                SDL_RenderCopyEx(
                    r, order[i], nullptr, &rects[i], 0, nullptr,
                    pose == 1 ? SDL_FLIP_HORIZONTAL
                              : static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
        }
        SDL_RenderFlush(r);
        if (f >= 10) times.push_back(Ms(t0, Clock::now()));
    }
    for (auto& [name, t] : textures) SDL_DestroyTexture(t);
    SDL_DestroyTexture(field);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(canvas);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = CD_SOURCE_CONTENT;
    int frames = 120, battleZombies = 500;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--content") && more) {
            content = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && more) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--battle-zombies") && more) {
            battleZombies = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: render_bench [--content DIR] [--frames F] [--battle-zombies N]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::SetMinimumEchoLevel(LogLevel::Warning);
    SDL_Init(SDL_INIT_VIDEO);

    std::printf("render_bench: %d frames each, 1080x1920 software canvas\n", frames);
    std::printf("%8s %10s %10s %10s %10s %7s\n", "sprites", "engine ms", "eng p99", "bare ms", "bare p99",
                "ratio");
    for (int m : {100, 1000}) {
        const std::vector<Placed> sprites = Layout(m);
        const Stats e = Summarise(EngineFrames(content, sprites, frames));
        const Stats b = Summarise(BareFrames(content, sprites, frames));
        std::printf("%8d %10.3f %10.3f %10.3f %10.3f %7.2f\n", m, e.median, e.p99, b.median, b.p99,
                    b.median > 0 ? e.median / b.median : 0.0);
        std::fflush(stdout);
    }

    // The battle drawn headless, then drawn as a GPU draws it: rasters and text packed into atlas
    // pages and shapes from their white texel, where the draw calls a GPU gets are the batches.
    for (const bool gpu : {false, true}) {
        bench::BattleOptions options;
        options.content = content;
        options.zombies = battleZombies;
        options.gpuDrawing = gpu;
        bench::BenchBattle battle;
        if (!battle.Load(options)) {
            std::fprintf(stderr, "render_bench: the battle did not load\n");
            return 1;
        }
        for (int f = 0; f < 600; ++f) {
            battle.KeepZombiesComing();
            battle.Step();
        }
        std::vector<double> times;
        std::uint64_t allocations = 0;
        int calls = 0, batches = 0, mostBatches = 0;
        const int rastersBefore = battle.graphics().RastersMade();
        const bool trace = !gpu && std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;
        for (int f = 0; f < frames; ++f) {
            battle.KeepZombiesComing();
            battle.Step();
            const std::uint64_t a0 = bench::Allocations();
            if (trace) bench::TraceAllocations(true);
            const auto t0 = Clock::now();
            battle.Render();
            SDL_RenderFlush(battle.graphics().Renderer());
            times.push_back(Ms(t0, Clock::now()));
            if (trace) bench::TraceAllocations(false);
            allocations += bench::Allocations() - a0;
            calls += battle.graphics().DrawCallsThisFrame();
            batches += battle.graphics().BatchesThisFrame();
            mostBatches = std::max(mostBatches, battle.graphics().BatchesThisFrame());
        }
        const Stats s = Summarise(times);
        if (!gpu) {
            std::printf(
                "battle of %d zombies (%d live, %d troops): drawn in %.3f ms median, %.3f ms p99; %.0f draw "
                "calls, %.1f allocations a frame, %.1f rasters made a frame\n",
                battleZombies, battle.LiveZombies(), battle.LiveTroops(), s.median, s.p99,
                static_cast<double>(calls) / frames, static_cast<double>(allocations) / frames,
                static_cast<double>(battle.graphics().RastersMade() - rastersBefore) / frames);
        } else {
            std::printf(
                "the same drawn as on a GPU: %.0f SDL draws a frame in %.1f batches (at most %d), the draw "
                "calls "
                "a GPU gets; %d atlas pages; %.1f rasters made a frame\n",
                static_cast<double>(calls) / frames, static_cast<double>(batches) / frames, mostBatches,
                battle.graphics().Atlas().Pages(),
                static_cast<double>(battle.graphics().RastersMade() - rastersBefore) / frames);
        }
        std::fflush(stdout);
    }
    return 0;
}
