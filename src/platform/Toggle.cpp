#include "platform/Toggle.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Time.h"

namespace platform {

Toggle::Toggle(const Toggle& o)
    : Component(o),
      interactable(o.interactable),
      graphic(o.graphic),
      targetGraphic(o.targetGraphic),
      colors(o.colors),
      pressScale(o.pressScale),
      fadeDuration(o.fadeDuration),
      onValueChanged(o.onValueChanged),
      _isOn(o._isOn) {}

Image* Toggle::Target() const {
    return targetGraphic ? targetGraphic.get() : GetComponent<Image>();
}

bool Toggle::IsInteractable() const {
    return interactable && UISystem::GroupsAllowInteraction(gameObject());
}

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
    onValueChanged.Raise(on);
}

void Toggle::OnPointerDown(const PointerEventData&) {
    _held = IsInteractable();
}

void Toggle::OnPointerUp(const PointerEventData&) {
    _held = false;
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    ShowGraphic();
    _feedback.Reset(gameObject(), Target(), colors, IsInteractable());
}

void Toggle::OnDisable() {
    _held = false;
    _feedback.Reset(gameObject(), Target(), colors, true);
}

void Toggle::OnLateUpdate() {
    ShowGraphic();  // also covers a graphic wired after the toggle came alive
    bool pressedLook = false;
    if (_held) {
        auto* rt = GetComponent<RectTransform>();
        pressedLook = !rt || rt->Contains(Input::PointerPosition());
    }
    _feedback.Update(gameObject(), Target(), colors, pressScale, fadeDuration, pressedLook, IsInteractable(),
                     Time::unscaledDeltaTime());
}

}  // namespace platform
