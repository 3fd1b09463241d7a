#include "platform/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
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

RenderSystem::~RenderSystem() {
    for (Renderer* r : _renderers) {
        r->_system = nullptr;
        r->_slot = r->_animateSlot = -1;
    }
}

void RenderSystem::Register(Renderer* r) {
    if (r->_system == this) return;
    if (r->_system) r->_system->Unregister(r);
    r->_system = this;
    r->_serial = _nextSerial++;
    SlotAdd(_renderers, r, &Renderer::_slot);
    if (r->WantsAnimate()) SlotAdd(_animated, r, &Renderer::_animateSlot);
}

void RenderSystem::Unregister(Renderer* r) {
    if (r->_system != this) return;
    SlotRemove(_renderers, r, &Renderer::_slot);
    SlotRemove(_animated, r, &Renderer::_animateSlot);
    r->_system = nullptr;
}

void RenderSystem::OnAnimate(float dt) {
    for (Renderer* r : _animated) r->Animate(dt);
}

void RenderSystem::OnRender() {
    _drawn = _skipped = 0;
    Graphics* graphics = Graphics::Current();
    Camera* camera = Camera::main();
    if (!graphics || !graphics->IsInitialised() || !camera) return;

    graphics->FillScreen(camera->backgroundColor);

    for (Renderer* r : _renderers) {
        float y = r->transform()->Position().y;
        // A NaN key would break the sort's ordering contract.
        r->_sortY = std::isnan(y) ? 0.f : y;
    }
    _drawOrder.assign(_renderers.begin(), _renderers.end());
    std::sort(_drawOrder.begin(), _drawOrder.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (a->_sortY != b->_sortY) return a->_sortY > b->_sortY;
        return a->_serial < b->_serial;
    });
    for (Renderer* r : _drawOrder) {
        if (r->Draw(*graphics, *camera))
            ++_drawn;
        else
            ++_skipped;
    }
    _drawOrder.clear();  // no stale pointers kept between frames
}

}  // namespace platform
