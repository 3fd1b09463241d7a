#pragma once
// World-space drawing. Each frame (order 10: after the game's systems, before the UI canvas and the
// scene fade at 100) it fills the main camera's background, then draws every registered renderer:
// lower sortingLayer first, then lower sortingOrder, then higher world y first (further up the field
// is further away), then in the order they were enabled. Particles and trails are simulated in the
// animate phase, in scaled time.
//
// Renderers register themselves while active and enabled. Without a main camera or a
// Graphics::Current() nothing is drawn (game-logic tests), but simulation still runs.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Fresh.h"
#include "platform/System.h"

namespace platform {

class Camera;
class Graphics;
class RenderSystem;

// A renderer's place in the RenderSystem; a copy is not registered.
struct RendererLink {
    RenderSystem* _system = nullptr;
    int _slot = -1;
    int _animateSlot = -1;
    std::uint64_t _serial = 0;
};

// Base of the components RenderSystem draws: SpriteRenderer, TextLabel, ParticleEffect, Trail.
// Subclasses that override OnEnable/OnDisable call these first.
class Renderer : public Component, protected Fresh<RendererLink> {
    PLATFORM_ABSTRACT_COMPONENT(Renderer)
public:
    Renderer() = default;
    ~Renderer() override;

    int sortingLayer = 0;
    int sortingOrder = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Once a frame, in draw order. Returns false when it drew nothing (culled, empty, invisible).
    virtual bool Draw(Graphics& graphics, const Camera& camera) = 0;
    // Renderers that answer true get Animate(dt) every frame after the late updates.
    virtual bool WantsAnimate() const { return false; }
    virtual void Animate(float /*dt*/) {}

private:
    friend class RenderSystem;
};

class RenderSystem final : public System {
public:
    static constexpr int Order = 10;
    static constexpr int ReservedRenderers = 1024;

    RenderSystem();
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void OnAnimate(float dt) override;
    void OnRender() override;
    void OnWarm(const std::vector<Scene*>& scenes) override;

    int RegisteredCount() const { return int(_renderers.size()); }
    // Renderers that drew something last frame, and those skipped as off the camera's view or empty.
    int DrawnLastFrame() const { return _drawn; }
    int SkippedLastFrame() const { return _skipped; }

private:
    friend class Renderer;
    void Register(Renderer* r);
    void Unregister(Renderer* r);

    std::vector<Renderer*> _renderers;  // registration slots, swap-removed
    std::vector<Renderer*> _animated;
    // Sorted by value, so the sort compares keys in place instead of reaching through pointers.
    struct DrawKey {
        std::uint64_t layerOrder = 0;  // sortingLayer, then sortingOrder, both biased to unsigned
        std::uint32_t far = 0;         // higher world y gives a lower value
        std::uint64_t serial = 0;
        Renderer* renderer = nullptr;
    };
    std::vector<DrawKey> _drawOrder;  // rebuilt and sorted every frame
    std::uint64_t _nextSerial = 1;
    int _drawn = 0;
    int _skipped = 0;
};

}  // namespace platform
