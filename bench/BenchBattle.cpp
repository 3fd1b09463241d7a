/*
 * Builds one level of the game without a window, adds zombies to it, starts the battle and then
 * advances it a frame at a time on request. Load has to succeed first, because Step, Render and
 * SceneObjects use the engine and graphics it creates. After that a caller tops up the field with
 * KeepZombiesComing and runs a frame with Step, during which the input system calls back into
 * Finger. The game's state is not held here but looked up through GameManager and
 * CharacterHandlerPool.
 */
#include "BenchBattle.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "content/BattleContent.h"
#include "content/DeploymentContent.h"
#include "content/GameContent.h"
#include "content/LevelInterface.h"
#include "content/SceneFiles.h"
#include "content/WaveContent.h"
#include "core/Enums.h"
#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "platform/ContentFile.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "units/CannonAnimEvents.h"
#include "units/CharacterHandler.h"
#include "waves/CharacterHandlerPool.h"
#include "waves/GateMultiplier.h"
#include "waves/PlayerAreaLine.h"

namespace fs = std::filesystem;
using namespace platform;

namespace bench {

BenchBattle::BenchBattle() = default;

// Members are destroyed in reverse order, so the audio and the systems go before the engine. The
// scenes are emptied here, while everything their objects may use still exists. The engine is null
// if Load was never called.
BenchBattle::~BenchBattle() {
    if (_engine) {
        _engine->ActiveScene().Clear();
        _engine->PersistentScene().Clear();
    }
    Audio::SetCurrent(nullptr);
    SettingsStore::SetCurrent(nullptr);
}

bool BenchBattle::Load(const BattleOptions& o) {
    Random::Seed(o.seed);
    // The conveyor has a generator of its own, so topping up the field draws nothing from the
    // game's random sequence.
    _conveyor.seed(o.seed);
    Time::Reset();
    _hold = o.hold;
    _zombies = o.zombies;
    _store.Open(":memory:");
    SettingsStore::SetCurrent(&_store);
    game::TutorialManager::SetTutorialIndex(1);  // seen: the start control starts the battle at once

    _engine = std::make_unique<Engine>();
    _graphics = std::make_unique<Graphics>();
    GraphicsConfig gc;
    gc.headless = true;
    gc.gpuDrawingInSoftware = o.gpuDrawing;
    gc.artDir = (fs::path(o.content) / "art").string();
    gc.fontPath = (fs::path(o.content) / "fonts" / "DejaVuSans-Bold.ttf").string();
    if (!_graphics->Init(gc)) return false;
    Graphics::SetCurrent(_graphics.get());

    _systems = std::make_unique<Systems>();
    Systems& y = *_systems;
    y.input.UseGraphicsMapping(_graphics.get());
    for (System* s : std::initializer_list<System*>{&y.input, &y.tweens, &y.nav, &y.physics, &y.animators,
                                                    &y.render, &y.ui, &y.transition})
        _engine->AddSystem(s);
    y.physics.LoadLayers((fs::path(o.content) / "physics.json").string());
    y.animators.LoadAnimations((fs::path(o.content) / "animations.json").string());
    _audio = std::make_unique<Audio>();
    _audio->LoadClips((fs::path(o.content) / "sounds.json").string());
    Audio::SetCurrent(_audio.get());

    // The game's own loaders, then the one level rebuilt the way the game builds it, with the zombies.
    if (!game::LoadBattleContent(*_engine, o.content) || !game::LoadGameContent(*_engine, o.content))
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "levels/level%02d.json", o.level);
    auto file = ContentFile::Load((fs::path(o.content) / name).string(), std::string("content/") + name);
    if (!file) return false;
    auto level = game::ReadLevelContent(*file);
    auto battle = level ? game::ReadLevelBattleContent(file->Root()["battle"]) : std::nullopt;
    auto waves = battle ? game::ReadLevelWaveContent(file->Root()) : std::nullopt;
    // Each reader runs only if the one before gave a value, so an empty waves stands for a failure
    // of any of the three.
    if (!waves || !file->Ok()) return false;
    level->baseCastleHealth = o.castleHealth;
    battle->playerCastle = level->playerCastle;
    battle->enemyCastle = level->enemyCastle;
    for (int i = 0; i < o.zombies; ++i)
        battle->zombies.push_back(
            {game::CharacterType::Melee, Vector2(Random::Range(-6.5f, 6.5f), Random::Range(-2.5f, 5.5f))});
    // The build function is kept in the engine's scene list and outlives these locals, so it
    // captures copies.
    const game::LevelContent lc = *level;
    const game::LevelBattleContent bc = *battle;
    const game::LevelWaveContent wc = *waves;
    const int index = o.level;
    // A scene's place in the list is its level number. Level 3 gives four entries: Startup at 0,
    // two Level entries with no builder as fillers, and the real one at 3. The level must
    // therefore be at least 1.
    std::vector<SceneEntry> scenes{{"Startup", nullptr}};
    for (int i = 1; i <= index; ++i) scenes.push_back({"Level", nullptr});
    scenes[static_cast<std::size_t>(index)].build = [lc, bc, wc](Scene& s) {
        game::BuildLevelScene(s, lc);
        if (game::BuildBattle(s, bc) && game::BuildWaves(s, wc)) {
            game::BuildLevelInterface(s, s.buildIndex());
            game::BuildDeployment(s);
        }
    };
    _engine->SetSceneList(std::move(scenes));
    // These totals are static and outlast a battle, and one process may load several in turn.
    game::CannonAnimEvents::ResetTotalThrown();
    game::GateMultiplier::ResetTotalCopies();
    _engine->LoadSceneNow(index);
    // Frames run without drawing; Render asks for a picture explicitly.
    _engine->renderEnabled = false;
    y.input.injector = [this](Input& in) { Finger(in); };
    Step();

    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) {
        Log::Error("bench: the level has no game manager");
        return false;
    }
    if (game::PlayerAreaLine* line = _engine->ActiveScene().FindObjectOfType<game::PlayerAreaLine>())
        line->gameObject()->SetActive(false);
    gm->StartBattle();
    Step();
    // A battle that did not start counts as a failed load.
    return gm->gameStarted;
}

