/*
 * Keeps a list of enabled renderers and, each frame, turns it into sortable keys, sorts them and
 * calls Draw in that order. Renderers join and leave through OnEnable and OnDisable, and the link
 * stored in each one holds its owning system and its list positions. Those links and the system's
 * lists must change together, which Register and Unregister see to.
 */
#include "platform/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Scene.h"
#include "platform/SlotList.h"

namespace platform {

// ---- Renderer ----

Renderer::~Renderer() {
    // Normally OnDisable has already unregistered; this covers a component freed without hooks.
    if (_system) _system->Unregister(this);
}

void Renderer::OnEnable() {
    Engine* engine = Engine::Current();
    if (RenderSystem* system = engine ? engine->GetSystem<RenderSystem>() : nullptr) system->Register(this);
}

void Renderer::OnDisable() {
    if (_system) _system->Unregister(this);
}

// ---- RenderSystem ----

RenderSystem::RenderSystem() : System(Order) {
    _renderers.reserve(ReservedRenderers);
    _animated.reserve(ReservedRenderers / 4);
    _drawOrder.reserve(ReservedRenderers);
}

// A renderer may outlive the system. Clearing its link keeps its later OnDisable or destructor
// from calling Unregister on a freed system.
RenderSystem::~RenderSystem() {
    for (Renderer* r : _renderers) {
        r->_system = nullptr;
        r->_slot = r->_animateSlot = -1;
    }
}

void RenderSystem::Register(Renderer* r) {
    if (r->_system == this) return;
    // A renderer has room for one system's slots only, so it leaves the old lists before these
    // overwrite them.
    if (r->_system) r->_system->Unregister(r);
    r->_system = this;
    r->_serial = _nextSerial++;
    SlotAdd(_renderers, r, &Renderer::_slot);
    // WantsAnimate is asked only here; a changed answer counts from the next registration.
    if (r->WantsAnimate()) SlotAdd(_animated, r, &Renderer::_animateSlot);
}

void RenderSystem::Unregister(Renderer* r) {
    if (r->_system != this) return;
    SlotRemove(_renderers, r, &Renderer::_slot);
    SlotRemove(_animated, r, &Renderer::_animateSlot);
    r->_system = nullptr;
}

void RenderSystem::OnAnimate(float dt) {
    // Animate must not enable or disable renderers that animate: changing the list would upset
    // this loop.
    for (Renderer* r : _animated) r->Animate(dt);
}

void RenderSystem::OnRender() {
    _drawn = _skipped = 0;
    Graphics* graphics = Graphics::Current();
    Camera* camera = Camera::main();
    if (!graphics || !graphics->IsInitialised() || !camera) return;

    graphics->FillScreen(camera->backgroundColor);

    _drawOrder.clear();
    for (Renderer* r : _renderers) {
        float y = r->transform()->Position().y;
        // A NaN key would break the sort's ordering contract; -0 ties with 0 as it compares equal.
        if (std::isnan(y) || y == 0) y = 0;
        // Float bits turned into an unsigned that orders as the float does, then reversed.
        std::uint32_t bits;
        std::memcpy(&bits, &y, sizeof bits);
        // For y = 2 the bits 0x40000000 become 0xC0000000, stored inverted as 0x3FFFFFFF; y = -2
        // ends as 0xC0000000, so 2 sorts first.
        const std::uint32_t ascending = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
        // Flipping the sign bit puts -1 (0x7FFFFFFF) below 0 (0x80000000) in unsigned order.
        const std::uint64_t layerOrder = (std::uint64_t(std::uint32_t(r->sortingLayer) ^ 0x80000000u) << 32) |
                                         (std::uint32_t(r->sortingOrder) ^ 0x80000000u);
        _drawOrder.push_back({layerOrder, ~ascending, r->_serial, r});
    }
    // Serials are unique, so no two keys tie and the unstable sort cannot make overlapping
    // renderers flicker.
    std::sort(_drawOrder.begin(), _drawOrder.end(), [](const DrawKey& a, const DrawKey& b) {
        if (a.layerOrder != b.layerOrder) return a.layerOrder < b.layerOrder;
        if (a.far != b.far) return a.far < b.far;
        return a.serial < b.serial;
    });
    for (const DrawKey& k : _drawOrder) {
        if (k.renderer->Draw(*graphics, *camera))
            ++_drawn;
        else
            ++_skipped;
    }
    _drawOrder.clear();  // no stale pointers kept between frames
}

// Walks the scenes instead of the registered list, so renderers not yet enabled are drawn too;
// order and counts don't matter here.
void RenderSystem::OnWarm(const std::vector<Scene*>& scenes) {
    Graphics* graphics = Graphics::Current();
    Camera* camera = Camera::main();
    if (!graphics || !camera) return;
    for (Scene* scene : scenes)
        for (const auto& obj : scene->Objects()) {
            if (obj->IsDestroying()) continue;
            for (const auto& c : obj->Components())
                if (auto* r = dynamic_cast<Renderer*>(c.get())) r->Draw(*graphics, *camera);
        }
}

}  // namespace platform
