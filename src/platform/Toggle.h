#pragma once
// An on/off control: a click flips it. `graphic` (the check mark) is enabled exactly while it is on.
// Press feedback and interactability work as for Button.
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Ref.h"
#include "platform/UI.h"

namespace platform {

class Toggle final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
    PLATFORM_COMPONENT(Toggle)
public:
    Toggle() = default;
    Toggle(const Toggle& o);

    bool interactable = true;
    Ref<Image> graphic;        // shown while on
    Ref<Image> targetGraphic;  // tinted by presses; empty: the Image on the same object
    SelectableColors colors;
    float pressScale = 0.95f;
    float fadeDuration = 0.1f;

    Event<bool> onValueChanged;  // raised with the new value, only when it changes

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    bool IsInteractable() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    Image* Target() const;
    void ShowGraphic();

    bool _isOn = false;
    bool _held = false;
    PressFeedback _feedback;
};

}  // namespace platform
