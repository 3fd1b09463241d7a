#include "App.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "GameHooks.h"
#include "content/GameContent.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/RenderSystem.h"
#include "platform/SceneTransition.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"

namespace fs = std::filesystem;
using namespace platform;

namespace app {

namespace {

std::string findContent(const Options& o, const char* argv0Dir) {
    if (!o.content.empty()) return o.content;
    if (const char* env = std::getenv("CD_CONTENT"); env && *env) return env;
    fs::path installed = fs::path(argv0Dir) / ".." / "share" / "castle-defence" / "content";
    std::error_code ec;
    if (fs::is_directory(installed, ec)) return installed.string();
    if (fs::is_directory(CD_SOURCE_CONTENT, ec)) return CD_SOURCE_CONTENT;
    return "content";
}

}  // namespace

int Run(const Options& o) {
    if (o.headless) {
        // Offscreen video and silent audio: nothing may need a display or a sound card.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    SettingsStore store;
    store.Open(o.store.empty() ? SettingsStore::DefaultPath() : o.store);
    SettingsStore::SetCurrent(&store);
    if (o.dumpStore) {
        std::printf("%s\n", store.DumpJson().c_str());
        return 0;
    }
    if (o.store == ":memory:") {
        Services::SetEventsPath(":memory:");  // a run that leaves no files behind
    } else if (!o.store.empty()) {
        fs::path events = fs::path(o.store).parent_path() / "events.jsonl";
        Services::SetEventsPath(events.string());
    }

    char* base = SDL_GetBasePath();
    std::string exeDir = base ? base : ".";
    SDL_free(base);
    const std::string content = findContent(o, exeDir.c_str());
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        Log::Error("content folder not found: " + content);
        return 1;
    }
    Random::Seed(o.seedGiven ? o.seed
                             : static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
    Time::Reset();

    Engine engine;
    Graphics graphics;
    GraphicsConfig gc;
    gc.headless = o.headless;
    gc.artDir = (fs::path(content) / "art").string();
    if (!graphics.Init(gc)) {
        Log::Error("cannot open the display; try --headless");
        return 1;
    }
    Graphics::SetCurrent(&graphics);

    InputSystem input(true);
    input.UseGraphicsMapping(&graphics);
    TweenSystem tweens;
    NavSystem nav;
    PhysicsSystem physics;
    AnimatorSystem animators;
    RenderSystem render;
    UISystem ui;
    SceneTransition transition;
    for (System* s : std::initializer_list<System*>{&input, &tweens, &nav, &physics, &animators, &render, &ui,
                                                    &transition})
        engine.AddSystem(s);
    physics.LoadLayers((fs::path(content) / "physics.json").string());
    animators.LoadAnimations((fs::path(content) / "animations.json").string());

    Audio audio;
    audio.Init();
    audio.LoadClips((fs::path(content) / "sounds.json").string());
    Audio::SetCurrent(&audio);
    // Scenes go before the services their hooks may still use, on every way out from here on; the
    // services then take themselves down in reverse order.
    struct SceneTeardown {
        Engine& engine;
        ~SceneTeardown() {
            engine.ActiveScene().Clear();
            engine.PersistentScene().Clear();
        }
    } teardown{engine};

    // --level is checked against the build once its content is read, and refused like any bad option.
    Options loading = o;
    loading.level.reset();
    bool ok = o.demo ? BuildDemo(engine, content) : LoadGame(engine, content, loading);
    if (!ok) return 1;
    if (o.level && !o.demo) {
        const int last = engine.SceneCount() - 1;
        if (*o.level > last) {
            std::fprintf(stderr, "castle-defence: --level: expected a level from 1 to %d, got %d\n%s", last,
                         *o.level, Usage());
            return 2;
        }
        game::SetLevelOverride(*o.level);
    }
    engine.LoadSceneNow(0);
    // The hold driver's finger lands after the frame's real events, in the same frame.
    input.injector = [&](Input& in) { GameFrameBegin(engine, o, in); };

    const double fixedStep = 1.0 / 60.0;
    const long long frameBudget = o.frames    ? *o.frames
                                  : o.seconds ? static_cast<long long>(*o.seconds / fixedStep + 0.5)
                                              : -1;
    const double secondsBudget = o.seconds ? *o.seconds : -1;
    bool shotFailed = false;
    auto last = std::chrono::steady_clock::now();
    double elapsed = 0;
    long long frame = 0;
    Color clear(0.10f, 0.12f, 0.16f, 1);
    // Headless runs draw only the frame that is kept: software rendering costs more than the game.
    engine.renderEnabled = !o.headless;
    for (;;) {
        double dt = fixedStep;
        if (!o.headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            if (frame == 0) dt = fixedStep;
        }
        if (!o.headless) graphics.BeginFrame(clear);
        engine.RunFrame(static_cast<float>(dt));
        ++frame;
        elapsed += dt;
        const bool quit =
            engine.quitRequested || Input::quitRequested() || Input::escapePressed() || GameWantsQuit();
        const bool budgetSpent = o.headless ? (frameBudget >= 0 && frame >= frameBudget)
                                            : ((o.frames && frame >= frameBudget) ||
                                               (secondsBudget >= 0 && elapsed >= secondsBudget));
        const bool finalFrame =
            quit || budgetSpent || (o.headless && frameBudget < 0 && frame >= 60 * 60 * 10);
        if (finalFrame && o.headless && !o.screenshot.empty()) {
            graphics.BeginFrame(clear);
            engine.RenderNow();
        }
        if (finalFrame && !o.screenshot.empty()) {
            if (graphics.SaveScreenshot(o.screenshot)) {
                Log::Info("screenshot: " + o.screenshot);
            } else {
                Log::Error("could not write the screenshot " + o.screenshot);
                shotFailed = true;
            }
        }
        if (!o.headless) graphics.Present();
        if (finalFrame) break;
    }

    PrintSummary(engine, o, elapsed);
    return shotFailed ? 1 : 0;
}

}  // namespace app
