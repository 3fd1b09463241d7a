/*
 * Turns pointer presses and clicks into the button's events.
 */
#include "platform/Button.h"

namespace platform {

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _held = true;
    onPointerDown.Raise();
}

void Button::OnPointerClick(const PointerEventData&) {
    // Checked again here, so a button disabled mid-press raises onRefused.
    if (IsInteractable())
        onClick.Raise();
    else
        onRefused.Raise();
}

}  // namespace platform
