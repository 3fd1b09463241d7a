/*
 * Holds one amount and pays it into the coin balance through a call scheduled by name, which
 * CallMethod turns back into AddMoney.
 */
#include "presentation/CollectMoney.h"

#include "economy/CoinsManager.h"

namespace game {

void CollectMoney::AddMoneyWithDelay(const platform::Vector3& position, int money) {
    AddMoneyWithDelay(position, static_cast<float>(money));
}

void CollectMoney::AddMoneyWithDelay(const platform::Vector3& /*position*/, float money) {
    moneyChached = money;
    Invoke("AddMoney", DelaySeconds);
}

void CollectMoney::AddMoney() {
    // With no CoinsManager the amount is dropped without a retry.
    if (CoinsManager* coins = CoinsManager::Instance()) coins->addCoins(moneyChached, {0, 0, 0}, false);
}

bool CollectMoney::CallMethod(std::string_view name) {
    if (name == "AddMoney") return AddMoney(), true;
    return Component::CallMethod(name);
}

}  // namespace game
