#pragma once
// The start screen's button for one permanent upgrade: enabled, opaque and on its active face only
// while the coin balance covers the price and the upgrade can still help; a press buys it, and a tap
// while it cannot be bought says no (the card shudders, and the coin balance when coins are short).
#include <string>

#include "economy/PurchaseCounts.h"
#include "economy/UpgradeButtonData.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/Ref.h"

namespace game {

class UpgradesButton : public platform::Component {
    PLATFORM_COMPONENT(UpgradesButton)
public:
    platform::Ref<platform::CanvasGroup> CanvasGroup;  // opacity 1 affordable, 0.5 not
    platform::Ref<platform::Button> button;
    platform::Ref<platform::Animator> anim;       // "Pressed" on a purchase
    platform::Ref<platform::Image> buttonSprite;  // may be absent
    std::string UnactiveSprite, ActiveSprite;
    platform::Ref<UpgradeButtonData> upgradeButton;

    void checkIntractiblity();
    void OnButtonClicked();
    void OnRefused();
    bool IsIntractable() const { return isintractable; }

    // Purchases made through any upgrade button since the program started, for the run summary.
    static int TotalBought() { return _bought.total; }
    static void ResetTotalBought() { _bought = {}; }
    static int BoughtOf(UpgradeType kind) { return _bought.Of(kind); }

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    bool isintractable = false;
    static inline PurchaseCounts _bought;
};

}  // namespace game
