/*
 * Fills one offer card from a catalogue definition and carries out its purchase. InitializeThis
 * has to run first: it stores the catalogue and position that Definition() looks up later, and
 * captures the price that OnPowerupSelected charges. Running values come from the
 * ParametersManager reached through the GameManager; without it the value and percent kinds show
 * the definition's raw amounts. A tap then pays, claims, counts the purchase, closes the panel and
 * starts the next wave, in that order.
 */
#include "economy/PowerupCard.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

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

// The search resumes past the inserted text, so a value that contains its own key cannot loop
// forever. With "2" and "5", "{0} of {1} taken" becomes "2 of 5 taken"; when b is left out, a
// "{1}" is simply removed.
std::string Filled(std::string pattern, std::string_view a, std::string_view b = {}) {
    for (auto [key, value] : {std::pair<std::string_view, std::string_view>{"{0}", a}, {"{1}", b}})
        for (std::size_t at = pattern.find(key); at != std::string::npos;
             at = pattern.find(key, at + value.size()))
            pattern.replace(at, key.size(), value);
    return pattern;
}

}  // namespace

void PowerupCard::OnStart() {
    if (buyButton) buyButton->onClick.Add<&PowerupCard::OnPowerupSelected>(this);
}

void PowerupCard::InitializeThis(PowerupsManager& a_catalogue, int a_upgradeData) {
    // Both fields are set before Definition() is called because it looks the entry up through
    // them. A position outside the catalogue leaves the widgets as they were.
    catalogue = &a_catalogue;
    upgradeData = a_upgradeData;
    const PowerupUpDefinations* d = Definition();
    if (!d) return;
    if (TitleText) TitleText->text = d->name;
    GameManager* gm = GameManager::Instance();
    auto* params = gm ? dynamic_cast<ParametersManager*>(gm->playerParams.get()) : nullptr;
    const PowerupParameter* param = params ? params->GetParameterByType(d->upgradeType) : nullptr;
    if (IconImage && param) IconImage->sprite = param->icon;

    // The amount buying it gives now (a second Meat crate's 15, not its +5), and the bare label a
    // kind without words shows.
    std::string amount, bare;
    bool counts = true;
    switch (d->powertype) {
        case PowerupType::PercentIncrement:
        case PowerupType::ValueIncrement: {
            const bool percent = d->powertype == PowerupType::PercentIncrement;
            const float gives = param ? d->Gives(*param)
                                      : static_cast<float>(percent ? d->percentIncrease : d->valueIncrease);
            percentIncrease = static_cast<int>(gives);
            bare = IncreaseText(gives, percent);
            // Drops the leading plus, so "+15" goes into the kind's words as "15".
            amount = bare.substr(1);
            counts = gives != 0;
            break;
        }
        case PowerupType::Temproary:
            // Both increases apply, one after the other.
            percentIncrease = d->valueIncrease;
            // With 5 and 20 the amount reads "5 + 20%" and the bare label "+5 +20%".
            amount = std::to_string(d->valueIncrease) + " + " + std::to_string(d->percentIncrease) + "%";
            bare = "+" + std::to_string(d->valueIncrease) + " +" + std::to_string(d->percentIncrease) + "%";
            counts = d->valueIncrease != 0 || d->percentIncrease != 0;
            break;
    }
    // "+5" says nothing of what: the kind's words say it, and an effect without an amount (the
    // one-wave flags) is shown too.
    const std::string effect = param ? param->effect : std::string();
    // Words with a "{0}" are not used for a zero amount. The bare label does not replace them
    // either, since showIncrease needs an empty effect for that, so the whole line is hidden.
    const bool worded = !effect.empty() && (counts || effect.find("{0}") == std::string::npos);
    if (PercentIncreaseText) PercentIncreaseText->text = worded ? Filled(effect, amount) : bare;
    const bool showIncrease = worded || (effect.empty() && counts);
    if (WhenText) WhenText->text = param ? param->when : std::string();
    Show(WhenText, param && !param->when.empty());

    price = d->price;
    if (PriceText) PriceText->text = price == 0 ? "Free" : std::to_string(price);
    if (PriceIcon) PriceIcon->SetActive(price != 0);
    const CoinsManager* coins = CoinsManager::Instance();
    // Without a CoinsManager only a free card can be bought.
    if (buyButton) buyButton->interactable = coins ? coins->coins() >= static_cast<float>(price) : price <= 0;

    // Level stars count the purchases of a definition that can be taken only so often; they show
    // beside what it gives, and the caption says what they count.
    Show(PercentIncreaseText, showIncrease);
    // A limit of 1, or none (0), gets no stars: there would be no progress to count.
    if (d->maxLevel >= 2) {
        if (StarsData) StarsData->SetActive(true);
        if (StarsCaption)
            StarsCaption->text = Filled(starsCaptionText, std::to_string(std::min(d->level, d->maxLevel)),
                                        std::to_string(d->maxLevel));
        Show(StarsCaption, true);
        const int used = std::min(d->maxLevel, static_cast<int>(inactiveStars.size()));
        for (int i = 0; i < static_cast<int>(inactiveStars.size()); ++i) {
            platform::Toggle* star = inactiveStars[static_cast<std::size_t>(i)].get();
            if (!star) continue;
            star->gameObject()->SetActive(i < used);
            // Set without notifying, so showing the level does not run the toggles' change
            // listeners.
            star->SetIsOnWithoutNotify(i < used && i < d->level);
            auto* rt = star->GetComponent<platform::RectTransform>();
            // Centres the row around 0: three stars 40 apart land at -40, 0 and 40.
            if (rt && starSpacing > 0)
                rt->anchoredPosition.x =
                    (static_cast<float>(i) - static_cast<float>(used - 1) * 0.5f) * starSpacing;
        }
    } else {
        if (StarsData) StarsData->SetActive(false);
        Show(StarsCaption, false);
    }
}

std::string PowerupCard::IncreaseText(float gives, bool percent) {
    return platform::Joined({"+", platform::FormatFloat(gives), percent ? "%" : ""});
}

void PowerupCard::OnPowerupSelected() {
    PowerupUpDefinations* d = Definition();
    if (!d) return;
    // Charges the price captured at fill time. Claim raises the definition's own price, so it has
    // to come before CloseAndStartWave, which re-tiers the catalogue.
    if (CoinsManager* coins = CoinsManager::Instance()) coins->removeCoins(price);
    d->Claim();
    _bought.Add(d->upgradeType);
    if (powerUpContainer) powerUpContainer->CloseAndStartWave();
    if (GameManager* gm = GameManager::Instance(); gm && gm->waveManager) gm->waveManager->StartNextWave();
}

}  // namespace game
