#pragma once
// Adds money to the coin balance one second after it was asked for. Each delayed addition adds the
// amount cached when it runs, so a second request within the second replaces the first's amount.
#include <string_view>

#include "platform/Component.h"
#include "platform/Vector.h"

namespace game {

class CollectMoney : public platform::Component {
    PLATFORM_COMPONENT(CollectMoney)
public:
    static constexpr float DelaySeconds = 1.f;

    float moneyChached = 0;

    // `position` is not used.
    void AddMoneyWithDelay(const platform::Vector3& position, int money);
    void AddMoneyWithDelay(const platform::Vector3& position, float money);
    void AddMoney();

    bool CallMethod(std::string_view name) override;
};

}  // namespace game
