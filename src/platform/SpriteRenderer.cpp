/*
 * Draws a named sprite at its object's transform. The transform and the art's aspect ratio give a
 * world rectangle, which is culled against the camera view and then handed to Graphics in screen
 * space. The name is looked up lazily and the result is cached along with the Graphics it came
 * from, so the size and id queries also work before OnStart.
 */
#include "platform/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"

namespace platform {

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.f;
// How far the flash pulls the tint towards white before the bright additive pass.
constexpr float FlashWhitening = 0.5f;
// Additive passes of the art over itself: two take warm cartoon colours close to white.
constexpr int FlashPasses = 2;

}  // namespace

void SpriteRenderer::SetSprite(std::string_view name) {
    if (name == sprite && _resolvedWith) return;
    sprite.assign(name);
    // Resolve compares only the Graphics pointer, so without this reset it would keep the id of
    // the previous name.
    _resolvedWith = nullptr;
    Resolve();
}

void SpriteRenderer::Resolve() const {
    Graphics* g = Graphics::Current();
    // An id means nothing without the Graphics that issued it, so it is dropped here and the next
    // call looks it up again.
    if (!g || !g->IsInitialised()) {
        _spriteId = {};
        _natural = {0, 0};
        _resolvedWith = nullptr;
        return;
    }
    if (_resolvedWith == g) return;
    _resolvedWith = g;
    _spriteId = g->LoadSprite(sprite);
    _natural = g->SpriteNaturalSize(_spriteId);
}

SpriteId SpriteRenderer::spriteId() const {
    Resolve();
    return _spriteId;
}

void SpriteRenderer::OnStart() {
    Resolve();
}

Vector2 SpriteRenderer::WorldSize() const {
    Resolve();
    // Falls back to a square when the natural size is unknown, which also keeps the division by
    // aspect below finite.
    float aspect = _natural.x > 0 && _natural.y > 0 ? _natural.x / _natural.y : 1.f;
    Vector2 s = size;
    // A zero side is derived from the other one. For 200x100 art, size {0, 0} becomes {2, 1} and
    // {3, 0} becomes {3, 1.5}.
    if (s.x == 0 && s.y == 0) s.y = 1;
    if (s.x == 0) s.x = s.y * aspect;
    if (s.y == 0) s.y = s.x / aspect;
    return s;
}

SpriteRenderer::Placement SpriteRenderer::Place() const {
    Transform* t = transform();
    Vector3 p = t->Position();
    Vector3 scale = t->LossyScale();
    Vector2 s = WorldSize();
    return {{p.x, p.y}, p.z, {s.x * scale.x, s.y * scale.y}, t->EulerAngles().z};
}

// Axis-aligned box around the turned rectangle: a 4x2 sprite at 90 degrees gets half extents of 1
// and 2. Sizes go through abs because a negative scale makes them negative.
platform::Bounds SpriteRenderer::BoundsOf(const Placement& p) {
    float radians = p.rotation * DegreesToRadians;
    float c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    float hx = std::abs(p.size.x) * 0.5f, hy = std::abs(p.size.y) * 0.5f;
    return {{p.position.x, p.position.y, p.z}, {c * hx + s * hy, s * hx + c * hy, 0}};
}

platform::Bounds SpriteRenderer::Bounds() const {
    if (!transform()) return {};
    return BoundsOf(Place());
}

void SpriteRenderer::SetMaterialKeyword(std::string_view keyword, bool enabled) {
    // Kept as a flag outside _keywords, so Draw tests a bool instead of searching strings.
    if (keyword == HitEffectKeyword) {
        _hitEffect = enabled;
        return;
    }
    auto found = std::find(_keywords.begin(), _keywords.end(), keyword);
    if (enabled && found == _keywords.end()) _keywords.emplace_back(keyword);
    if (!enabled && found != _keywords.end()) _keywords.erase(found);
}

bool SpriteRenderer::IsKeywordEnabled(std::string_view keyword) const {
    if (keyword == HitEffectKeyword) return _hitEffect;
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

bool SpriteRenderer::Draw(Graphics& graphics, const Camera& camera) {
    Color tint = color * _animatorTint;
    const bool warm = graphics.Warming();
    if (tint.a <= 0 && !warm) return false;
    // Placing also resolves the sprite through WorldSize, so this must come before _spriteId is
    // used.
    Placement p = Place();
    if (!warm && !BoundsOf(p).Overlaps2D(camera.ViewMin(), camera.ViewMax())) return false;

    Vector3 centre = camera.WorldToScreenPoint({p.position, p.z});
    Vector2 canvasSize = p.size * camera.PixelsPerUnit();
    BlendMode blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    if (!_hitEffect) {
        graphics.DrawSprite(_spriteId, {centre.x, centre.y}, canvasSize, p.rotation, tint, flipX, flipY,
                            blend);
        return true;
    }
    // Colour modulation can only darken, so the flash lightens the tint and then adds the art on top
    // of itself: mid tones go near white, outlines stay darker and keep the shape readable.
    Color light = Lerp(tint, Color::White().WithAlpha(tint.a), FlashWhitening);
    graphics.DrawSprite(_spriteId, {centre.x, centre.y}, canvasSize, p.rotation, light, flipX, flipY, blend);
    // With a white tint at full alpha, a channel of 0.4 sums to 1.2 and saturates, while an
    // outline at 0.1 only reaches 0.3.
    for (int pass = 0; pass < FlashPasses; ++pass) {
        graphics.DrawSprite(_spriteId, {centre.x, centre.y}, canvasSize, p.rotation,
                            Color::White().WithAlpha(tint.a), flipX, flipY, BlendMode::Additive);
    }
    return true;
}

}  // namespace platform
