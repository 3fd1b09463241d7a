#include "economy/CoinsManager.h"

#include "core/GameManager.h"
#include "economy/ExtensionClass.h"
#include "platform/Animator.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"

namespace game {

using platform::SettingsStore;

namespace {
// Past a billion a float stops counting single coins.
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
    updateCoinsTxt();
}

void CoinsManager::addCoins(float value, platform::Vector3 /*positionWorld*/, bool noinvoke) {
    {
        // Balance and lifetime total land together, so a crash between them cannot part them.
        SettingsStore::Batch together(SettingsStore::Current());
        SetCoins(coins() + value);
        if (value > 0) SettingsStore::Current().SetFloat(MoneyMadeKey, MoneyMadeTillnow() + value);
    }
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
    if (Coinstxt) Coinstxt->text = ExtensionClass::ToKMB(coins());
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
