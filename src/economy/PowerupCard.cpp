#include "economy/PowerupCard.h"

#include <algorithm>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "economy/ParametersManager.h"
#include "economy/PowerUpContainer.h"
#include "platform/Format.h"
#include "platform/RectTransform.h"

namespace game {

namespace {

void Show(const platform::Ref<platform::Text>& t, bool shown) {
    if (t) t->gameObject()->SetActive(shown);
}

}  // namespace

void PowerupCard::OnStart() {
    if (buyButton) buyButton->onClick.Add<&PowerupCard::OnPowerupSelected>(this);
}

void PowerupCard::InitializeThis(PowerupsManager& a_catalogue, int a_upgradeData) {
    catalogue = &a_catalogue;
    upgradeData = a_upgradeData;
    const PowerupUpDefinations* d = Definition();
    if (!d) return;
    if (TitleText) TitleText->text = d->name;
    GameManager* gm = GameManager::Instance();
    auto* params = gm ? dynamic_cast<ParametersManager*>(gm->playerParams.get()) : nullptr;
    const PowerupParameter* param = params ? params->GetParameterByType(d->upgradeType) : nullptr;
    if (IconImage && param) IconImage->sprite = param->icon;

    // A powerup that raises nothing countable (the one-wave flags) says what it does in its title.
    // The number is what buying it gives now (a second Meat crate's 15, not its +5).
    bool showIncrease = true;
    switch (d->powertype) {
        case PowerupType::PercentIncrement:
        case PowerupType::ValueIncrement: {
            const bool percent = d->powertype == PowerupType::PercentIncrement;
            const float gives = param ? d->Gives(*param)
                                      : static_cast<float>(percent ? d->percentIncrease : d->valueIncrease);
            percentIncrease = static_cast<int>(gives);
            if (PercentIncreaseText) PercentIncreaseText->text = IncreaseText(gives, percent);
            showIncrease = gives != 0;
            break;
        }
        case PowerupType::Temproary:
            // Both increases apply, one after the other.
            percentIncrease = d->valueIncrease;
            if (PercentIncreaseText)
                PercentIncreaseText->text =
                    "+" + std::to_string(d->valueIncrease) + " +" + std::to_string(d->percentIncrease) + "%";
            showIncrease = d->valueIncrease != 0 || d->percentIncrease != 0;
            break;
    }

    price = d->price;
    if (PriceText) PriceText->text = price == 0 ? "Free" : std::to_string(price);
    if (PriceIcon) PriceIcon->SetActive(price != 0);
    const CoinsManager* coins = CoinsManager::Instance();
    if (buyButton) buyButton->interactable = coins ? coins->coins() >= static_cast<float>(price) : price <= 0;

    // Level stars take the increase's place.
    if (d->maxLevel >= 2) {
        Show(PercentIncreaseText, false);
        if (StarsData) StarsData->SetActive(true);
        const int used = std::min(d->maxLevel, static_cast<int>(inactiveStars.size()));
        for (int i = 0; i < static_cast<int>(inactiveStars.size()); ++i) {
            platform::Toggle* star = inactiveStars[static_cast<std::size_t>(i)].get();
            if (!star) continue;
            star->gameObject()->SetActive(i < used);
            star->SetIsOnWithoutNotify(i < used && i < d->level);
            auto* rt = star->GetComponent<platform::RectTransform>();
            if (rt && starSpacing > 0)
                rt->anchoredPosition.x =
                    (static_cast<float>(i) - static_cast<float>(used - 1) * 0.5f) * starSpacing;
        }
    } else {
        Show(PercentIncreaseText, showIncrease);
        if (StarsData) StarsData->SetActive(false);
    }
}

std::string PowerupCard::IncreaseText(float gives, bool percent) {
    return "+" + platform::FormatFloat(gives) + (percent ? "%" : "");
}

void PowerupCard::OnPowerupSelected() {
    PowerupUpDefinations* d = Definition();
    if (!d) return;
    if (CoinsManager* coins = CoinsManager::Instance()) coins->removeCoins(price);
    d->Claim();
    ++_totalBought;
    if (powerUpContainer) powerUpContainer->CloseAndStartWave();
    if (GameManager* gm = GameManager::Instance(); gm && gm->waveManager) gm->waveManager->StartNextWave();
}

}  // namespace game
