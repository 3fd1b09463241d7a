#pragma once
// The coin account. The balance lives only in the settings store ("CoinsCurrent"), so it survives
// levels and runs; the label shows it abbreviated, and listeners hear of every raised change.
#include <string_view>

#include "core/Singleton.h"
#include "platform/Animator.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "platform/UIParticles.h"
#include "platform/Vector.h"

namespace game {

class CoinsManager : public Singleton<CoinsManager> {
    PLATFORM_COMPONENT(CoinsManager)
public:
    static constexpr std::string_view CoinsKey = "CoinsCurrent";
    static constexpr std::string_view MoneyMadeKey = "MoneyMadeTillnow";

    platform::Ref<platform::Text> Coinstxt;
    platform::Ref<platform::Animator> ErrorCoins;
    platform::Event<> OnmoneyValueChanged;
    // The coin burst that flies to the label, if any: while its coins are in the air a rise of the
    // balance is shown as they land, counting up; a fall shows at once.
    platform::Ref<platform::UIParticles> CoinBurst;

    // Read from the store every time; a player with nothing stored has GameData's defaultCoins.
    float coins() const;
    void SetCoins(float value);
    // Lifetime total of coins earned (positive additions only).
    static float MoneyMadeTillnow();

    // Any value, negative included; `positionWorld` is for the caller's effects and not used here.
    void addCoins(float value, platform::Vector3 positionWorld, bool noinvoke);
    // Refused silently when the balance is below the price; a balance equal to it is enough.
    void removeCoins(int value);
    void removeCoins(float value);
    void updateCoinsTxt();
    void PlayError();

    bool CallMethod(std::string_view name) override;

protected:
    void OnStart() override;

private:
    void OnCoinsLanded(int landed);
    void ShowBalance();

    float _shown = 0;   // what the label shows
    float _target = 0;  // the balance as of the last raised change
};

}  // namespace game
