/*
 * Turns a fraction into a width inset and eases the fill's horizontal size offset to its negative,
 * keeping the vertical one.
 */
#include "presentation/CustomImageSlider.h"

#include <algorithm>
#include <cmath>

namespace game {

float CustomImageSlider::InsetFor(float value) const {
    // NaN is caught first, since clamp would pass it on. With startvalue 10 and endvalue 110, 0.25
    // gives 10 + 0.25 * 100 = 35.
    const float f = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
    return startvalue + f * (endvalue - startvalue);
}

void CustomImageSlider::setfillamount(float value) {
    val = value;
    platform::RectTransform* rect = recttransform.get();
    if (!rect) return;
    const platform::Vector2 from = rect->sizeDelta;
    const platform::Vector2 to(-InsetFor(value), from.y);
    // A newer request replaces one still easing, so two never pull the bar both ways.
    platform::Tweens& tweens = platform::Tweens::Current();
    tweens.Kill(_tween);
    platform::Ref<platform::RectTransform> target = rect;
    platform::TweenOptions opts;
    opts.ease = platform::Ease::OutQuad;
    // Lets the tween end with its rectangle, which the setter uses unchecked.
    opts.alive = [target] { return static_cast<bool>(target); };
    _tween = tweens.Vec2(
        from, to, EaseSeconds, [target](platform::Vector2 v) { target->sizeDelta = v; }, std::move(opts));
}

}  // namespace game
