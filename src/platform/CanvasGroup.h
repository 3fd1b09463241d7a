#pragma once
// Opacity and input settings for a whole branch of the interface. alpha 0 with blocksRaycasts
// false hides a panel without deactivating it (its objects keep running).
#include "platform/Component.h"

namespace platform {

class CanvasGroup final : public Component {
    PLATFORM_COMPONENT(CanvasGroup)
public:
    float alpha = 1;             // multiplies the opacity of everything below (nested groups multiply)
    bool interactable = true;    // false: buttons and toggles below ignore presses and look disabled
    bool blocksRaycasts = true;  // false: presses pass through everything below to what lies under it
};

}  // namespace platform
