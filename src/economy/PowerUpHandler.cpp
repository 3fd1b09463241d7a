/*
 * Carries out battle boosts that can be called directly or by name through CallMethod. Some act at
 * once, on the card panel, the deployed troops or the castle. The others only build up state here:
 * a first call sets a flag and later calls add to a number, which for reach and damage is read
 * through eyesightValue and strengthValue.
 */
#include "economy/PowerUpHandler.h"

#include <utility>

#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "platform/Random.h"

namespace game {

void PowerUpHandler::ActivateRandomCards() {
    // TroopDeck is cast to a component because its game object is what gets hidden; if the cast
    // fails, the bar is left as it is.
    if (CanvasData* canvas = CanvasData::Instance())
        if (auto* deck = dynamic_cast<platform::Component*>(canvas->TroopDeck.get()))
            deck->gameObject()->SetActive(false);
    if (powerupPanel) powerupPanel->SetActive(true);
    // Shuffled as a copy, so the order set up in powerupCards stays as it was.
    std::vector<platform::Ref<platform::GameObject>> cards = powerupCards;
    const int n = static_cast<int>(cards.size());
    // Each place swaps with a random one from itself to the end, so no card is drawn twice. With
    // fewer than three cards, all that exist are shown.
    for (int i = 0; i < n; ++i)
        std::swap(cards[static_cast<std::size_t>(i)],
                  cards[static_cast<std::size_t>(platform::Random::Range(i, n))]);
    for (int i = 0; i < n && i < 3; ++i)
        if (cards[static_cast<std::size_t>(i)]) cards[static_cast<std::size_t>(i)]->SetActive(true);
}

void PowerUpHandler::IncreaseHealth() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (const auto& unit : gm->activePlayers) {
        if (!unit) continue;
        unit->ChangeTotalHealth(unit->TotalHealth() * healthMultiplierToIncrease);
        // Health is read after the total has changed, so whatever that call did to it is
        // multiplied too. A multiplier of 1.5 passes on 150 for a total of 100.
        unit->ChangeCurrentHealth(healthMultiplierToIncrease * unit->Health());
    }
}

void PowerUpHandler::ActivateHealthIncreaseOnZombieKill() {
    if (!isHealthOnZombieKillActive) {
        isHealthOnZombieKillActive = true;
        return;
    }
    // Three calls in all leave 10, as the first one only sets the flag.
    healthOnKill += 5;
}

void PowerUpHandler::RecoverCastle() {
    if (castleHandler) castleHandler->IncreaseHealth(100, false);
}

void PowerUpHandler::IncreaseEyesightSight() {
    if (!isEyesightPowerupActivated) {
        isEyesightPowerupActivated = true;
        return;
    }
    // With a step of 3, the value after one, two and three calls is 0, 3 and 6.
    // IncreaseStrengthSight counts the same way.
    _eyesightValue += eyesightIncreaseCount;
}

void PowerUpHandler::IncreaseStrengthSight() {
    if (!isStrengthPowerupActivated) {
        isStrengthPowerupActivated = true;
        return;
    }
    _strengthValue += strengthIncreaseCount;
}

// The names are matched exactly, and a new boost needs a line here to be callable by name. Names
// not listed go on to the base class.
bool PowerUpHandler::CallMethod(std::string_view name) {
    if (name == "ActivateRandomCards") return ActivateRandomCards(), true;
    if (name == "IncreaseHealth") return IncreaseHealth(), true;
    if (name == "ActivateHealthIncreaseOnZombieKill") return ActivateHealthIncreaseOnZombieKill(), true;
    if (name == "RecoverCastle") return RecoverCastle(), true;
    if (name == "IncreaseEyesightSight") return IncreaseEyesightSight(), true;
    if (name == "IncreaseStrengthSight") return IncreaseStrengthSight(), true;
    return Component::CallMethod(name);
}

}  // namespace game
