#pragma once
// A second, simpler set of battle boosts that interface buttons can call: a troop health multiplier,
// castle recovery, and reach and damage bonuses that every player troop adds at every use. Nothing
// in the battle flow calls these; the bonuses start at 0 with the scene and only grow.
#include <string_view>
#include <vector>

#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace game {

class PowerUpHandler : public platform::Component, public IPowerUpBonuses {
    PLATFORM_COMPONENT(PowerUpHandler)
public:
    platform::Ref<ICastle> castleHandler;  // healed by RecoverCastle
    platform::Ref<platform::GameObject> powerupPanel;
    std::vector<platform::Ref<platform::GameObject>> powerupCards;  // at least three
    float healthMultiplierToIncrease = 1;
    int healthOnKill = 0;  // grows by 5 on each repeated activation; nothing reads it
    bool isHealthOnZombieKillActive = false;
    int eyesightIncreaseCount = 0;
    bool isEyesightPowerupActivated = false;
    int strengthIncreaseCount = 0;
    bool isStrengthPowerupActivated = false;

    int eyesightValue() const override { return _eyesightValue; }
    int strengthValue() const override { return _strengthValue; }

    // Hides the card bar, shows the panel and three of its cards at random.
    void ActivateRandomCards();
    // Multiplies every deployed troop's total health, then heals it by the same factor.
    void IncreaseHealth();
    void ActivateHealthIncreaseOnZombieKill();
    void RecoverCastle();  // 100 points, capped, no effect
    // The first call only arms the bonus; every later one adds its step.
    void IncreaseEyesightSight();
    void IncreaseStrengthSight();

    bool CallMethod(std::string_view name) override;

private:
    int _eyesightValue = 0;
    int _strengthValue = 0;
};

}  // namespace game
