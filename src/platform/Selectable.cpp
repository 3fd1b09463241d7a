#include "platform/Selectable.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Time.h"

namespace platform {

Image* Selectable::Target() const {
    return targetGraphic ? targetGraphic.get() : GetComponent<Image>();
}

bool Selectable::IsInteractable() const {
    return interactable && UISystem::GroupsAllowInteraction(gameObject());
}

void Selectable::OnPointerUp(const PointerEventData&) {
    _held = false;
}

void Selectable::OnEnable() {
    _feedback.Reset(gameObject(), Target(), colors, IsInteractable());
}

void Selectable::OnDisable() {
    _held = false;
    _feedback.Reset(gameObject(), Target(), colors, true);
}

void Selectable::OnLateUpdate() {
    // Pressed looks only while the finger is still on the control: sliding off shows the press will not
    // count.
    bool pressedLook = false;
    if (_held) {
        auto* rt = GetComponent<RectTransform>();
        pressedLook = !rt || rt->Contains(Input::PointerPosition());
    }
    _feedback.Update(gameObject(), Target(), colors, pressScale, fadeDuration, pressedLook, IsInteractable(),
                     Time::unscaledDeltaTime());
}

}  // namespace platform
