#pragma once
// A picture or a plain coloured panel on the screen interface, drawn inside its RectTransform.
#include <string>

#include "platform/Graphics.h"
#include "platform/UI.h"

namespace platform {

using FillMethod = FillDirection;  // Horizontal left to right, Vertical bottom up, Radial clockwise from 12

class Image final : public UIGraphic {
    PLATFORM_COMPONENT(Image)
public:
    enum class Type { Simple, Filled };

    Image() = default;

    std::string sprite;  // art name; empty draws a plain rectangle in `color`
    Type type = Type::Simple;
    float fillAmount = 1;  // 0..1, used when type is Filled (drawing clamps it)
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;  // fits the sprite's own proportions inside the rect, centred
    float cornerRadius = 0;       // rounds a plain rectangle; ignored for sprites and radial fills

    void SetFillAmount(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
    // Resizes the rect to the sprite's natural size; does nothing for a plain rectangle.
    void SetNativeSize();
    // The loaded art (cached; reloaded when `sprite` changes). Needs a current Graphics.
    SpriteId spriteId();

    // Multiplied into `color` when drawn; buttons and toggles use it for their press feedback.
    void SetStateTint(Color tint) { _stateTint = tint; }
    Color StateTint() const { return _stateTint; }

    void Draw(Graphics& graphics, const UIDrawState& state) override;

private:
    Color _stateTint = Color::White();
    std::string _loadedName;
    SpriteId _id;
    const Graphics* _loadedBy = nullptr;
};

}  // namespace platform
