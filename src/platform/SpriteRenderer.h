#pragma once
// A sprite drawn at its transform: centred on the position, turned by the z angle, scaled by the
// lossy scale (a negative scale mirrors, like flipX/flipY). The art is looked up once per name.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "platform/SpriteCache.h"
#include "platform/Tintable.h"
#include "platform/Vector.h"

namespace platform {

// An axis-aligned box in world units.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size

    Vector3 Size() const { return extents * 2.f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    // On the x-y plane, edges touching counts.
    bool Overlaps2D(Vector2 min, Vector2 max) const {
        return center.x - extents.x <= max.x && center.x + extents.x >= min.x &&
               center.y - extents.y <= max.y && center.y + extents.y >= min.y;
    }
};

class SpriteRenderer final : public Renderer, public ITintable {
    PLATFORM_COMPONENT(SpriteRenderer)
public:
    static constexpr std::string_view HitEffectKeyword = "HITEFFECT_ON";

    SpriteRenderer() = default;

    // Art name (see SpriteCache::Load); change it through SetSprite so the lookup is redone.
    std::string sprite;
    Color color = Color::White();
    // World units before the transform's scale. A zero side follows the art's aspect; both zero
    // means one unit high (a plain rectangle without art is 1x1).
    Vector2 size{0, 0};
    bool flipX = false;
    bool flipY = false;
    bool additive = false;

    void SetSprite(std::string_view name);
    // The looked-up art; the "no sprite" id until Graphics exists and the name is set.
    SpriteId spriteId() const;

    // `size` with its zero sides filled in.
    Vector2 WorldSize() const;
    // The world box around the drawn sprite: position, lossy scale and z rotation included.
    platform::Bounds Bounds() const;

    // "HITEFFECT_ON" flashes the sprite bright while on; other keywords are only remembered.
    void SetMaterialKeyword(std::string_view keyword, bool enabled);
    bool IsKeywordEnabled(std::string_view keyword) const;

    // Multiplies `color`; set by the animator's tint clips.
    void SetAnimatorTint(const Color& multiply) override { _animatorTint = multiply; }
    Color AnimatorTint() const { return _animatorTint; }

protected:
    void OnStart() override;
    bool Draw(Graphics& graphics, const Camera& camera) override;

private:
    struct Placement {
        Vector2 position;
        float z;
        Vector2 size;  // world units, signed: negative mirrors
        float rotation;
    };
    Placement Place() const;
    static platform::Bounds BoundsOf(const Placement& p);
    void Resolve() const;

    Color _animatorTint = Color::White();
    bool _hitEffect = false;
    std::vector<std::string> _keywords;  // besides HITEFFECT_ON

    // Looked up on first need and again only when the name or the Graphics changes.
    mutable SpriteId _spriteId;
    mutable Vector2 _natural{0, 0};
    mutable const Graphics* _resolvedWith = nullptr;
};

}  // namespace platform
