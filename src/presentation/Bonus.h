#pragma once
// One bonus label of the interface ("+2$"): put at the screen point of a world position, with its
// float-up played on trigger "Float". `rise` and `lifetime` let the label drift up and fade out by
// itself where no animation does it; 0 leaves it where it was put.
#include <string_view>

#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "platform/Tweens.h"
#include "platform/Vector.h"

namespace game {

class Bonus : public platform::Component {
    PLATFORM_COMPONENT(Bonus)
public:
    static constexpr float SpreadRadius = 0.3f;  // world units, in the x-y plane

    platform::Ref<platform::Camera> main;  // empty: the scene's main camera
    platform::Ref<platform::Text> bonustext;
    platform::Ref<platform::Animator> bonusanimator;
    platform::Ref<platform::GameObject> parent;
    float rise = 0;      // canvas units the label drifts up over its lifetime
    float lifetime = 0;  // seconds until it is hidden; 0 keeps it showing

    // With a random spread of SpreadRadius around `worldpos`.
    void playbonus(const platform::Vector3& worldpos, float value);
    // At `worldpos` exactly; `norandom` is not consulted.
    void playbonus(const platform::Vector3& worldpos, float value, bool norandom);

private:
    platform::TweenId _tween = platform::NoTween;
};

}  // namespace game
