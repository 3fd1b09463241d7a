#pragma once
// The result panel of a lost battle: why it was lost, the coins collected and a control that replays
// the level.
#include <string_view>

#include "platform/Ref.h"
#include "platform/Text.h"
#include "presentation/ResultPanel.h"

namespace game {

class FailPanel : public ResultPanel {
    PLATFORM_COMPONENT(FailPanel)
public:
    static constexpr std::string_view CastleFellText = "Your castle fell";
    static constexpr std::string_view BrokeThroughText = "A zombie got past your castle";

    // Optional: the line that says what lost the battle.
    platform::Ref<platform::Text> ReasonText;

    void Initialize(int zombiesCount) override;
};

}  // namespace game
