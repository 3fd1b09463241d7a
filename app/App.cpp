#include "App.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "GameHooks.h"
#include "content/ContentCheck.h"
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

std::string ContentFolder(const Options& o) {
    char* base = SDL_GetBasePath();
    const std::string exeDir = base ? base : ".";
    SDL_free(base);
    return findContent(o, exeDir.c_str());
}

// What the folder holds, one line each, then every problem found; 1 when the game would refuse it.
int CheckContent(const Options& o) {
    const std::string content = ContentFolder(o);
    Log::SetEcho(false);
    const game::ContentCheck check = game::CheckContent(content);
    Log::SetEcho(true);
    std::printf("content: %s\n", content.c_str());
    for (const std::string& line : check.holds) std::printf("%s\n", line.c_str());
    for (const std::string& line : check.problems) std::printf("%s\n", line.c_str());
    std::printf("%d errors, %zu warnings\n", check.errors, check.problems.size() - std::size_t(check.errors));
    return check.errors > 0 ? 1 : 0;
}

// Everything a running game holds. In a browser it outlives Run: the page calls Step every frame.
struct Systems {
    InputSystem input{true};
    TweenSystem tweens;
    NavSystem nav;
    PhysicsSystem physics;
    AnimatorSystem animators;
    RenderSystem render;
    UISystem ui;
    SceneTransition transition;
};

// Each part is made where the desktop loop always made it, and they go in the reverse order.
struct Session {
    const Options o;
    SettingsStore store;
    std::unique_ptr<Engine> enginePart;
    std::unique_ptr<Graphics> graphicsPart;
    std::unique_ptr<Systems> systems;
    std::unique_ptr<Audio> audioPart;

    const double fixedStep = 1.0 / 60.0;
    long long frameBudget = -1;
    double secondsBudget = -1;
    std::chrono::steady_clock::time_point last;
    double elapsed = 0;
    long long frame = 0;
    bool shotFailed = false;  // a run asked for a screenshot it could not write
    Color clear{0.10f, 0.12f, 0.16f, 1};

    explicit Session(const Options& options) : o(options) {}
    // Scenes go before the services their hooks may still use, on every way out; the services then
    // take themselves down in reverse order.
    ~Session() {
        if (enginePart) {
            enginePart->ActiveScene().Clear();
            enginePart->PersistentScene().Clear();
        }
        Haptics::Shutdown();  // the rumble device closes before SDL goes down with the graphics
    }
    int Start();  // -1 once the game runs, else the exit code
    bool Step();  // one frame; false after the last
    int Finish();
};

// SDL falls back to its offscreen driver when no display answers, and the game would then play
// unseen at full speed. A driver the user chose is theirs.
bool DisplayFound() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    if (const char* chosen = SDL_getenv("SDL_VIDEODRIVER"); chosen && *chosen) return true;
#if defined(__linux__) && !defined(__ANDROID__)
    // Without either there is nothing to ask, and asking prints the display libraries' own errors.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return !driver.empty() && driver != "offscreen" && driver != "dummy";
#endif
}

int Session::Start() {
    if (!o.headless && !o.dumpStore && !DisplayFound()) {
        std::fprintf(
            stderr,
            "castle-defence: no display found; run it with --headless, e.g. --headless --store :memory: "
            "--seconds 10 --screenshot shot.png\n");
        return 2;
    }
    if (o.headless) {
        // Offscreen video and silent audio: nothing may need a display or a sound card.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    store.Open(o.store.empty() ? SettingsStore::DefaultPath() : o.store);
    SettingsStore::SetCurrent(&store);
    if (o.dumpStore) {
        std::printf("%s\n", store.DumpJson().c_str());
        return 0;
    }
    if (store.InMemory()) {
        // No store file (":memory:", or one the game may not write): no events file beside it either.
        Services::SetEventsPath(":memory:");
    } else if (!o.store.empty()) {
        fs::path events = fs::path(o.store).parent_path() / "events.jsonl";
        Services::SetEventsPath(events.string());
    }

    const std::string content = ContentFolder(o);
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        Log::Error("content folder not found: " + content);
        return 1;
    }
    // Everything is read from it: a folder without the build's scene list is not the game's content,
    // said in one line rather than one for each file it lacks.
    if (!fs::is_regular_file(fs::path(content) / "scenes.json", ec)) {
        Log::Error("content: " + content + " has no scenes.json; it is not the game's content folder");
        return 1;
    }
    Random::Seed(o.seedGiven ? o.seed
                             : static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
    Time::Reset();

    enginePart = std::make_unique<Engine>();
    graphicsPart = std::make_unique<Graphics>();
    Engine& engine = *enginePart;
    Graphics& graphics = *graphicsPart;
    GraphicsConfig gc;
    gc.headless = o.headless;
    gc.artDir = (fs::path(content) / "art").string();
    gc.fontPath = (fs::path(content) / "fonts" / "DejaVuSans-Bold.ttf").string();
    gc.iconSvg = (fs::path(content) / "art" / "app_icon.svg").string();
    // The phone's back key comes to the game (it pauses a battle) instead of closing it at once.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (!graphics.Init(gc)) {
        Log::Error("cannot open the display; try --headless");
        return 1;
    }
    Graphics::SetCurrent(&graphics);

    systems = std::make_unique<Systems>();
    Systems& y = *systems;
    y.input.UseGraphicsMapping(&graphics);
    for (System* s : std::initializer_list<System*>{&y.input, &y.tweens, &y.nav, &y.physics, &y.animators,
                                                    &y.render, &y.ui, &y.transition})
        engine.AddSystem(s);
    // Every unit needs its layers and its animations: without them the level would be half built, and
    // each thing that looked for one would add a line to the one that said why.
    if (!y.physics.LoadLayers((fs::path(content) / "physics.json").string()) ||
        !y.animators.LoadAnimations((fs::path(content) / "animations.json").string()))
        return 1;

    audioPart = std::make_unique<Audio>();
    Audio& audio = *audioPart;
    audio.Init();
    audio.LoadClips((fs::path(content) / "sounds.json").string());
    audio.LoadMusic((fs::path(content) / "music.json").string());
    Audio::SetCurrent(&audio);

    // --level is checked against the build once its content is read, and refused like any bad option.
    Options loading = o;
    loading.level.reset();
    bool ok = o.demo ? BuildDemo(engine, content) : LoadGame(engine, content, loading);
    if (!ok) return 1;
    if (o.level && !o.demo) {
        const int lastLevel = engine.SceneCount() - 1;
        if (*o.level > lastLevel) {
            std::fprintf(stderr, "castle-defence: --level: expected a level from 1 to %d, got %d\n%s",
                         lastLevel, *o.level, Usage());
            return 2;
        }
        game::SetLevelOverride(*o.level);
    }
    engine.LoadSceneNow(0);
    // The hold driver's finger lands after the frame's real events, in the same frame.
    y.input.injector = [this](Input& in) { GameFrameBegin(*enginePart, o, in); };

    frameBudget = o.frames    ? *o.frames
                  : o.seconds ? static_cast<long long>(*o.seconds / fixedStep + 0.5)
                              : -1;
    secondsBudget = o.seconds ? *o.seconds : -1;
    last = std::chrono::steady_clock::now();
    // Headless runs draw only the frame that is kept: software rendering costs more than the game.
    engine.renderEnabled = !o.headless;
    return -1;
}

