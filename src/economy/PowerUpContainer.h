#pragma once
// The between-wave offer panel: draws an offer (always with an amount of 0, so free definitions),
// fills the cards, flies them in, and redraws for a shuffle price that grows by 50 per shuffle
// until a card is bought. Card slots an offer cannot fill are hidden. A shuffle the coins do not
// cover looks so (greyed, its price in red) and says no to a tap.
#include <string>
#include <vector>

#include "core/Interfaces.h"
#include "economy/PowerupCard.h"
#include "economy/PowerupsManager.h"
#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "platform/Tweens.h"

namespace game {

class PowerUpContainer : public platform::Component, public IPowerupOffer {
    PLATFORM_COMPONENT(PowerUpContainer)
public:
    static constexpr int ShuffleStartPrice = 50;
    static constexpr float EntranceDrop = 500;  // canvas units above its place a card starts
    static constexpr float EntranceDuration = 0.3f;
    static constexpr float EntranceStagger = 0.2f;  // seconds between cards

    std::vector<platform::Ref<PowerupCard>> powerupCards;  // in display order
    platform::Ref<PowerupsManager> powerupManager;         // set by Init
    std::vector<int> selectedIndices;                      // the offer: positions in the catalogue
    platform::Ref<platform::Button> ShuffleButton;
    platform::Ref<platform::Text> ShufflePriceText;
    // The price reads in the first colour while the coins cover it, in the second while they do not.
    platform::Color shufflePriceColor = platform::Color::White();
    platform::Color shuffleShortColor{1, 0.42f, 0.36f, 1};
    // The shuffle's face while the coins cover it and while they do not; empty: the face is kept.
    std::string shuffleSprite, shuffleOffSprite;
    int shuffleCount = 1;
    int initialPrice = ShuffleStartPrice;  // the current shuffle price

    // Prepares and fills the panel; the canvas hub shows it right after.
    void Init() override;
    int OfferSize() const override { return static_cast<int>(selectedIndices.size()); }
    void OnShuffleButtonPressed();
    // A tap on the shuffle while the coins do not cover it.
    void OnShuffleRefused();
    void ShufflePowerups();
    void RefreshShuffleButton();
    // After a purchase: hides the panel, re-tiers the catalogue, resets the shuffle price.
    void CloseAndStartWave();
    void DelayedClose() {}

    // True while the panel is up (the hold driver and tests look).
    bool IsOpen() const;
    // Every definition on the cards in turn, so the warm-up draws each one's words and icon.
    bool WarmLook(int n) override;

protected:
    void OnStart() override;
    // The battle waits while the panel is up, however it closes.
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlayEntrance();

    std::vector<platform::TweenId> _entrance;  // a redraw mid-flight restarts the cards' flight
};

}  // namespace game
