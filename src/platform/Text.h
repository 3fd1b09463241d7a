#pragma once
// A label on the screen interface, laid out inside its RectTransform. Not a raycast target unless
// asked, so labels over other controls never swallow their presses.
#include <string>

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
};

}  // namespace platform
