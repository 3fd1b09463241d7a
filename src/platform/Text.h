#pragma once
// A label on the screen interface, laid out inside its RectTransform. Not a raycast target unless
// asked, so labels over other controls never swallow their presses.
#include <string>
#include <string_view>

#include "platform/Graphics.h"
#include "platform/UI.h"

namespace platform {

class Text final : public UIGraphic {
    PLATFORM_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 40;  // canvas units
    TextAlign alignment;  // where in the rect the text box sits (centre, middle by default)
    float outline = 0;    // canvas units; 0 = none
    Color outlineColor = Color::Black();
    bool wrap = false;     // wraps at the rect's width ('\n' always breaks)
    bool bestFit = false;  // shrinks the font (never grows it) until the text fits the rect

    void Draw(Graphics& graphics, const UIDrawState& state) override;

    // The largest size up to `size` at which `text` fits `box` (wrapping at its width when `wrap`).
    // A wrapped line that breaks in two doubles the height at once, so the fit is searched for, not
    // scaled to: scaling by the overflow would halve a label that only needed to lose a few percent.
    static float FittedSize(Graphics& graphics, std::string_view text, float size, Vector2 box, bool wrap);

private:
    // The last fit, kept while the text, its size and its box stay the same.
    struct Fit {
        std::string text;
        float size = 0;
        Vector2 box{0, 0};
        float fitted = 0;
    };
    Fit _fit;
};

}  // namespace platform