void BenchBattle::Finger(Input& in) {
    game::GameManager* gm = game::GameManager::Instance();
    if (!_hold || !gm || !gm->gameStarted) return;
    // The app's hold driver: down on the field once the battle runs, then slowly side to side.
    _sweep += Time::unscaledDeltaTime();
    // The sine keeps x between 18% and 82% of the reference width, and one full sweep takes about
    // 10.5 seconds (2 pi / 0.6). The height stays fixed.
    const Vector2 p{ReferenceWidth * (0.5f + 0.32f * static_cast<float>(std::sin(_sweep * 0.6))),
                    ReferenceHeight * 0.35f};
    // Down is sent once and only moves follow, so the finger is never lifted.
    if (!_pressed) {
        in.InjectPointerDown(p);
        _pressed = true;
    } else {
        in.InjectPointerMove(p);
    }
}

void BenchBattle::Step() {
    // The step is fixed, not taken from the clock, so a slow machine still plays the same game
    // time per frame.
    _engine->RunFrame(1.f / 60.f);
}

void BenchBattle::KeepZombiesComing() {
    // Bottom lies below the lowest starting height, -2.5, so newly placed zombies walk some way
    // before they are carried up.
    constexpr float Bottom = -4.0f, Top = 5.5f;
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    // Anywhere along the top, as a spawn line would: they all walk at the same castle.
    auto alongTheTop = [this] { return -6.5f + 13.f * static_cast<float>(_conveyor() % 10001u) / 10000.f; };
    int alive = 0;
    for (const auto& r : gm->activeEnemies) {
        auto* u = dynamic_cast<game::CharacterHandler*>(r.get());
        // Entries that are null, dead or not characters neither count nor move.
        if (!u || !u->IsCharacterAlive()) continue;
        ++alive;
        Transform* t = u->transform();
        const Vector3 p = t->Position();
        if (p.y < Bottom) t->SetPosition(Vector3(alongTheTop(), Top, p.z));
    }
    // The fallen are replaced from the game's own pool, as a wave spawns them.
    game::CharacterHandlerPool* pool = game::CharacterHandlerPool::Instance();
    // With 100 wanted and 97 alive, three are added; with more than 100 alive, none is removed.
    // Without a pool, or when it gives nothing, the field stays short until the next call.
    for (; pool && alive < _zombies; ++alive) {
        game::CharacterHandler* z = pool->GetOrInstantiateEnemy(0, game::CharacterType::Melee);
        if (!z) break;
        z->transform()->SetPosition(Vector3(alongTheTop(), Top, 0));
        // The identity rotation, w first: a reused zombie may still be turned as it was when it
        // fell.
        z->transform()->SetRotation(Quaternion(1, 0, 0, 0));
        z->InitCharacter(0);
    }
}

void BenchBattle::Render() {
    _graphics->BeginFrame(Color(0.10f, 0.12f, 0.16f, 1));
    _engine->RenderNow();
}

namespace {
// Uses the same test as KeepZombiesComing, so the reported numbers agree with the count it tops
// up.
int Alive(const std::vector<Ref<game::IUnit>>& list) {
    int n = 0;
    for (const auto& r : list)
        if (auto* u = dynamic_cast<game::CharacterHandler*>(r.get()); u && u->IsCharacterAlive()) ++n;
    return n;
}
}  // namespace

int BenchBattle::LiveZombies() const {
    const game::GameManager* gm = game::GameManager::Instance();
    return gm ? Alive(gm->activeEnemies) : 0;
}

int BenchBattle::LiveTroops() const {
    const game::GameManager* gm = game::GameManager::Instance();
    return gm ? Alive(gm->activePlayers) : 0;
}

// Counts both scenes, so an object that moves to the persistent one is not missed when totals are
// compared over a run.
int BenchBattle::SceneObjects() {
    return _engine->ActiveScene().ObjectCount() + _engine->PersistentScene().ObjectCount();
}

}  // namespace bench
