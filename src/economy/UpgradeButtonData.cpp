#include "economy/UpgradeButtonData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "economy/ExtensionClass.h"
#include "platform/Format.h"
#include "platform/SettingsStore.h"

namespace game {

using platform::FormatFloat;
using platform::SettingsStore;

namespace {
// A price past what a balance holds cannot be paid; a level past this would overflow the step.
constexpr float MaxPrice = 1e9f;
constexpr int MaxLevel = 1000;
}  // namespace

// With index 2 the keys are "priceCurrent21" and "LevelCurrent2"; changing either pattern would
// orphan progress already stored.
std::string UpgradeButtonData::PriceKey(int index) {
    return "priceCurrent" + std::to_string(index) + "1";
}

std::string UpgradeButtonData::LevelKey(int index) {
    return "LevelCurrent" + std::to_string(index);
}

float UpgradeButtonData::priceCurrent() const {
    // Until a purchase has been stored, DefaultPrice is the price.
    return SettingsStore::Current().GetFloat(PriceKey(index), static_cast<float>(DefaultPrice), 0, MaxPrice);
}

void UpgradeButtonData::SetpriceCurrent(float value) {
    SettingsStore::Current().SetFloat(PriceKey(index), value);
}

int UpgradeButtonData::LevelCurrent() const {
    return SettingsStore::Current().GetInt(LevelKey(index), 1, 1, MaxLevel);
}

void UpgradeButtonData::SetLevelCurrent(int value) {
    SettingsStore::Current().SetInt(LevelKey(index), value);
}

bool UpgradeButtonData::Maxed() const {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->UpgradeMaxed(UpgradeType);
}

void UpgradeButtonData::initializeButton() {
    // An upgrade that can no longer help shows where it stands and no price.
    const bool maxed = Maxed();
    if (Pricetxt) Pricetxt->text = maxed ? std::string(MaxedText) : ExtensionClass::ToKMB(priceCurrent());
    GameManager* gm = GameManager::Instance();
    if (!PerkText || !gm) return;
    const auto line = [&](const std::string& now, const std::string& next) {
        return maxed ? now + " " + std::string(AtMaxText) : now + " > " + next;
    };
    switch (UpgradeType) {
        case game::UpgradeType::MeatRate: {
            const float rate = gm->MeatRate();
            PerkText->text = line(FormatFloat(rate) + "/s", FormatFloat(rate + upgradeFactor) + "/s");
            break;
        }
        case game::UpgradeType::Grid: {
            const int cells = gm->GridIndex();
            PerkText->text =
                line(std::to_string(cells), FormatFloat(static_cast<float>(cells) + upgradeFactor));
            break;
        }
        case game::UpgradeType::CastleHealth: {
            const int health = gm->CastleHealth();
            PerkText->text =
                line(std::to_string(health), FormatFloat(static_cast<float>(health) + upgradeFactor));
            break;
        }
        default:
            break;
    }
}

void UpgradeButtonData::HandleClick() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    switch (UpgradeType) {
        case game::UpgradeType::CastleHealth:
            // The castle is raised by whole points: a factor of 12.9 passes 12.
            gm->UpgradeCastle(static_cast<int>(std::trunc(upgradeFactor)));
            break;
        case game::UpgradeType::Grid:
            gm->UpgradeGrids();  // always one cell, whatever the factor
            break;
        case game::UpgradeType::MeatRate:
            gm->UpgradeMeatRate(upgradeFactor);
            break;
        default:
            break;
    }
}

void UpgradeButtonData::OnClick() {
    if (Maxed()) return;  // it would charge for nothing
    // The effect, the coins, the price and the level land together or not at all: a game killed
    // between them would keep a free upgrade or a price out of step with its level.
    SettingsStore::Batch purchase(SettingsStore::Current());
    HandleClick();
    // Every button re-checks its price inside this call, before ours rises.
    if (CoinsManager* coins = CoinsManager::Instance()) coins->removeCoins(priceCurrent());
    PriceCalculations();
    SetLevelCurrent(std::min(LevelCurrent() + 1, MaxLevel));
    initializeButton();
}

void UpgradeButtonData::PriceCalculations() {
    // With priceBase 40 and pricegrowthFactor 10, a price of 100 goes to 140 at level 1, 190 at
    // level 2 and 250 at level 3. The absolute value keeps a negative factor from lowering the
    // price: 40 - 50 * 2 gives a step of 60.
    const int step = std::abs(priceBase + pricegrowthFactor * (LevelCurrent() - 1));
    SetpriceCurrent(priceCurrent() + static_cast<float>(step));
}

}  // namespace game
