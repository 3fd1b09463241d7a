#pragma once
// A health-bar fill drawn in the world: shrinks its own sprite object from the right as the fill
// drops, keeping the left edge where a full bar starts.
#include "platform/Component.h"

namespace game {

class WorldFillBar : public platform::Component {
    PLATFORM_COMPONENT(WorldFillBar)
public:
    float fullWidth = 1;  // world units of a full bar, before the object's own scale
    float centreX = 0;    // local x of a full bar's centre

    float fillAmount() const { return _fill; }
    // Clamped to 0..1; NaN reads as empty.
    void SetFillAmount(float f);

private:
    float _fill = 1;
};

}  // namespace game
