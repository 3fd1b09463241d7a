#pragma once
#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Text.h"

namespace game {

// Completed by the result panels work.
class WinPanel : public platform::Component, public IResultPanel {
    PLATFORM_COMPONENT(WinPanel)
public:
    platform::Ref<platform::Text> CoinsCollectedText;

    // Shows the coins earned in the battle (two per kill) and opens the panel.
    void Initialize(int zombiesCount) override;
};

}  // namespace game
