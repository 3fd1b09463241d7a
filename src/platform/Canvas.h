#pragma once
// Marks the root of a screen-interface hierarchy: it and everything below it are drawn by the UI
// system over the world, and its rect is the whole screen (its own RectTransform is ignored).
// A Canvas below another canvas is only a layout node of the outer one.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Fresh.h"

namespace platform {

class Canvas final : public Component {
    PLATFORM_COMPONENT(Canvas)
public:
    int sortingOrder = 0;  // higher draws on top and takes the pointer first

    // Ties in sortingOrder: the canvas made first is below.
    std::uint64_t serial() const { return _serial.value; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Made at construction, so every copy gets its own.
    struct Serial {
        std::uint64_t value = NextSerial();
    };
    static std::uint64_t NextSerial();
    Fresh<Serial> _serial;
};

}  // namespace platform
