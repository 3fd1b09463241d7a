#pragma once
// A progress bar that shows a fraction by narrowing its fill rectangle: the fill is stretched to
// its parent's width and its size offset is eased to minus the width inset of the fraction.
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Ref.h"
#include "platform/Tweens.h"

namespace game {

class CustomImageSlider : public platform::Component {
    PLATFORM_COMPONENT(CustomImageSlider)
public:
    static constexpr float EaseSeconds = 0.2f;

    float startvalue = 0;  // width inset at fraction 0
    float endvalue = 0;    // width inset at fraction 1
    platform::Ref<platform::RectTransform> recttransform;
    platform::Ref<platform::Image> image;
    float val = 0;

    // Values outside 0..1 are clamped; `val` keeps what was asked.
    void setfillamount(float value);
    // The width inset the bar eases to for `value`.
    float InsetFor(float value) const;

private:
    platform::TweenId _tween = platform::NoTween;
};

}  // namespace game
