#pragma once
// A trigger across the field in front of the player's castle: whatever reaches it loses the battle.
// It does not look at what entered; the physics layers decide who can reach it.
#include "platform/Component.h"

namespace game {

class PlayerAreaLine : public platform::Component {
    PLATFORM_COMPONENT(PlayerAreaLine)
public:
    void OnTriggerEnter(platform::Collider2D* other) override;
};

}  // namespace game
