/*
 * Records where an object has been and draws lines between those points. Animate advances the
 * trail's own clock, drops expired points and pushes the current position; Draw joins the
 * survivors oldest to newest, plus the object itself while emitting. Both reach points through At,
 * where index 0 is the oldest, so the ring's wrap stays hidden.
 */
#include "platform/Trail.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"

namespace platform {

void Trail::Clear() {
    _run.oldest = 0;
    _run.count = 0;
}

void Trail::OnEnable() {
    Renderer::OnEnable();
    Clear();
    Prepare();
}

void Trail::Prepare() {
    // Resized only while empty: the wrap depends on the ring's size, so resizing under live points
    // would scramble their order.
    if (_run.count == 0) _run.ring.resize(RingSize());
}

std::size_t Trail::RingSize() const {
    return std::size_t(std::clamp(maxPoints, 2, 1024));
}

void Trail::Push(Vector2 position) {
    if (_run.ring.empty()) _run.ring.resize(RingSize());
    auto size = int(_run.ring.size());
    // A full ring gives up its oldest point: with size 32 and oldest 5, oldest becomes 6 and the
    // new point lands in slot (6 + 31) % 32 = 5.
    if (_run.count == size) {
        _run.oldest = (_run.oldest + 1) % size;
        --_run.count;
    }
    _run.ring[std::size_t((_run.oldest + _run.count) % size)] = {position, _run.clock};
    ++_run.count;
}

void Trail::Animate(float dt) {
    _run.clock += dt;
    // Points are stored in order of birth, so the first one still young enough ends the search.
    while (_run.count > 0 && _run.clock - At(0).born >= time) {
        _run.oldest = (_run.oldest + 1) % int(_run.ring.size());
        --_run.count;
    }
    if (!emitting) return;
    Vector3 p = transform()->Position();
    Vector2 here{p.x, p.y};
    if (_run.count == 0) {
        Push(here);
        return;
    }
    Vector2 step = here - At(_run.count - 1).position;
    if (step.x * step.x + step.y * step.y >= minVertexDistance * minVertexDistance) Push(here);
}

bool Trail::Draw(Graphics& graphics, const Camera& camera) {
    if (_run.count == 0 || !(time > 0)) return false;
    float ppu = camera.PixelsPerUnit();
    Vector3 head = transform()->Position();
    // The live end follows the object between dropped points.
    int segments = emitting ? _run.count : _run.count - 1;
    bool drew = false;
    // Half an output pixel in reference units; the floor avoids dividing by a zero scale.
    float overlap = 0.5f / std::max(graphics.Mapping().scale, 1e-3f);
    for (int i = 0; i < segments; ++i) {
        const Point& a = At(i);
        Vector2 b = i + 1 < _run.count ? At(i + 1).position : Vector2{head.x, head.y};
        float bornB = i + 1 < _run.count ? At(i + 1).born : _run.clock;
        // Age along the ribbon: 0 at the object, 1 where points expire.
        float age = std::clamp((_run.clock - 0.5f * (a.born + bornB)) / time, 0.f, 1.f);
        Color c = Lerp(startColor, endColor, age);
        float width = (startWidth + (endWidth - startWidth) * age) * ppu;
        if (c.a <= 0 || !(width > 0)) continue;
        Vector3 a3 = camera.WorldToScreenPoint({a.position, 0}), b3 = camera.WorldToScreenPoint({b, 0});
        Vector2 sa{a3.x, a3.y}, sb{b3.x, b3.y};
        // Each line has soft ends; overlapping neighbours by half an output pixel hides the seam.
        Vector2 d = sb - sa;
        float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length > 0) {
            d *= overlap / length;
            // Only inner joints are stretched, so the ribbon's two outer ends stay where they
            // belong.
            if (i > 0) sa -= d;
            if (i + 1 < segments) sb += d;
        }
        graphics.DrawLine(sa, sb, c, width);
        drew = true;
    }
    return drew;
}

}  // namespace platform
