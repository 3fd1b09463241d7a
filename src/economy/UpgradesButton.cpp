/*
 * Keeps the button's look and its clickability tied to one affordability test. Starting subscribes
 * that test to changes of the coin balance and runs it once; a press runs it again after the
 * purchase, then refreshes the game manager's settings values. A refused tap leaves the state
 * alone and just plays the refusal.
 */
#include "economy/UpgradesButton.h"

#include "core/GameManager.h"
#include "core/SayNo.h"
#include "economy/CoinsManager.h"

namespace game {

void UpgradesButton::OnStart() {
    if (CoinsManager* coins = CoinsManager::Instance())
        coins->OnmoneyValueChanged.Add<&UpgradesButton::checkIntractiblity>(this);
    if (button) {
        button->onClick.Add<&UpgradesButton::OnButtonClicked>(this);
        button->onRefused.Add<&UpgradesButton::OnRefused>(this);
    }
    // Comes before the first check, which reads this upgrade's price and whether it is maxed.
    if (upgradeButton) upgradeButton->initializeButton();
    checkIntractiblity();
}

void UpgradesButton::OnDestroy() {
    if (CoinsManager* coins = CoinsManager::Instance())
        coins->OnmoneyValueChanged.Remove<&UpgradesButton::checkIntractiblity>(this);
}

void UpgradesButton::checkIntractiblity() {
    const CoinsManager* coins = CoinsManager::Instance();
    // A missing manager or upgrade counts as not buyable. A balance equal to the price is enough:
    // 100 coins buy at 100.
    isintractable =
        coins && upgradeButton && !upgradeButton->Maxed() && coins->coins() >= upgradeButton->priceCurrent();
    if (button) button->interactable = isintractable;
    if (CanvasGroup) CanvasGroup->alpha = isintractable ? 1.f : 0.5f;
    if (buttonSprite) buttonSprite->sprite = isintractable ? ActiveSprite : UnactiveSprite;
}

void UpgradesButton::OnRefused() {
    const CoinsManager* coins = CoinsManager::Instance();
    // The balance shudders only when it is what is missing.
    const bool short_ = coins && upgradeButton && coins->coins() < upgradeButton->priceCurrent();
    SayNo(anim.get(), short_ ? coins->ErrorCoins.get() : nullptr);
}

void UpgradesButton::OnButtonClicked() {
    if (!upgradeButton) return;
    upgradeButton->OnClick();
    _bought.Add(upgradeButton->UpgradeType);
    checkIntractiblity();
    if (GameManager* gm = GameManager::Instance()) gm->ChacheSettingsValues();
    if (anim) anim->SetTrigger("Pressed");
}

}  // namespace game
