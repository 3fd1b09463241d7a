#pragma once
// Marks the root of a screen-interface hierarchy: it and everything below it are drawn by the UI
// system over the world, and its rect is the whole screen (its own RectTransform is ignored).
// A Canvas below another canvas is only a layout node of the outer one.
#include <cstdint>

#include "platform/Component.h"

namespace platform {

class Canvas final : public Component {
    PLATFORM_COMPONENT(Canvas)
public:
    Canvas();
    Canvas(const Canvas& o);

    int sortingOrder = 0;  // higher draws on top and takes the pointer first

    // Ties in sortingOrder: the canvas made first is below.
    std::uint64_t serial() const { return _serial; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t _serial;
};

}  // namespace platform
