#pragma once
// A pressable control. A click is a press and a release over the same button; press feedback and
// interactability come from Selectable. A click on a button that is not interactable raises
// onRefused instead, so a control that cannot be used now can still answer the tap.
#include "platform/Event.h"
#include "platform/Selectable.h"

namespace platform {

class Button final : public Selectable {
    PLATFORM_COMPONENT(Button)
public:
    Button() = default;

    Event<> onClick;
    Event<> onPointerDown;
    Event<> onRefused;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace platform
