#pragma once
// A burst (or a steady stream) of sprites thrown from the transform's position: hit sparks, debris,
// castle smoke. Particles live in world space once emitted, in a fixed array sized before the first
// emission, and are simulated in scaled time by the render system.
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "platform/SpriteCache.h"
#include "platform/Vector.h"

namespace platform {

// A value picked uniformly from [min, max] for each particle.
struct FloatRange {
    float min = 0;
    float max = 0;
    float Pick() const;
};

class ParticleEffect final : public Renderer {
    PLATFORM_COMPONENT(ParticleEffect)
public:
    ParticleEffect() = default;

    std::string sprite;               // empty: plain squares
    int count = 12;                   // particles thrown by Play()
    FloatRange speed{2, 4};           // world units per second
    FloatRange lifetime{0.4f, 0.8f};  // seconds
    float startSize = 0.3f;           // world units (height; width follows the art's aspect)
    float endSize = 0;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    float gravity = 0;        // world y acceleration: negative makes debris fall
    float spread = 360;       // degrees, centred on `direction`
    Vector2 direction{0, 1};  // in the object's frame: it turns with the z rotation
    float radius = 0;         // particles start anywhere within this distance of the position
    bool playOnEnable = true;
    bool looping = false;  // keeps emitting `rate` particles a second until Stop()
    float rate = 10;
    bool additive = false;
    int maxParticles = 0;  // 0: count, plus rate x longest lifetime when looping

    // Throws `count` particles now and, when looping, starts the stream.
    void Play();
    // Ends the stream; particles in flight live out their time.
    void Stop();
    // Removes every particle and ends the stream.
    void Clear();
    // Emitting, about to, or with particles still alive.
    bool IsPlaying() const { return _run.emitting || _run.playPending || _run.alive > 0; }
    int AliveCount() const { return _run.alive; }
    int Capacity() const { return int(_run.particles.size()); }
    // Makes the room its first start would, now: a pool calls it at load for the copies it holds.
    void Prepare() { EnsureCapacity(); }

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsAnimate() const override { return true; }
    void Animate(float dt) override;
    bool Draw(Graphics& graphics, const Camera& camera) override;

private:
    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float age;
        float life;
    };
    void EnsureCapacity();
    void Emit(int n);

    // Run-time state: a copy made by Instantiate starts afresh.
    struct State {
        std::vector<Particle> particles;  // [0, alive) are in flight
        int alive = 0;
        bool emitting = false;
        bool playPending = false;
        float emitDebt = 0;
        SpriteId spriteId;
        float aspect = 1;
        const Graphics* resolvedWith = nullptr;
    };
    void Resolve();

    Fresh<State> _run;
};

}  // namespace platform
