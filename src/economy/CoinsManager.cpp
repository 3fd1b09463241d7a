/*
 * Keeps the player's coins in the settings store and a text label in step with them. addCoins and
 * removeCoins write the store and raise OnmoneyValueChanged; updateCoinsTxt, hooked to that event
 * at start, reads the balance into _target and decides whether _shown jumps to it. While a coin
 * burst is in flight, OnCoinsLanded moves _shown towards _target instead. The label can therefore
 * lag behind the store, so affordability has to be judged by coins().
 */
#include "economy/CoinsManager.h"

#include "core/GameManager.h"
#include "economy/ExtensionClass.h"
#include "platform/Animator.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"

namespace game {

using platform::SettingsStore;

namespace {
// A balance past this is damage, not play: a float counts single coins only up to 16,777,216.
constexpr float MaxCoins = 1e9f;
}  // namespace

float CoinsManager::coins() const {
    float def = 0;
    if (GameManager* gm = GameManager::Instance())
        if (const GameData* data = gm->gameData()) def = static_cast<float>(data->defaultCoins);
    return SettingsStore::Current().GetFloat(CoinsKey, def, 0, MaxCoins);
}

void CoinsManager::SetCoins(float value) {
    SettingsStore::Current().SetFloat(CoinsKey, value);
}

float CoinsManager::MoneyMadeTillnow() {
    return SettingsStore::Current().GetFloat(MoneyMadeKey, 0, 0, MaxCoins);
}

void CoinsManager::OnStart() {
    OnmoneyValueChanged.Add<&CoinsManager::updateCoinsTxt>(this);
    if (CoinBurst) CoinBurst->onParticlesLanded.Add<&CoinsManager::OnCoinsLanded>(this);
    // Set before the first update, so that a burst already in the air does not make the label
    // count up from 0.
    _shown = coins();
    updateCoinsTxt();
}

void CoinsManager::addCoins(float value, platform::Vector3 /*positionWorld*/, bool noinvoke) {
    {
        // Balance and lifetime total land together, so a crash between them cannot part them.
        SettingsStore::Batch together(SettingsStore::Current());
        SetCoins(coins() + value);
        if (value > 0) SettingsStore::Current().SetFloat(MoneyMadeKey, MoneyMadeTillnow() + value);
    }
    // Without the raise the store is up to date, but _target and the label keep the old figure
    // until the next one.
    if (!noinvoke) OnmoneyValueChanged.Raise();
}

void CoinsManager::removeCoins(int value) {
    removeCoins(static_cast<float>(value));
}

void CoinsManager::removeCoins(float value) {
    const float balance = coins();
    if (balance < value) return;
    SetCoins(balance - value);
    OnmoneyValueChanged.Raise();
}

void CoinsManager::updateCoinsTxt() {
    _target = coins();
    const bool inFlight = CoinBurst && CoinBurst->homingTarget && CoinBurst->AliveCount() > 0;
    if (!inFlight || _target < _shown) _shown = _target;
    ShowBalance();
}

void CoinsManager::OnCoinsLanded(int landed) {
    const int still = CoinBurst ? CoinBurst->AliveCount() : 0;
    if (still <= 0 || _target < _shown)
        _shown = _target;
    else
        _shown += (_target - _shown) * static_cast<float>(landed) / static_cast<float>(landed + still);
    // Each landing closes the share of the gap that its coins make up of those not yet counted.
    // From 100 towards 200, 2 landed with 8 still flying gives 120; 4 more with 4 flying gives
    // 160; the last ones set the target exactly.
    ShowBalance();
}

void CoinsManager::ShowBalance() {
    if (Coinstxt) Coinstxt->text = ExtensionClass::ToKMB(_shown);
}

void CoinsManager::PlayError() {
    if (ErrorCoins) ErrorCoins->SetTrigger("Error");
}

bool CoinsManager::CallMethod(std::string_view name) {
    if (name == "updateCoinsTxt") return updateCoinsTxt(), true;
    if (name == "PlayError") return PlayError(), true;
    return Singleton::CallMethod(name);
}

}  // namespace game
