#pragma once
// Text in the world (damage numbers, name tags): anchored at the transform's position, sized in world
// units and scaled by the transform's y scale, so a pop tween on the scale grows the text.
#include <string>

#include "platform/Color.h"
#include "platform/Graphics.h"
#include "platform/RenderSystem.h"

namespace platform {

class TextLabel final : public Renderer {
    PLATFORM_COMPONENT(TextLabel)
public:
    TextLabel() = default;

    std::string text;
    float fontSize = 0.5f;  // world units
    Color color = Color::White();
    float outline = 0;  // world units; 0 for none
    Color outlineColor = Color::Black();
    TextAlign alignment;  // which point of the text box sits on the position
    float wrapWidth = 0;  // world units; 0 keeps each line whole

protected:
    bool Draw(Graphics& graphics, const Camera& camera) override;
};

}  // namespace platform
