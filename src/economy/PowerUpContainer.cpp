/*
 * Shows an offer of powerup cards, holds the battle while it is enabled, and sells a new deal at a
 * price that rises with each press. Init comes before the first deal, since it sets the catalogue
 * the cards are drawn from. A press on the shuffle button pays, raises the price, refreshes the
 * button and deals again; a refused press only says no. Closing switches the object off, reports
 * the claim to the catalogue and puts the price back to its start.
 */
#include "economy/PowerUpContainer.h"

#include "core/CanvasData.h"
#include "core/SayNo.h"
#include "economy/CoinsManager.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/Tweens.h"

namespace game {

void PowerUpContainer::OnStart() {
    if (ShuffleButton) {
        ShuffleButton->onClick.Add<&PowerUpContainer::OnShuffleButtonPressed>(this);
        ShuffleButton->onRefused.Add<&PowerUpContainer::OnShuffleRefused>(this);
    }
}

namespace {
// Without a canvas or a clock this does nothing, so the offer can also open where there is no
// battle to hold.
void HoldBattle(bool held) {
    if (const CanvasData* canvas = CanvasData::Instance())
        if (IBattleClock* clock = canvas->battleClock.get()) clock->HoldForChoice(held);
}
}  // namespace

void PowerUpContainer::OnEnable() {
    HoldBattle(true);
}

void PowerUpContainer::OnDisable() {
    HoldBattle(false);
}

bool PowerUpContainer::IsOpen() const {
    // An inactive parent counts as closed too, even if this object is itself switched on.
    return gameObject() && gameObject()->activeInHierarchy();
}

// Puts the whole catalogue on the cards, page by page: n counts up from 1 until the result is
// false, then 0 puts the offer back. With 3 cards and 8 records, pages 1, 2 and 3 start at records
// 0, 3 and 6, the last filling two cards; page 4 would start at 9 and returns false. The pages
// leave selectedIndices alone, which is what lets 0 restore the offer.
bool PowerUpContainer::WarmLook(int n) {
    // Falls back to the instance so that it also works before Init has set the member.
    PowerupsManager* catalogue = powerupManager ? powerupManager.get() : PowerupsManager::Instance();
    if (!catalogue) return false;
    const std::size_t cards = powerupCards.size();
    if (n == 0) {
        // The offer on show, as it was; cards not yet dealt are dealt afresh when it opens.
        for (std::size_t i = 0; i < cards && i < selectedIndices.size(); ++i)
            if (PowerupCard* card = powerupCards[i].get())
                card->InitializeThis(*catalogue, selectedIndices[i]);
        return false;
    }
    const std::size_t first = static_cast<std::size_t>(n - 1) * cards;
    const std::size_t count = catalogue->powerupDataArray.size();
    if (first >= count) return false;
    for (std::size_t i = 0; i < cards && first + i < count; ++i)
        if (PowerupCard* card = powerupCards[i].get())
            card->InitializeThis(*catalogue, static_cast<int>(first + i));
    return true;
}

void PowerUpContainer::Init() {
    powerupManager = PowerupsManager::Instance();
    RefreshShuffleButton();
    ShufflePowerups();
}

void PowerUpContainer::ShufflePowerups() {
    // Cleared first, so that without a catalogue the list stays empty and every card is hidden.
    selectedIndices.clear();
    if (powerupManager) selectedIndices = powerupManager->GetAffordablePowerups(0);
    for (std::size_t i = 0; i < powerupCards.size(); ++i) {
        PowerupCard* card = powerupCards[i].get();
        if (!card) continue;
        // A slot the offer cannot fill would still show and sell its last powerup: hide it.
        const bool filled = i < selectedIndices.size();
        card->gameObject()->SetActive(filled);
        // A filled slot means the catalogue supplied its index, so powerupManager is set here.
        if (filled) card->InitializeThis(*powerupManager, selectedIndices[i]);
    }
    PlayEntrance();
}

void PowerUpContainer::PlayEntrance() {
    platform::Tweens& tweens = platform::Tweens::Current();
    // Tweens left from the previous deal would go on writing the same positions and opacities
    // against the new ones.
    for (platform::TweenId id : _entrance) tweens.Kill(id);
    _entrance.clear();
    for (std::size_t i = 0; i < powerupCards.size(); ++i) {
        PowerupCard* card = powerupCards[i].get();
        if (!card) continue;
        platform::TweenOptions opts;
        // The delay follows the slot: the first card starts at once, the third after two staggers.
        // An empty slot still takes up its turn.
        opts.delay = EntranceStagger * static_cast<float>(i);
        opts.unscaled = true;  // the battle's clock stands while the offer is up
        if (auto* rt = card->GetComponent<platform::RectTransform>()) {
            // Set now and not left to the tween, or a card could stand in its final place until
            // its delay is over.
            rt->anchoredPosition.y = EntranceDrop;
            platform::Ref<platform::RectTransform> target = rt;
            // The setter dereferences the target, so the tween has to stop once the transform is
            // gone.
            opts.alive = [target] { return static_cast<bool>(target); };
            _entrance.push_back(tweens.Float(
                EntranceDrop, 0, EntranceDuration, [target](float y) { target->anchoredPosition.y = y; },
                opts));
        }
        if (platform::CanvasGroup* group = card->canvasdata.get()) {
            group->alpha = 0;
            platform::Ref<platform::CanvasGroup> target = group;
            // Replaces the check on the transform, which `opts` may still carry from the tween
            // above.
            opts.alive = [target] { return static_cast<bool>(target); };
            _entrance.push_back(tweens.Float(
                0, 1, EntranceDuration, [target](float a) { target->alpha = a; }, opts));
        }
    }
}

void PowerUpContainer::RefreshShuffleButton() {
    const CoinsManager* coins = CoinsManager::Instance();
    // A balance equal to the price is enough, as in removeCoins. Without a coin account the price
    // counts as not covered.
    const bool covered = coins && coins->coins() >= static_cast<float>(initialPrice);
    if (ShuffleButton) {
        ShuffleButton->interactable = covered;
        platform::Image* face = ShuffleButton->GetComponent<platform::Image>();
        // Without an off picture the face is left as it is in both states.
        if (face && !shuffleOffSprite.empty()) face->sprite = covered ? shuffleSprite : shuffleOffSprite;
    }
    if (ShufflePriceText) {
        ShufflePriceText->text = std::to_string(initialPrice);
        ShufflePriceText->color = covered ? shufflePriceColor : shuffleShortColor;
    }
}

void PowerUpContainer::OnShuffleRefused() {
    CoinsManager* coins = CoinsManager::Instance();
    SayNo(ShuffleButton ? ShuffleButton->GetComponent<platform::Animator>() : nullptr,
          coins ? coins->ErrorCoins.get() : nullptr);
}

void PowerUpContainer::OnShuffleButtonPressed() {
    // Paid before the price goes up: with a ShuffleStartPrice of 50, the presses after a close
    // cost 50, 100 and 150. removeCoins refuses silently, so this relies on the button taking
    // presses only while the price is covered.
    if (CoinsManager* coins = CoinsManager::Instance()) coins->removeCoins(initialPrice);
    ++shuffleCount;
    initialPrice += ShuffleStartPrice;
    // Has to follow both the payment and the raise, so that the button is judged by the new
    // balance against the new price.
    RefreshShuffleButton();
    ShufflePowerups();
}

void PowerUpContainer::CloseAndStartWave() {
    if (gameObject()) gameObject()->SetActive(false);
    if (powerupManager) powerupManager->OnClaimed();
    // initialPrice is the running price, so the next offer starts cheap again; shuffleCount is not
    // reset here.
    initialPrice = ShuffleStartPrice;
}

}  // namespace game
