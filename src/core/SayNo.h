#pragma once
// What a control that cannot be used now does when it is tapped: a short "no" sound, and a red
// shudder of the control and of what it lacks (the coin balance, the meat counter), so the tap is
// answered and the player sees why.
#include "platform/Animator.h"

namespace game {

inline constexpr const char* NoSound = "no";

// Either animator may be absent; each gets the "Error" trigger of the ui_pop controller.
void SayNo(platform::Animator* control, platform::Animator* lacking = nullptr);

}  // namespace game
