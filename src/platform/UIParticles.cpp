/*
 * Emits and simulates short-lived particles in screen space and draws them as sprites or circles.
 * The live ones fill the first _flight.alive slots of a fixed-size array: EmitAt appends, Simulate
 * ages them and closes gaps by moving the last one in, and Draw reads them. With a homing target
 * they fly freely until homingDelay, then ease towards it, and those that finish are reported
 * together through onParticlesLanded.
 */
#include "platform/UIParticles.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Time.h"

namespace platform {

// Advances one shared sequence, so successive calls start from different states. The low bit is
// forced on because a xorshift generator seeded with zero would return zero forever.
std::uint32_t UIParticles::NextSeed() {
    static std::uint32_t seed = 0x9e3779b9u;
    seed = seed * 1664525u + 1013904223u;
    return seed | 1u;
}

UIParticles::UIParticles() {
    raycastTarget = false;
}

float UIParticles::Random01() {
    // xorshift32: tiny, and independent of the game's generator.
    _flight.rng ^= _flight.rng << 13;
    _flight.rng ^= _flight.rng >> 17;
    _flight.rng ^= _flight.rng << 5;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The largest result
    // is 16777215/16777216, so 1 is never returned.
    return float(_flight.rng >> 8) * (1.0f / 16777216.0f);
}

// Storage is sized at the first emit (so a capacity set after AddComponent counts) and again only
// when the capacity changes while nothing is alive.
void UIParticles::Reserve() {
    // A negative capacity counts as 0, which leaves no room and makes every emit do nothing.
    const auto want = static_cast<std::size_t>(std::max(capacity, 0));
    if (_flight.particles.size() != want && _flight.alive == 0) _flight.particles.resize(want);
}

void UIParticles::OnEnable() {
    if (playOnEnable) Play();
}

void UIParticles::OnUpdate() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void UIParticles::Play() {
    Emit(count);
}

void UIParticles::Play(Vector2 screenPoint) {
    EmitAt(screenPoint, count);
}

void UIParticles::Emit(int n) {
    // Without a RectTransform the burst starts at the centre of the reference canvas, (540, 960).
    Vector2 origin{ReferenceWidth * 0.5f, ReferenceHeight * 0.5f};
    if (auto* rt = GetComponent<RectTransform>()) origin = rt->PivotPosition();
    EmitAt(origin, n);
}

void UIParticles::EmitAt(Vector2 screenPoint, int n) {
    Reserve();
    const int room = static_cast<int>(_flight.particles.size()) - _flight.alive;
    // A burst that does not fit is cut short: 60 alive of 64 and a request for 10 gives 4. Live
    // particles are not replaced.
    n = std::min(n, room);
    for (int i = 0; i < n; ++i) {
        Particle& p = _flight.particles[static_cast<std::size_t>(_flight.alive++)];
        // The spread is centred on the direction: 90 degrees with a spread of 60 gives angles from
        // 60 to 120, with 0 pointing right and 90 up.
        const float angle = glm::radians(directionDegrees + (Random01() - 0.5f) * spreadDegrees);
        const float speed = RandomRange(speedMin, speedMax);
        p.position = screenPoint;
        p.velocity = Vector2{std::cos(angle), std::sin(angle)} * speed;
        p.age = 0;
        // The floor keeps Draw's age / lifetime from dividing by zero.
        p.lifetime = std::max(RandomRange(lifetimeMin, lifetimeMax), 1e-3f);
        // Leaves at least 0.05 s for the homing flight: a delay of 0.4 stretches a lifetime of 0.3
        // to 0.45.
        if (homingTarget) p.lifetime = std::max(p.lifetime, homingDelay + 0.05f);
        p.homing = false;
        p.size = RandomRange(sizeMin, sizeMax);
        p.rotation = RandomRange(0, 360);
        p.spin = RandomRange(-spinMax, spinMax);
    }
}

void UIParticles::Simulate(float dt) {
    if (dt <= 0 || _flight.alive == 0) return;
    // Clamped at 0 so a long frame stops the particle rather than reversing it: damping 3 over 0.5
    // s would otherwise give -0.5.
    const float keep = std::max(0.f, 1.f - damping * dt);
    const RectTransform* target = homingTarget.get();
    const Vector2 home = target ? target->PivotPosition() : Vector2{0, 0};
    int landed = 0;
    for (int i = 0; i < _flight.alive;) {
        Particle& p = _flight.particles[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            if (target) ++landed;
            p = _flight.particles[static_cast<std::size_t>(
                --_flight.alive)];  // swap-remove; order does not matter
            // The index is not advanced, so the particle just moved into this slot still gets its
            // step.
            continue;
        }
        p.rotation += p.spin * dt;
        ++i;
        if (target && p.age >= homingDelay) {
            // The start of the homing path is fixed once, while its end follows the target. If the
            // target vanishes, the particle resumes free flight with the velocity it had.
            if (!p.homing) {
                p.homing = true;
                p.homeFrom = p.position;
            }
            const float t = (p.age - homingDelay) / std::max(p.lifetime - homingDelay, 1e-3f);
            // Squaring t makes the approach start slowly: delay 0.4, lifetime 1 and age 0.7 give t
            // = 0.5, a quarter of the way.
            p.position = p.homeFrom + (home - p.homeFrom) * (t * t);
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    // After the loop: a listener may emit again.
    if (landed > 0) onParticlesLanded.Raise(landed);
}

void UIParticles::Draw(Graphics& g, const UIDrawState& state) {
    if (_flight.alive == 0) return;
    // The id is kept until the sprite name or the Graphics instance changes, so loading is not
    // repeated each frame.
    if (!sprite.empty() && (_loadedBy != &g || _loadedName != sprite)) {
        _id = g.LoadSprite(sprite);
        _loadedName = sprite;
        _loadedBy = &g;
    }
    const SpriteId id = sprite.empty() ? SpriteId{} : _id;
    for (int i = 0; i < _flight.alive; ++i) {
        const Particle& p = _flight.particles[static_cast<std::size_t>(i)];
        const float t = p.age / p.lifetime;
        Color c = color;
        c.a *= state.alpha * (fadeOut ? 1 - t : 1);
        if (c.a <= 0) continue;
        // Size runs linearly to endSizeScale over the lifetime: an end scale of 0.5 at half life
        // gives 0.75 of the starting size.
        const float size = p.size * (1 + (endSizeScale - 1) * t) * state.scale;
        if (size <= 0) continue;
        if (id)
            g.DrawSprite(id, p.position, {size, size}, p.rotation, c, false, false, blend);
        else
            g.DrawCircle(p.position, size * 0.5f, c);
    }
}

}  // namespace platform
