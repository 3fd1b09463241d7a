/*
 * Builds a battle around the test engine: the constructor adds the physics, navigation and
 * animator systems and a manager object, and helpers then assemble units, castles, floating texts
 * and animators in the scene. Layer names have to be loaded first, since the helpers stamp layers
 * and opponent masks onto what they make. The helpers wire objects together but do not start them:
 * a unit waits for its initialisation, and a castle takes its health on the first step. Castles
 * are also written into the shared game manager, so the order in which a test makes them matters.
 */
#pragma once
// A battle-sized world for unit tests: physics with the shipped layers, navigation, a game manager,
// an in-memory store, and helpers that put together small units and castles the way the templates do.
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Collider2D.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/SettingsStore.h"
#include "platform/TextLabel.h"
#include "presentation/FloatingTet.h"
#include "presentation/FloatingTextManager.h"
#include "support/TestWorld.h"
#include "units/CastleHandler.h"
#include "units/CharacterCanvas.h"
#include "units/CharacterHandler.h"
#include "units/DetectionSensor.h"
#include "units/HealerHandler.h"
#include "units/MeleeHandler.h"
#include "units/ShooterHandler.h"

namespace unit_tests {

using namespace platform;
using namespace game;

// The battle's layers as the level builder sets them up (content/BattleLayers.h), looked up here so
// these tests need nothing of the content library.
struct Layers {
    // An index is -1 until SetUpBattleLayers fills it. The masks shift by these indices, and a
    // shift by -1 is undefined, so ask for them only after the lookup. With zombies at 3 and
    // enemyCastle at 5, say, TroopOpponents gives 8 | 32 = 40.
    int troops = -1, zombies = -1, playerCastle = -1, enemyCastle = -1, projectiles = -1;
    int troopSensors = -1, zombieSensors = -1;
    std::uint32_t TroopOpponents() const { return (1u << zombies) | (1u << enemyCastle); }
    std::uint32_t ZombieOpponents() const { return (1u << troops) | (1u << playerCastle); }
};

// The names must already be loaded into the physics system, so LoadLayers comes before this call.
// Projectiles are kept from colliding with troops and the player's castle, so they pass through
// the player's own side.
inline Layers SetUpBattleLayers(PhysicsSystem& physics) {
    Layers l;
    l.troops = physics.LayerFromName("Troops");
    l.zombies = physics.LayerFromName("Zombies");
    l.playerCastle = physics.LayerFromName("PlayerCastle");
    l.enemyCastle = physics.LayerFromName("EnemyCastle");
    l.troopSensors = physics.LayerFromName("TroopSensors");
    l.zombieSensors = physics.LayerFromName("ZombieSensors");
    l.projectiles = physics.LayerFromName("Projectiles");
    physics.SetLayersCollide(l.projectiles, l.troops, false);
    physics.SetLayersCollide(l.projectiles, l.playerCastle, false);
    return l;
}

// One level per entry: health, damage, attack distance, sight.
inline std::shared_ptr<ItemData> Data(std::vector<float> healths, float damage = 1, float distance = 3,
                                      float sight = 4, ObjectPoolTypes pool = ObjectPoolTypes::Shooter) {
    // Data({5, 7, 9}) gives levels 0, 1 and 2 with 5, 7 and 9 health, and the other values are the
    // same at each level. An empty list gives no level, not even level 0.
    auto d = std::make_shared<ItemData>();
    d->troopPoolType = pool;
    for (float h : healths) {
        Params p;
        p.health = h;
        p.attacksDamage = damage;
        p.attackDistance = distance;
        p.detectionRadius = sight;
        p.walkSpeed = 2;
        p.timeIntervalBetweenAttacks = 0.5f;
        d->TroopParams.push_back(p);
    }
    return d;
}

// GoogleTest makes a new object of this class for each test, so the store, the systems and the
// game data start afresh. The process-wide hooks would outlive it (settings store, audio, the
// GameData resource), so the destructor takes them down.
class UnitWorld : public testing_support::TestWorld {
protected:
    UnitWorld() {
        store.Open(":memory:");
        SettingsStore::SetCurrent(&store);
        engine.AddSystem(&physics);
        engine.AddSystem(&nav);
        engine.AddSystem(&animators);
        physics.LoadLayers(testing_support::ContentDir() + "/physics.json");
        layers = SetUpBattleLayers(physics);
        Resources::Register<GameData>("GameData", gameData);
        GameObject* root = Make("Managers");
        gm = root->AddComponent<GameManager>();
        gm->baseCastleHealth = 100;
        coins = root->AddComponent<CoinsManager>();
    }
    // The body runs before the members are destroyed, so the store is unhooked while it still
    // exists. Audio is reset for derived fixtures that set their own.
    ~UnitWorld() override {
        Resources::Unregister("GameData");
        SettingsStore::SetCurrent(nullptr);
        Audio::SetCurrent(nullptr);
    }

