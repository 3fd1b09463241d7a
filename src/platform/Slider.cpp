#include "platform/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Transform.h"

namespace platform {

namespace {
float Clamp01(float v) {
    return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}
}  // namespace

void Slider::SetValueWithoutNotify(float v) {
    _value = Clamp01(v);
    Show();
}

void Slider::SetValue(float v) {
    const float next = Clamp01(v);
    if (next == _value) return;
    SetValueWithoutNotify(next);
    onValueChanged.Raise(_value);
}

void Slider::FollowPointer(Vector2 screen) {
    if (!IsInteractable()) return;
    // The handle's travel is the scale: the slider's own rect may be larger, to be easy to hit.
    const Transform* track = handle ? handle->transform()->Parent() : nullptr;
    const auto* rt =
        track ? track->gameObject()->GetComponent<RectTransform>() : GetComponent<RectTransform>();
    if (!rt) return;
    const ScreenRect r = rt->Rect();
    const float width = r.Size().x;
    if (width <= 0) return;
    SetValue((screen.x - r.min.x) / width);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    _held = IsInteractable();
    FollowPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    // A drag that started on the slider goes on steering it wherever the finger wanders.
    if (_held) FollowPointer(e.position);
}

void Slider::Show() {
    if (Image* f = fill.get()) f->fillAmount = _value;
    if (RectTransform* h = handle.get()) {
        h->anchorMin = h->anchorMax = {_value, 0.5f};
        h->anchoredPosition = {0, 0};
    }
}

void Slider::OnEnable() {
    Show();
    Selectable::OnEnable();
}

void Slider::OnLateUpdate() {
    Show();  // also covers parts wired after the slider came alive
    Selectable::OnLateUpdate();
}

}  // namespace platform
