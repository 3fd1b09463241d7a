#pragma once
// A horizontal slider. A press on it, and every drag that follows, sets the value from the pointer's
// x: 0 at the left edge of the handle's travel (the handle's parent, or the slider itself without a
// handle), 1 at its right. `fill` (a Filled image) shows the value and `handle` rides along at it.
// Interactability comes from Selectable; a slider does not shrink when held (pressScale 1).
#include "platform/Event.h"
#include "platform/RectTransform.h"
#include "platform/Selectable.h"

namespace platform {

class Slider final : public Selectable, public IDragHandler {
    PLATFORM_COMPONENT(Slider)
public:
    Slider() { pressScale = 1; }

    Ref<Image> fill;              // fillAmount = value
    Ref<RectTransform> handle;    // anchored at (value, 0.5) of the slider
    Event<float> onValueChanged;  // raised with the new value, only when it changes

    float value() const { return _value; }
    void SetValue(float v);  // clamped to 0..1; NaN reads as 0
    void SetValueWithoutNotify(float v);

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData&) override {}
    void OnDrag(const PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    void FollowPointer(Vector2 screen);
    void Show();

    float _value = 0;
};

}  // namespace platform