    // A unit as the templates build one: body, agent, sight child, health bar child.
    template <class H = MeleeHandler>
    H* Unit(const std::string& name, CharacterTeam team, Vector2 at, std::shared_ptr<ItemData> data,
            CombatType combat = CombatType::Melee) {
        // The fields are filled before a frame runs, so the handler has its team, data and
        // colliders at its first run. The unit comes back uninitialised: a test that needs it at a
        // level calls InitCharacter itself.
        GameObject* o = Make(name);
        o->layer = team == CharacterTeam::PlayerTeam ? layers.troops : layers.zombies;
        o->transform()->SetPosition({at, 0});
        o->AddComponent<Rigidbody2D>();
        auto* body = o->AddComponent<CircleCollider2D>(0.3f);
        auto* agent = o->AddComponent<NavAgent>();
        agent->SetEnabled(false);
        H* h = o->AddComponent<H>();
        h->characterTeam = team;
        h->combatType = combat;
        h->characterData = std::move(data);
        h->opponentLayerMask =
            team == CharacterTeam::PlayerTeam ? layers.TroopOpponents() : layers.ZombieOpponents();
        h->aiAgent = agent;
        h->characterCollider = body;

        // Sight is a child with its own layer and trigger, so it can be switched off, as at a
        // unit's death, without touching the body.
        GameObject* sight = Make(name + "/Sensor", o->transform());
        sight->layer = team == CharacterTeam::PlayerTeam ? layers.troopSensors : layers.zombieSensors;
        auto* trigger = sight->AddComponent<CircleCollider2D>(1.f);
        trigger->SetIsTrigger(true);
        trigger->SetQueryTrigger(true);
        auto* sensor = sight->AddComponent<DetectionSensor>();
        sensor->detectionCollider = trigger;
        h->detectionSensor = sensor;

        h->characterCanvas = Bar(name, o->transform());
        return h;
    }

    CharacterCanvas* Bar(const std::string& name, Transform* parent) {
        GameObject* c = Make(name + "/Canvas", parent);
        auto* canvas = c->AddComponent<CharacterCanvas>();
        GameObject* panel = Make(name + "/Panel", c->transform());
        GameObject* fill = Make(name + "/Fill", panel->transform());
        canvas->healthPanel = panel;
        canvas->fillBarImage = fill->AddComponent<WorldFillBar>();
        canvas->HealthText = panel->AddComponent<TextLabel>();
        return canvas;
    }

    // A castle with a box body; it takes its health from the game manager at its first run.
    CastleHandler* Castle(const std::string& name, CharacterTeam team, Vector2 at) {
        GameObject* o = Make(name);
        o->layer = team == CharacterTeam::PlayerTeam ? layers.playerCastle : layers.enemyCastle;
        o->transform()->SetPosition({at, 0});
        auto* box = o->AddComponent<BoxCollider2D>(Vector2(4, 1));
        auto* castle = o->AddComponent<CastleHandler>();
        castle->castleTeam = team;
        castle->collider = box;
        castle->characterCanvas = Bar(name, o->transform());
        castle->UpgradeParticleSystem =
            Make(name + "/Upgrade", o->transform())->AddComponent<ParticleEffect>();
        castle->UpgradeParticleSystem->playOnEnable = false;
        castle->CollapsePS = Make(name + "/Collapse", o->transform())->AddComponent<ParticleEffect>();
        castle->CollapsePS->playOnEnable = false;
        // The manager holds one castle for each side, so the last one made replaces the earlier. A
        // test with two enemy castles has to set enemyCastle again if it means the first.
        if (team == CharacterTeam::PlayerTeam)
            gm->castleHandler = gm->baseCastle = castle;
        else
            gm->enemyCastle = castle;
        return castle;
    }

    // The floating texts the castle shows its hits with.
    FloatingTextManager* Texts(int count) {
        GameObject* o = Make("FloatingTexts");
        auto* manager = o->AddComponent<FloatingTextManager>();
        for (int i = 0; i < count; ++i) {
            GameObject* t = Make("Text" + std::to_string(i), o->transform());
            auto* ft = t->AddComponent<FloatingTet>();
            ft->text = t->AddComponent<TextLabel>();
            ft->textManager = manager;
            // A hidden text is a free one, so count is the number of hits that can be shown at the
            // same time.
            t->SetActive(false);
            manager->floatingtextsDefined.emplace_back(ft);
        }
        return manager;
    }

    // An animator whose controller has the given triggers, each leading to a state of that name.
    Animator* Triggers(GameObject* o, std::vector<std::string> triggers) {
        // For the single trigger Hit this writes the states Idle and Hit and one transition from
        // any state to Hit. Idle comes first, so each further state can begin with a comma, while
        // the transitions need the check for an empty string. Names go in unescaped and must be
        // plain text. The clips of length 10 keep a triggered state current long enough to be
        // read.
        std::string states = "{\"name\": \"Idle\", \"clip\": {\"length\": 1, \"loop\": true}}";
        std::string transitions;
        for (const auto& t : triggers) {
            states += ", {\"name\": \"" + t + "\", \"clip\": {\"length\": 10}}";
            if (!transitions.empty()) transitions += ", ";
            transitions +=
                "{\"from\": \"any\", \"to\": \"" + t + "\", \"conditions\": [{\"trigger\": \"" + t + "\"}]}";
        }
        const std::string name = "test_" + o->name;
        animators.LoadAnimationsText("{\"controllers\": {\"" + name + "\": {\"states\": [" + states +
                                         "], \"transitions\": [" + transitions + "]}}}",
                                     "test");
        auto* a = o->AddComponent<Animator>();
        a->controllerName = name;
        return a;
    }

    void StartBattle() { gm->StartWave(); }

    SettingsStore store;
    PhysicsSystem physics;
    NavSystem nav;
    AnimatorSystem animators;
    Layers layers;
    std::shared_ptr<GameData> gameData = std::make_shared<GameData>(GameData{25, 10});
    // Castle and StartBattle go through this pointer. A test that clears the scene has to make a
    // new GameManager and store it here before calling them.
    GameManager* gm = nullptr;
    CoinsManager* coins = nullptr;
};

}  // namespace unit_tests
