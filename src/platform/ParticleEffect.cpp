/*
 * Throws, moves and draws short-lived sprites held in a packed array, where the first _run.alive
 * entries are in flight and the rest are free. OnEnable only marks a start as pending; the next
 * Animate turns it into Play, which makes room, emits the burst and, for a looping effect, leaves
 * later Animate calls to emit the stream. Emit never grows the array, so particles beyond its
 * capacity are dropped.
 */
#include "platform/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace platform {

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.f;
// A typo in a rate or lifetime must not reserve gigabytes.
constexpr int MaxParticlesPerEffect = 4096;

}  // namespace

float FloatRange::Pick() const {
    // Accepts the bounds in either order: {5, 2} picks between 2 and 5.
    return Random::Range(std::min(min, max), std::max(min, max));
}

void ParticleEffect::Resolve() {
    Graphics* g = Graphics::Current();
    if (!g || !g->IsInitialised()) {
        _run.resolvedWith = nullptr;
        _run.spriteId = {};
        return;
    }
    // The sprite is looked up once per Graphics, so a later change to `sprite` alone is not picked
    // up. Losing Graphics clears the record, which forces a new lookup.
    if (_run.resolvedWith == g) return;
    _run.resolvedWith = g;
    _run.spriteId = g->LoadSprite(sprite);
    Vector2 natural = g->SpriteNaturalSize(_run.spriteId);
    _run.aspect = natural.x > 0 && natural.y > 0 ? natural.x / natural.y : 1.f;
}

void ParticleEffect::EnsureCapacity() {
    long wanted = maxParticles;
    if (wanted <= 0) {
        wanted = std::max(count, 0);
        if (looping) {
            float longest = std::max(lifetime.min, lifetime.max);
            // Count 12, rate 10 and a longest life of 0.8 s make 12 + 8 + 1 = 21. Clamping before
            // the cast keeps a huge product from overflowing it.
            wanted += long(std::ceil(std::clamp(rate * longest, 0.f, float(MaxParticlesPerEffect)))) + 1;
        }
    }
    if (wanted > MaxParticlesPerEffect) {
        // Once the array has reached the cap the warning stays quiet, so replaying does not repeat
        // it.
        if (_run.particles.size() < std::size_t(MaxParticlesPerEffect))
            Log::Warning("particles on '" + gameObject()->name + "': " + std::to_string(wanted) +
                         " particles asked for, capped at " + std::to_string(MaxParticlesPerEffect));
        wanted = MaxParticlesPerEffect;
    }
    // Only ever grows, so particles in flight keep their places.
    if (std::size_t(wanted) > _run.particles.size()) _run.particles.resize(std::size_t(wanted));
}

void ParticleEffect::OnStart() {
    EnsureCapacity();
    Resolve();
}

void ParticleEffect::OnEnable() {
    Renderer::OnEnable();
    // Played at the next simulation step, so a pooled effect moved right after SetActive(true) bursts
    // where it was put, and fields set right after AddComponent count.
    if (playOnEnable) _run.playPending = true;
}

void ParticleEffect::OnDisable() {
    Renderer::OnDisable();
    Clear();
}

void ParticleEffect::Play() {
    // The fields may have changed since OnStart, so the room is worked out again.
    EnsureCapacity();
    // A Play made by hand before the first step replaces the pending one; otherwise the burst
    // would come twice.
    _run.playPending = false;
    _run.emitDebt = 0;
    _run.emitting = looping;
    Emit(count);
}

void ParticleEffect::Stop() {
    _run.emitting = false;
    _run.playPending = false;
}

void ParticleEffect::Clear() {
    Stop();
    _run.alive = 0;
    _run.emitDebt = 0;
}

void ParticleEffect::Emit(int n) {
    Transform* t = transform();
    if (!t || n <= 0) return;
    Vector3 origin = t->Position();
    float base = std::atan2(direction.y, direction.x) + t->EulerAngles().z * DegreesToRadians;
    // Half to each side: direction (0, 1) on an object turned 90 degrees, with spread 60, gives
    // angles from 150 to 210.
    float halfSpread = 0.5f * spread * DegreesToRadians;
    auto capacity = int(_run.particles.size());
    for (int i = 0; i < n && _run.alive < capacity; ++i) {
        float life = lifetime.Pick();
        // Draw divides by life, so zero, negative and NaN lifetimes make no particle, though they
        // use up one of the n tries.
        if (!(life > 0)) continue;
        float angle = base + Random::Range(-halfSpread, halfSpread);
        float v = speed.Pick();
        Vector2 offset{0, 0};
        if (radius > 0) {
            // The square root spreads the starts evenly over the disc; a plain uniform radius
            // would crowd them at the centre.
            float r = radius * std::sqrt(Random::Value()), a = Random::Range(0.f, 2 * 3.14159265f);
            offset = {r * std::cos(a), r * std::sin(a)};
        }
        _run.particles[std::size_t(_run.alive++)] = {Vector2{origin.x, origin.y} + offset,
                                                     Vector2{std::cos(angle), std::sin(angle)} * v, 0, life};
    }
}

void ParticleEffect::Animate(float dt) {
    for (int i = 0; i < _run.alive;) {
        Particle& p = _run.particles[std::size_t(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // The last live particle fills the gap, and i stays put so that it is aged in this
            // step too. Order is not kept.
            p = _run.particles[std::size_t(--_run.alive)];
            continue;
        }
        p.velocity.y += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emission follows the movement, so new particles stay at their starting point until the next
    // step.
    if (_run.playPending) {
        Play();
    } else if (_run.emitting) {
        // Carries the fraction over: rate 10 at a step of 0.05 s owes half a particle, so one
        // leaves every second step. The whole part is spent even if the array is full, so no
        // backlog bursts out later.
        _run.emitDebt += std::max(rate, 0.f) * dt;
        int n = int(_run.emitDebt);
        _run.emitDebt -= float(n);
        Emit(n);
    }
}

bool ParticleEffect::Draw(Graphics& graphics, const Camera& camera) {
    if (graphics.Warming()) {
        // Particles grow or shrink between their sizes: the larger one's raster serves both.
        Resolve();
        const float side = std::max(startSize, endSize) * camera.PixelsPerUnit();
        graphics.DrawSprite(_run.spriteId, {0, 0}, {side * _run.aspect, side});
        return true;
    }
    if (_run.alive == 0) return false;
    Resolve();
    float ppu = camera.PixelsPerUnit();
    BlendMode blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    for (int i = 0; i < _run.alive; ++i) {
        const Particle& p = _run.particles[std::size_t(i)];
        float t = std::clamp(p.age / p.life, 0.f, 1.f);
        // Size 0.3 shrinking to 0 is 0.15 units at half its life, or 15 pixels high at 100 pixels
        // a unit.
        float side = (startSize + (endSize - startSize) * t) * ppu;
        Vector3 at = camera.WorldToScreenPoint({p.position, 0});
        graphics.DrawSprite(_run.spriteId, {at.x, at.y}, {side * _run.aspect, side}, 0,
                            Lerp(startColor, endColor, t), false, false, blend);
    }
    return true;
}

}  // namespace platform
