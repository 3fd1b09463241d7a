#pragma once
// A pressable control. A click is a press and a release over the same button; while pressed it
// shrinks to pressScale and tints its target Image with colors.pressed. A button that is not
// interactable (itself, or through a CanvasGroup above it) still catches presses, so nothing under
// it reacts, but raises nothing and shows colors.disabled.
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Ref.h"
#include "platform/UI.h"

namespace platform {

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
    PLATFORM_COMPONENT(Button)
public:
    Button() = default;
    Button(const Button& o);

    bool interactable = true;
    Ref<Image> targetGraphic;  // empty: the Image on the same object
    SelectableColors colors;
    float pressScale = 0.95f;
    float fadeDuration = 0.1f;  // unscaled seconds, so feedback works while the game is paused

    Event<> onClick;
    Event<> onPointerDown;

    // Own flag and every CanvasGroup above.
    bool IsInteractable() const;
    bool IsPressed() const { return _held; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    Image* Target() const;

    bool _held = false;
    PressFeedback _feedback;
};

}  // namespace platform
