#pragma once
// The tutorial finger: eases towards the pointer, or towards a world object's screen point while
// it has one to point at, and taps (trigger "Click") when the primary button goes down.
#include <string>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "platform/Vector.h"

namespace game {

class Fingertracker : public platform::Component {
    PLATFORM_COMPONENT(Fingertracker)
public:
    std::string up, down;  // the two hand poses' art
    platform::Vector3 offset{0, 0, 0};
    platform::Ref<platform::Image> image;
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Transform> followTarget;
    float smoothSpeed = 10;

    void SetTarget(platform::Transform* l) { followTarget = l; }
    void RvokeTarget() { followTarget = nullptr; }

protected:
    void OnUpdate() override;
};

}  // namespace game
