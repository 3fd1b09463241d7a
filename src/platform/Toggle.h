#pragma once
// An on/off control: a click flips it. `graphic` (the check mark) is enabled exactly while it is on.
// Press feedback and interactability come from Selectable, as for Button.
#include "platform/Event.h"
#include "platform/Selectable.h"

namespace platform {

class Toggle final : public Selectable {
    PLATFORM_COMPONENT(Toggle)
public:
    Toggle() = default;

    Ref<Image> graphic;  // shown while on

    Event<bool> onValueChanged;  // raised with the new value, only when it changes

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    void ShowGraphic();

    bool _isOn = false;
};

}  // namespace platform
