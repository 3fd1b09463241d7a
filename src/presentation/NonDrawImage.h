#pragma once
// An interface graphic that draws nothing but still takes presses: an invisible input surface.
#include "platform/UI.h"

namespace game {

class NonDrawImage : public platform::UIGraphic {
    PLATFORM_COMPONENT(NonDrawImage)
public:
    void Draw(platform::Graphics&, const platform::UIDrawState&) override {}
};

}  // namespace game
