#include "platform/Button.h"

namespace platform {

Button::Button(const Button& o) : Selectable(o), onClick(o.onClick), onPointerDown(o.onPointerDown) {}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _held = true;
    onPointerDown.Raise();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Raise();
}

}  // namespace platform