// While nothing on screen moves, a frame comes this often, or at once when an event arrives.
constexpr double StillFrameSeconds = 0.25;

#ifdef __EMSCRIPTEN__
bool EventsWaiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}
#endif

bool Session::Step() {
    Engine& engine = *enginePart;
    Graphics& graphics = *graphicsPart;
    double dt = fixedStep;
    // A still screen (a panel, the pause, the map) is not drawn again, and its frames slow down to
    // a few a second: the game sleeps until an event or the next of those frames is due.
    const bool still = !o.headless && frame > 0 && graphics.LooksStill();
    if (still) {
        const double due = StillFrameSeconds -
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count();
#ifdef __EMSCRIPTEN__
        // The page calls every animation frame; this one has nothing to do.
        if (due > 0 && !EventsWaiting()) return true;
#else
        if (due > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(due * 1000) + 1);
#endif
    }
    if (!o.headless) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (frame == 0) dt = fixedStep;
    }
    if (!o.headless) graphics.BeginFrame(clear, still);
    engine.RunFrame(static_cast<float>(dt));
    audioPart->Update(static_cast<float>(dt));
    ++frame;
    elapsed += dt;
    // In the game Escape opens the pause screen, whose Quit game ends the run; the demo has no such screen.
    bool quit = engine.quitRequested || Input::quitRequested() || (o.demo && Input::escapePressed()) ||
                GameWantsQuit(o);
    bool budgetSpent =
        o.headless ? (frameBudget >= 0 && frame >= frameBudget)
                   : ((o.frames && frame >= frameBudget) || (secondsBudget >= 0 && elapsed >= secondsBudget));
#ifdef __EMSCRIPTEN__
    // A page that stops its loop only freezes: in a browser the game runs until the tab closes.
    if (!o.headless) quit = budgetSpent = false;
#endif
    const bool finalFrame = quit || budgetSpent || (o.headless && frameBudget < 0 && frame >= 60 * 60 * 10);
    // A dry run that came out different (or whose picture is wanted) is drawn for real after all.
    if ((finalFrame && o.headless && !o.screenshot.empty()) ||
        (still && (!graphics.DryRunMatches() || (finalFrame && !o.screenshot.empty())))) {
        graphics.BeginFrame(clear);
        engine.RenderNow();
    }
    if (finalFrame && !o.screenshot.empty()) {
        // A failure has said why in its own line.
        if (graphics.SaveScreenshot(o.screenshot, o.screenshotWidth))
            Log::Info("screenshot: " + o.screenshot);
        else
            shotFailed = true;
    }
    if (!o.headless) graphics.Present();
    return !finalFrame;
}

int Session::Finish() {
    PrintSummary(*enginePart, o, elapsed);
    return shotFailed ? 1 : 0;
}

}  // namespace

int Run(const Options& o) {
    if (o.checkContent) return CheckContent(o);
    auto session = std::make_unique<Session>(o);
    if (int code = session->Start(); code >= 0) return code;
#ifdef __EMSCRIPTEN__
    if (!o.headless) {
        // The page drives the frames from here on and keeps the session for as long as it lives;
        // this call does not return.
        emscripten_set_main_loop_arg([](void* s) { static_cast<Session*>(s)->Step(); }, session.release(), 0,
                                     true);
    }
#endif
    while (session->Step()) {
    }
    return session->Finish();
}

}  // namespace app
