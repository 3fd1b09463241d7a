#pragma once
// What Button and Toggle share: the interactable flag and the press feedback. While held it shrinks
// to pressScale and tints its target Image with colors.pressed; one that is not interactable (itself,
// or through a CanvasGroup above it) still catches presses, so nothing under it reacts, but shows
// colors.disabled. The press itself (what it raises) is the derived control's.
#include "platform/Image.h"
#include "platform/Ref.h"
#include "platform/UI.h"

namespace platform {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
    PLATFORM_ABSTRACT_COMPONENT(Selectable)
public:
    bool interactable = true;
    Ref<Image> targetGraphic;  // tinted by presses; empty: the Image on the same object
    SelectableColors colors;
    float pressScale = 0.95f;
    float fadeDuration = 0.1f;  // unscaled seconds, so feedback works while the game is paused

    // Own flag and every CanvasGroup above.
    bool IsInteractable() const;
    bool IsPressed() const { return _held; }

    void OnPointerUp(const PointerEventData& e) override;

protected:
    Selectable() = default;

    Image* Target() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    bool _held = false;  // pressed while interactable, and not yet released

private:
    PressFeedback _feedback;
};

}  // namespace platform
