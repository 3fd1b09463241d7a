#pragma once
// Whole battles, headless: the engine's systems, the shipped content, and a level scene built the
// way the game builds one (the core's level builder, then BuildBattle).
#include <memory>
#include <string>
#include <vector>

#include "content/BattleContent.h"
#include "content/BattleLayers.h"
#include "content/SceneFiles.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "economy/PowerUpContainer.h"
#include "hints/FirstTimeHints.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/RenderSystem.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "pooling/ObjectPoolHandler.h"
#include "support/TestWorld.h"
#include "units/CannonAnimEvents.h"
#include "units/CastleHandler.h"
#include "units/CharacterHandler.h"

namespace e2e {

using namespace platform;
using namespace game;

// Headless drawing for a test that looks at its frames: the shipped art, current while it lives.
// The scenes go before the graphics do, since their pictures belong to them.
struct Drawing {
    explicit Drawing(Engine& e, const std::string& content = testing_support::ContentDir()) : engine(e) {
        GraphicsConfig config;
        config.headless = true;
        config.artDir = content + "/art";
        ok = graphics.Init(config);
        if (ok) Graphics::SetCurrent(&graphics);
        engine.renderEnabled = false;  // frames are drawn only when asked
    }
    ~Drawing() {
        engine.ActiveScene().Clear();
        engine.PersistentScene().Clear();
        Graphics::SetCurrent(nullptr);
        graphics.Shutdown();
    }
    // Draws the frame as it stands and keeps it as TempDir()/NAME.png.
    bool Shot(const std::string& name) {
        graphics.BeginFrame(Color::Black());
        engine.RenderNow();
        return graphics.SaveScreenshot(::testing::TempDir() + name + ".png");
    }

    Engine& engine;
    Graphics graphics;
    bool ok = false;
};

class Battle : public testing_support::TestWorld {
protected:
    // `content`: the folder to load, the shipped content by default.
    explicit Battle(const std::string& content = testing_support::ContentDir()) : input(false) {
        store.Open(":memory:");
        SettingsStore::SetCurrent(&store);
        TutorialManager::SetTutorialIndex(1);  // the tutorial has been seen: the start control starts at once
        FirstTimeHints::SeeAll();              // and so have the hints: no battle stops to explain
        for (System* s : std::initializer_list<System*>{&input, &nav, &physics, &animators, &render})
            engine.AddSystem(s);
        physics.LoadLayers(content + "/physics.json");
        animators.LoadAnimations(content + "/animations.json");
        audio.LoadClips(content + "/sounds.json");
        audio.LoadMusic(content + "/music.json");
        Audio::SetCurrent(&audio);
        Resources::Register<GameData>("GameData", std::make_shared<GameData>(GameData{0, 6}));
        loaded = LoadBattleContent(engine, content);
        CannonAnimEvents::ResetTotalThrown();
    }
    ~Battle() override {
        Resources::Unregister("GameData");
        Audio::SetCurrent(nullptr);
        SettingsStore::SetCurrent(nullptr);
    }

    // The pools a level lists: the cannon's troops, the zombies, and where projectiles go back.
    LevelContent Level(int castleHealth) {
        LevelContent c;
        c.baseCastleHealth = castleHealth;
        c.baseMeatRate = 1;
        c.baseMGridIndex = 4;
        c.playerCastle = Vector3(0, -8, 0);
        c.enemyCastle = Vector3(0, 8, 0);
        for (auto [type, name, count] : std::vector<std::tuple<ObjectPoolTypes, const char*, int>>{
                 {ObjectPoolTypes::Shooter, "Gunner", 30},
                 {ObjectPoolTypes::Zombie, "Zombie", 0},
                 {ObjectPoolTypes::Bullet, "Bullet", 0},
                 {ObjectPoolTypes::Arrows, "Arrow", 0},
                 {ObjectPoolTypes::ExplosiveBullet, "Shell", 0}}) {
            PoolContent p;
            p.objectPoolType = type;
            p.objectTemplate = engine.Templates().Find(name);
            p.count = count;
            c.pools.push_back(p);
        }
        return c;
    }

    // Loads a level scene of both builders and runs its first frame.
    void Load(const LevelContent& level, const LevelBattleContent& battle) {
        engine.SetSceneList({{"Startup", nullptr}, {"Level", [level, battle, this](Scene& s) {
                                                        BuildLevelScene(s, level);
                                                        built = BuildBattle(s, battle);
                                                    }}});
        engine.LoadSceneNow(1);
        Step();
        gm = GameManager::Instance();
        player = gm ? dynamic_cast<CastleHandler*>(gm->castleHandler.get()) : nullptr;
        enemy = gm ? dynamic_cast<CastleHandler*>(gm->enemyCastle.get()) : nullptr;
        if (gm)
            gm->OnGameOver.AddListener([this] {
                ++gameOvers;
                overAt = Time::time();
            });
    }

    // The finger: down in the lower middle of the screen, then slowly side to side.
    void Hold(bool on) {
        holding = on;
        if (!on) {
            input.injector = [](Input& in) { in.InjectPointerUp({540, 500}); };
            Step();
            input.injector = nullptr;
            return;
        }
        pressed = false;
        input.injector = [this](Input& in) {
            const float x = 540 + 220 * std::sin(Time::time() * 0.6f);
            if (lifting) {  // a frame up, as a finger that tapped an offer card
                lifting = false;
                in.InjectPointerUp({x, 500});
                return;
            }
            if (!pressed) {
                in.InjectPointerDown({x, 500});
                pressed = true;
            } else {
                in.InjectPointerMove({x, 500});
            }
        };
    }

    // The battle stands still while the between-wave offer is open: a player picks its first card.
    bool PickOffer() {
        const CanvasData* canvas = CanvasData::Instance();
        auto* offer = canvas ? dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get()) : nullptr;
        if (!offer || !offer->IsOpen()) return false;
        for (const auto& card : offer->powerupCards)
            if (card && card->gameObject()->activeInHierarchy() && card->buyButton) {
                card->buyButton->onClick.Raise();
                // The castle let go of the press held into the wait: the finger lifts and presses anew.
                lifting = holding;
                pressed = false;
                return true;
            }
        return false;
    }

    // Steps until `until` holds or `seconds` of game time pass, picking every offer; true when it
    // held. A clock that stands for good (nothing to pick) gives up after as many frames again.
    template <class F>
    bool RunUntil(float seconds, F until) {
        const float end = Time::time() + seconds;
        for (long frames = static_cast<long>(seconds * 120) + 600; Time::time() < end && frames > 0;
             --frames) {
            Step();
            if (until()) return true;
            PickOffer();
        }
        return false;
    }
    // `seconds` of battle, picking every offer.
    void Play(float seconds) {
        RunUntil(seconds, [] { return false; });
    }

    int LiveUnits(CharacterTeam team) {
        int n = 0;
        std::vector<CharacterHandler*> all;
        engine.ActiveScene().FindObjectsOfType(all);
        for (CharacterHandler* c : all)
            if (c->characterTeam == team && c->IsCharacterAlive()) ++n;
        return n;
    }

    SettingsStore store;
    InputSystem input;
    NavSystem nav;
    PhysicsSystem physics;
    AnimatorSystem animators;
    RenderSystem render;
    Audio audio;
    bool loaded = false;
    bool built = false;
    bool holding = false;
    bool pressed = false;
    bool lifting = false;
    GameManager* gm = nullptr;
    CastleHandler* player = nullptr;
    CastleHandler* enemy = nullptr;
    int gameOvers = 0;
    float overAt = -1;
};

}  // namespace e2e
