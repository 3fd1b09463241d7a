#pragma once
// A pressable control. A click is a press and a release over the same button; press feedback and
// interactability come from Selectable (a button that is not interactable raises nothing).
#include "platform/Event.h"
#include "platform/Selectable.h"

namespace platform {

class Button final : public Selectable {
    PLATFORM_COMPONENT(Button)
public:
    Button() = default;

    Event<> onClick;
    Event<> onPointerDown;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace platform
