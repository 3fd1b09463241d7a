#pragma once
// A burst of sprites on the screen interface (coins flying, sparkles). Particles live in screen
// space once emitted, so moving the emitter does not drag them along; they draw at the emitter's
// place in its canvas's order. Storage is fixed at `capacity` from the first emit on; emits beyond
// it are dropped. Cosmetic randomness comes from the emitter's own generator, so effects
// never shift the game's random sequence.
//
// Homing (coins flying to the balance): with `homingTarget` set, each particle flies freely for
// `homingDelay` seconds, then accelerates onto the target's pivot and lands there at the end of its
// life; onParticlesLanded then reports how many landed in that step.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Fresh.h"
#include "platform/Graphics.h"
#include "platform/Ref.h"
#include "platform/UI.h"

namespace platform {

class UIParticles final : public UIGraphic {
    PLATFORM_COMPONENT(UIParticles)
public:
    UIParticles();

    std::string sprite;  // art name; empty draws round dots in `color`
    int capacity = 64;
    int count = 12;                        // particles per Play()
    float speedMin = 400, speedMax = 900;  // canvas units per second
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f;
    float directionDegrees = 90;  // 0 = right, 90 = up
    float spreadDegrees = 360;    // full cone width around the direction
    float gravity = 1800;         // canvas units per second², pulling down (negative lifts)
    float damping = 0;            // fraction of velocity lost per second
    float sizeMin = 40, sizeMax = 60;
    float endSizeScale = 1;        // size at the end of life, relative to the start
    float spinMax = 0;             // degrees per second, random in +-spinMax (sprites only)
    bool fadeOut = true;           // alpha falls to 0 over each particle's life
    bool useUnscaledTime = false;  // keeps playing while the game is paused
    bool playOnEnable = false;
    BlendMode blend = BlendMode::Alpha;
    Ref<RectTransform> homingTarget;
    float homingDelay = 0.25f;  // seconds of free flight; lifetimes are stretched past it

    // Raised after a step in which homing particles landed, with their number.
    Event<int> onParticlesLanded;

    // Emits `count` from the emitter's pivot, or from a screen point.
    void Play();
    void Play(Vector2 screenPoint);
    void Emit(int n);
    void EmitAt(Vector2 screenPoint, int n);
    void Clear() { _flight.alive = 0; }
    int AliveCount() const { return _flight.alive; }
    bool IsPlaying() const { return _flight.alive > 0; }
    // Advances every particle; the component does it each frame, tests may call it directly.
    void Simulate(float dt);

    struct Particle {
        Vector2 position{0, 0}, velocity{0, 0};
        float age = 0, lifetime = 1, size = 1, rotation = 0, spin = 0;
        Vector2 homeFrom{0, 0};  // where homing began
        bool homing = false;
    };
    const Particle& ParticleAt(int i) const { return _flight.particles[static_cast<std::size_t>(i)]; }

    void Draw(Graphics& graphics, const UIDrawState& state) override;

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    float Random01();
    float RandomRange(float a, float b) { return a + (b - a) * Random01(); }
    void Reserve();

    // Particles in flight belong to the emitter that threw them: a copy starts empty, with a seed
    // of its own.
    struct Flight {
        std::vector<Particle> particles;
        int alive = 0;
        std::uint32_t rng = NextSeed();
    };
    static std::uint32_t NextSeed();
    Fresh<Flight> _flight;
    std::string _loadedName;
    SpriteId _id;
    const Graphics* _loadedBy = nullptr;
};

}  // namespace platform
