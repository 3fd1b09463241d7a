#pragma once
// The level's meat: it grows one unit each time the progress, advanced at the meat rate, reaches 1,
// shows itself on a label and a progress image, and is spent by the troop cards it deals the deck to.
#include <string_view>
#include <vector>

#include "core/Interfaces.h"
#include "core/TroopsDataHandler.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Ref.h"
#include "platform/Text.h"

namespace game {

class DraggableItem;
class TroopCardInteractable;

class TroopLoader : public platform::Component, public ITroopLoader {
    PLATFORM_COMPONENT(TroopLoader)
public:
    TroopLoader() = default;
    // Defaulted where the card class is complete.
    TroopLoader(const TroopLoader&);

    int MeatCount = 0;
    float meatrate = 1;  // meat per second
    platform::Ref<platform::Text> MeatText;
    platform::Ref<platform::Image> MeatProgressBar;  // may be absent
    platform::Ref<platform::Animator>
        MeatAnimator;       // shudders when a card's cost is not there; may be absent
    float elapsedTime = 0;  // progress towards the next unit, 0..1
    static constexpr std::string_view MeatRateKey = "MeatRate";
    // The new count, after every gain and spend; every card listens.
    platform::Event<int> OnMeatModified;
    std::vector<platform::Ref<TroopCardInteractable>> troopsCards;  // the card bar, in display order
    platform::Ref<TroopsDataHandler> troopsDataHandler;
    int currentTroopIndex = 0;
    std::vector<int> activeTroopsIndex;
    // The picture of each record's troop a card shows under the finger, in record order; may be short.
    std::vector<platform::Ref<DraggableItem>> ghosts;

    // False, taking nothing, when the count cannot pay it: meat never goes below zero.
    bool ConsumeMeat(int amount);
    void IncreaseMeat(int a_increasedValue) override;
    // Takes the game manager's meat rate; the flag does not change the effect.
    void RefreshMeatRate(bool upgraded) override;
    void UpdateMeatText();
    void UpdateProgressBar();

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game
