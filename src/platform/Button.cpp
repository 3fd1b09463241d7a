#include "platform/Button.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Time.h"

namespace platform {

Button::Button(const Button& o)
    : Component(o),
      interactable(o.interactable),
      targetGraphic(o.targetGraphic),
      colors(o.colors),
      pressScale(o.pressScale),
      fadeDuration(o.fadeDuration),
      onClick(o.onClick),
      onPointerDown(o.onPointerDown) {}

Image* Button::Target() const {
    return targetGraphic ? targetGraphic.get() : GetComponent<Image>();
}

bool Button::IsInteractable() const {
    return interactable && UISystem::GroupsAllowInteraction(gameObject());
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _held = true;
    onPointerDown.Raise();
}

void Button::OnPointerUp(const PointerEventData&) {
    _held = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Raise();
}

void Button::OnEnable() {
    _feedback.Reset(gameObject(), Target(), colors, IsInteractable());
}

void Button::OnDisable() {
    _held = false;
    _feedback.Reset(gameObject(), Target(), colors, true);
}

void Button::OnLateUpdate() {
    // Pressed looks only while the finger is still on the button: sliding off shows the press will not count.
    bool pressedLook = false;
    if (_held) {
        auto* rt = GetComponent<RectTransform>();
        pressedLook = !rt || rt->Contains(Input::PointerPosition());
    }
    _feedback.Update(gameObject(), Target(), colors, pressScale, fadeDuration, pressedLook, IsInteractable(),
                     Time::unscaledDeltaTime());
}

}  // namespace platform
