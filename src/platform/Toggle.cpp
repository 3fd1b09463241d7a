/*
 * Flips the value on an interactable click and pushes it onto the graphic after every set, on
 * enable and on late update.
 */
#include "platform/Toggle.h"

namespace platform {

void Toggle::ShowGraphic() {
    if (Image* g = graphic.get()) g->SetEnabled(_isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    SetIsOnWithoutNotify(on);
    // Raised last, so a listener already sees the new isOn() and graphic state.
    onValueChanged.Raise(on);
}

void Toggle::OnPointerDown(const PointerEventData&) {
    _held = IsInteractable();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    ShowGraphic();
    Selectable::OnEnable();
}

void Toggle::OnLateUpdate() {
    ShowGraphic();  // also covers a graphic wired after the toggle came alive
    Selectable::OnLateUpdate();
}

}  // namespace platform
