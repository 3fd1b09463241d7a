#include "platform/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"

namespace platform {

bool TextLabel::Draw(Graphics& graphics, const Camera& camera) {
    const bool warm = graphics.Warming();
    if (text.empty() || (color.a <= 0 && outlineColor.a <= 0 && !warm)) return false;
    Transform* t = transform();
    float scale = std::abs(t->LossyScale().y);
    float ppu = camera.PixelsPerUnit();
    float pixelSize = fontSize * scale * ppu;
    if (!(pixelSize >= 1)) return false;

    Vector3 anchor = camera.WorldToScreenPoint(t->Position());
    // Measuring would render the text; a glyph is never wider than its size nor a line taller than
    // twice it, so this reach bounds the box whatever the alignment.
    float reach = (float(text.size()) + 1) * pixelSize * 2 + outline * scale * ppu;
    if (!warm && (anchor.x + reach < 0 || anchor.x - reach > ReferenceWidth || anchor.y + reach < 0 ||
                  anchor.y - reach > ReferenceHeight)) {
        return false;
    }
    graphics.DrawText(text, {anchor.x, anchor.y}, pixelSize, color, alignment, outline * scale * ppu,
                      outlineColor, wrapWidth * scale * ppu);
    return true;
}

}  // namespace platform
