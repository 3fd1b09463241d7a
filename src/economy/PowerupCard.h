#pragma once
// One card of the between-wave offer: a definition's title, icon, what it gives and for how long,
// its level stars with what they count, and its price; its buy control applies the powerup, closes
// the offer and starts the next wave.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "economy/PowerupsManager.h"
#include "economy/PurchaseCounts.h"
#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "platform/Toggle.h"

namespace game {

class PowerUpContainer;

class PowerupCard : public platform::Component {
    PLATFORM_COMPONENT(PowerupCard)
public:
    platform::Ref<platform::Text> TitleText;
    platform::Ref<platform::Text> PercentIncreaseText;  // what it gives: its kind's effect and amount
    platform::Ref<platform::Text> WhenText;             // for how long; may be absent
    platform::Ref<platform::Text> StarsCaption;         // what the stars count; may be absent
    // "{0}" the purchases so far, "{1}" the most there can be.
    std::string starsCaptionText = "{0} of {1} taken";
    platform::Ref<platform::Text> PriceText;  // the price, or "Free"
    platform::Ref<platform::Image> IconImage;
    CardRarity rarity = CardRarity::Normal;  // nothing reads it
    platform::Ref<PowerUpContainer> powerUpContainer;
    platform::Ref<platform::Button> buyButton;
    std::vector<platform::Ref<platform::Toggle>> inactiveStars;
    platform::Ref<platform::GameObject> StarsData;
    float starSpacing = 0;  // when set, the stars in use are centred in StarsData this far apart
    // The definition shown: a position in the catalogue's powerupDataArray (-1 before the first fill).
    platform::Ref<PowerupsManager> catalogue;
    int upgradeData = -1;
    int price = 0;                                    // captured when the card was filled
    int percentIncrease = 0;                          // captured for display
    platform::Ref<platform::CanvasGroup> canvasdata;  // the card's opacity while it flies in
    platform::Ref<platform::GameObject> PriceIcon;    // the coin beside a price; hidden when free

    void InitializeThis(PowerupsManager& a_catalogue, int a_upgradeData);
    // The increase line: what buying the card gives ("+10", "+40%"). Its wording lives here only.
    static std::string IncreaseText(float gives, bool percent);
    PowerupUpDefinations* Definition() const {
        return catalogue ? catalogue->Definition(upgradeData) : nullptr;
    }

    // Cards bought since the program started, for the run summary.
    static int TotalBought() { return _bought.total; }
    static void ResetTotalBought() { _bought = {}; }
    static int BoughtOf(UpgradeType kind) { return _bought.Of(kind); }

protected:
    void OnStart() override;

private:
    void OnPowerupSelected();

    static inline PurchaseCounts _bought;
};

}  // namespace game
