#pragma once
// A fading ribbon behind a moving object (projectiles). Points are dropped as the object moves at
// least `minVertexDistance`, live `time` seconds of scaled time, and are kept in a fixed ring; the
// newest end sits on the object. Pooled objects call Clear() when reused so no streak jumps across
// the field; enabling the component clears it too.
#include <vector>

#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "platform/Vector.h"

namespace platform {

class Trail final : public Renderer {
    PLATFORM_COMPONENT(Trail)
public:
    Trail() = default;

    float time = 0.3f;         // seconds a point lives
    float startWidth = 0.15f;  // world units at the object
    float endWidth = 0;        // at the oldest end
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    float minVertexDistance = 0.1f;
    int maxPoints = 32;    // ring size, taken when enabled
    bool emitting = true;  // false: no new points, the rest fades out

    void Clear();
    // Makes the ring now (it is made when enabled otherwise): a pool fills its copies while they
    // are inactive, so their first shot, in a busy frame, finds it ready.
    void Prepare();
    // Points in the ring (the live end at the object is not one).
    int PointCount() const { return _run.count; }

protected:
    void OnEnable() override;
    bool WantsAnimate() const override { return true; }
    void Animate(float dt) override;
    bool Draw(Graphics& graphics, const Camera& camera) override;

private:
    struct Point {
        Vector2 position;
        float born;
    };
    struct State {
        std::vector<Point> ring;
        int oldest = 0;
        int count = 0;
        float clock = 0;
    };
    const Point& At(int i) const { return _run.ring[std::size_t((_run.oldest + i) % int(_run.ring.size()))]; }
    void Push(Vector2 position);
    std::size_t RingSize() const;

    Fresh<State> _run;
};

}  // namespace platform
