#pragma once
// The unit world plus what a level's waves stand on: the enemy pool with a zombie template, the
// wave manager on a spawn line, the pool registry for the gates' copies, and a gate builder.
#include <string>
#include <vector>

#include "core/CanvasData.h"
#include "platform/Collider2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "pooling/ObjectPoolHandler.h"
#include "units/UnitKit.h"
#include "waves/CharacterHandlerPool.h"
#include "waves/GateMultiplier.h"
#include "waves/PlayerAreaLine.h"
#include "waves/WaveManager.h"

namespace wave_tests {

using namespace unit_tests;

// Stands for the between-wave offer panel: counts how often it is filled.
class CountingOffer : public Component, public IPowerupOffer {
    PLATFORM_COMPONENT(CountingOffer)
public:
    void Init() override { ++inits; }
    int OfferSize() const override { return 3; }
    int inits = 0;
};

class WaveWorld : public UnitWorld {
protected:
    WaveWorld() {
        zombieData = Data({3, 5, 8}, 1, 3, 4, ObjectPoolTypes::Zombie);
        MeleeHandler* z = Unit("ZombieTemplate", CharacterTeam::EnemyTeam, {0, 0}, zombieData);
        z->gameObject()->SetActive(false);
        pool = Make("CharacterHandlerPool")->AddComponent<CharacterHandlerPool>();
        pool->UnifiedCH = z;

        GameObject* line = Make("SpawnLine");
        line->transform()->SetPosition({0, 5, 0});
        waves = Make("WaveManager")->AddComponent<WaveManager>();
        waves->centerPoint = line->transform();
        waves->spawnRadius = 3;
        gm->waveManager = waves;
    }

    // Zombies of the waves: every active copy of the template.
    std::vector<CharacterHandler*> Spawned() {
        std::vector<CharacterHandler*> all, out;
        scene().FindObjectsOfType(all);
        for (CharacterHandler* c : all)
            if (c->characterTeam == CharacterTeam::EnemyTeam && c != pool->UnifiedCH.get()) out.push_back(c);
        return out;
    }

    // The canvas hub, with an offer panel or without one.
    CanvasData* Canvas(bool withOffer) {
        auto* canvas = Make("Canvas")->AddComponent<CanvasData>();
        if (withOffer) {
            GameObject* o = Make("Offer");
            o->SetActive(false);
            offer = o->AddComponent<CountingOffer>();
            canvas->powerupContainer = offer;
        }
        return canvas;
    }

    // The troops' pool, for the gates' copies.
    ObjectPoolHandler* TroopPool(int count) {
        troopTemplate = Unit<ShooterHandler>("TroopTemplate", CharacterTeam::PlayerTeam, {0, -20}, Data({3}),
                                             CombatType::Shooter);
        troopTemplate->gameObject()->SetActive(false);
        auto* pools = Make("ObjectPoolHandler")->AddComponent<ObjectPoolHandler>();
        PoolData p;
        p.objectPoolType = ObjectPoolTypes::Shooter;
        p.objectTemplate = troopTemplate->gameObject();
        p.count = count;
        pools->poolData.push_back(std::move(p));
        return pools;
    }

    // A gate as the level builder makes one: trigger, label, copy bounds, reaction animator.
    GateMultiplier* Gate(GateType type, int level, Vector2 at, Vector2 boundsSize = {0, 0}) {
        GameObject* o = Make(type == GateType::MultiplyGate ? "MultiplyGate" : "SubtractGate");
        o->layer = physics.LayerFromName("Gates");
        o->transform()->SetPosition({at, 0});
        o->AddComponent<BoxCollider2D>(Vector2(2, 0.5f))->SetIsTrigger(true);
        auto* gate = o->AddComponent<GateMultiplier>();
        gate->gateType = type;
        gate->gateLevel = level;
        gate->gateMultiplier = Make("Label", o->transform())->AddComponent<TextLabel>();
        gate->anim = Triggers(Make("Art", o->transform()), {"Trigger"});
        if (boundsSize.x > 0) {
            GameObject* b = Make("Bounds", o->transform());
            auto* sprite = b->AddComponent<SpriteRenderer>();
            sprite->size = boundsSize;
            sprite->SetEnabled(false);
            gate->spawnBoundries = sprite;
        }
        return gate;
    }

    // A live troop standing at `at`, as the cannon throws one.
    ShooterHandler* Thrown(Vector2 at, bool canMultiply = true) {
        auto* t =
            Unit<ShooterHandler>("Thrown", CharacterTeam::PlayerTeam, at, Data({3}), CombatType::Shooter);
        t->objectPoolType = ObjectPoolTypes::Shooter;
        t->canMultiply = canMultiply;
        return t;
    }

    std::shared_ptr<ItemData> zombieData;
    CharacterHandlerPool* pool = nullptr;
    WaveManager* waves = nullptr;
    CountingOffer* offer = nullptr;
    ShooterHandler* troopTemplate = nullptr;
};

}  // namespace wave_tests
