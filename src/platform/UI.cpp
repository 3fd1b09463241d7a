/*
 * Turns pointer input into events for UI components and draws the interface. Hit testing and
 * drawing share _items, a flat back-to-front list that Walk fills from the outermost canvases
 * down: TopmostAt reads it from the end, OnRender from the start. OnInput refills it, then drives
 * a press through Press, Move and Release, which share _event, _pressed and _clickTarget and find
 * handlers by climbing from the object hit. OnWarm fills the same list with inactive objects too
 * and draws them. PressFeedback stands apart, easing a control's tint and scale.
 */
#include "platform/UI.h"

#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Scene.h"

namespace platform {

// ---- press feedback ----

namespace {

// Stops exactly at the target: 0.9 towards 1 by 0.25 gives 1, not 1.15.
float Approach(float value, float target, float step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

void ShowFeedback(GameObject* owner, Image* target, const SelectableColors& colors, float pressScale,
                  const PressFeedback& f) {
    // Disabled is blended last, so at full strength it hides the pressed colour. The scale follows
    // the press alone: pressScale 0.9 with pressed at 0.5 gives 0.95.
    if (target)
        target->SetStateTint(
            Lerp(Lerp(colors.normal, colors.pressed, f.pressed), colors.disabled, f.disabled));
    if (owner)
        if (auto* rt = owner->GetComponent<RectTransform>())
            rt->SetFeedbackScale(1 + (pressScale - 1) * f.pressed);
}

}  // namespace

void PressFeedback::Update(GameObject* owner, Image* target, const SelectableColors& colors, float pressScale,
                           float fadeDuration, bool wantPressed, bool interactable, float unscaledDt) {
    // The step is the share of the whole fade this frame covers: 0.02 s of a 0.1 s fade moves 0.2.
    // Without a duration the step is 1, the full range at once.
    const float step = fadeDuration > 0 ? unscaledDt / fadeDuration : 1;
    // A control that stops being interactable while held eases back out of its pressed look.
    pressed = Approach(pressed, wantPressed && interactable ? 1.f : 0.f, step);
    disabled = Approach(disabled, interactable ? 0.f : 1.f, step);
    ShowFeedback(owner, target, colors, pressScale, *this);
}

// Snaps to the resting look with no fade. The press scale of 1 has no effect of its own, since
// pressed is already 0.
void PressFeedback::Reset(GameObject* owner, Image* target, const SelectableColors& colors,
                          bool interactable) {
    pressed = 0;
    disabled = interactable ? 0.f : 1.f;
    ShowFeedback(owner, target, colors, 1, *this);
}

// ---- handler delivery ----

namespace {

// Components of one object that implement H and are live; a fixed buffer, so delivery never
// allocates and handlers may add components without upsetting the loop.
template <class H>
int HandlersOn(const GameObject* obj, std::array<H*, 16>& out) {
    int n = 0;
    for (const auto& c : obj->Components()) {
        // Live handlers beyond the sixteenth on one object are not called.
        if (n == static_cast<int>(out.size())) break;
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c.get())) out[static_cast<std::size_t>(n++)] = h;
    }
    return n;
}

// The first object from `from` up its parents with a live H.
template <class H>
GameObject* FindHandler(GameObject* from) {
    std::array<H*, 16> buffer{};
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->Parent()) {
        GameObject* o = t->gameObject();
        // Only this object is passed over; the climb goes on to its parents.
        if (o->IsDestroying()) continue;
        if (HandlersOn<H>(o, buffer) > 0) return o;
    }
    return nullptr;
}

template <class H, class Call>
void Deliver(GameObject* target, Call call) {
    if (!target) return;
    std::array<H*, 16> buffer{};
    // The handlers are gathered before the first call, so one added by a handler waits for the
    // next event.
    const int n = HandlersOn<H>(target, buffer);
    for (int i = 0; i < n; ++i) call(*buffer[static_cast<std::size_t>(i)]);
}

// The event stops at the nearest object with a live H; handlers further up do not hear of it.
template <class H, class Call>
void DeliverUp(GameObject* from, Call call) {
    Deliver<H>(FindHandler<H>(from), call);
}

}  // namespace

// ---- the system ----

UISystem::UISystem() : System(Order) {
    _canvases.reserve(16);
    _sorted.reserve(16);
    _items.reserve(256);
}

// Leaving the engine on the way out keeps canvases that are disabled later from finding a dead system.
UISystem::~UISystem() {
    if (Engine* e = Engine::Current()) e->RemoveSystem(this);
}

// Null between presses, and also during a press that began on empty space.
GameObject* UISystem::PressedObject() const {
    return _pressActive ? _pressed.get() : nullptr;
}

UISystem* UISystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

bool UISystem::IsPointerOverUI() {
    UISystem* ui = Current();
    return ui && ui->PointerOverUI();
}

GameObject* UISystem::RaycastUI(Vector2 screen) {
    UISystem* ui = Current();
    return ui ? ui->Raycast(screen) : nullptr;
}

// Refills the shared _items, so it must not be called from a graphic's Draw while OnRender or
// OnWarm loops over that list.
GameObject* UISystem::Raycast(Vector2 screen) {
    BuildItems(false);
    return TopmostAt(screen);
}

// One enabled, non-interactable group on the object or above it is enough to refuse; an inner
// group cannot allow it again. A null object is allowed.
bool UISystem::GroupsAllowInteraction(const GameObject* obj) {
    for (const Transform* t = obj ? obj->transform() : nullptr; t; t = t->Parent()) {
        const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
        if (g && g->enabled() && !g->interactable) return false;
    }
    return true;
}

void UISystem::Register(Canvas* canvas) {
    for (const Ref<Canvas>& c : _canvases)
        if (c.get() == canvas) return;
    _canvases.emplace_back(canvas);
}

void UISystem::Unregister(Canvas* canvas) {
    for (std::size_t i = 0; i < _canvases.size(); ++i) {
        if (_canvases[i].get() == canvas) {
            // The last entry fills the gap, which changes the order; CollectCanvases sorts before
            // use, so that does not matter.
            _canvases[i] = _canvases.back();
            _canvases.pop_back();
            return;
        }
    }
}

void UISystem::CollectCanvases() {
    _sorted.clear();
    for (std::size_t i = 0; i < _canvases.size();) {
        Canvas* c = _canvases[i].get();
        if (!c) {  // destroyed without a disable reaching us (the system was away)
            _canvases[i] = _canvases.back();
            _canvases.pop_back();
            continue;
        }
        // Advances only past a live entry: after a removal, slot i holds the former last canvas,
        // which still has to be looked at.
        ++i;
        if (!c->isActiveAndEnabled() || c->gameObject()->IsDestroying()) continue;
        // A canvas under another is reached by the outer one's Walk; listing it here too would add
        // its graphics twice.
        bool nested = false;
        for (const Transform* t = c->transform()->Parent(); t && !nested; t = t->Parent())
            nested = t->gameObject()->GetComponent<Canvas>() != nullptr;
        if (!nested) _sorted.push_back(c);
    }
    // The serial settles equal sorting orders, so the stacking does not depend on the shuffled
    // order of _canvases.
    std::sort(_sorted.begin(), _sorted.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->serial() < b->serial();
    });
}

void UISystem::BuildItems(bool withDraw) {
    CollectCanvases();
    _items.clear();
    for (Canvas* c : _sorted) Walk(c->gameObject(), UIFrame{}, UIFrame{}, 1, true, true, withDraw);
}

// Goes depth first, a parent's graphics before its children's and earlier siblings before later
// ones, which gives the back-to-front order. It appends to _items, so the caller clears the list
// first. Layout is carried down as two frames, one for hits and one for drawing.
void UISystem::Walk(GameObject* obj, const UIFrame& parentHit, const UIFrame& parentDraw, float alpha,
                    bool blocks, bool root, bool withDraw, bool warm) {
    // Returning here drops the whole subtree. A warm walk lets inactive objects through, but not
    // those being destroyed.
    if ((!warm && !obj->activeInHierarchy()) || obj->IsDestroying()) return;
    const UIFrame hit = root ? parentHit : RectTransform::ChildFrame(obj, parentHit, false);
    const UIFrame draw =
        !withDraw ? hit : (root ? parentDraw : RectTransform::ChildFrame(obj, parentDraw, true));

    if (const CanvasGroup* g = obj->GetComponent<CanvasGroup>(); g && g->enabled() && !warm) {
        // Alpha multiplies down the tree: a 0.5 group inside a 0.5 group draws at 0.25. Once a
        // group stops blocking raycasts, nothing below it can block again. Alpha has no say in
        // hits, so a group faded to 0 still catches the pointer while it blocks.
        alpha *= std::clamp(g->alpha, 0.f, 1.f);
        blocks = blocks && g->blocksRaycasts;
    }
    const ScreenRect hitRect = hit.OnScreen();
    const ScreenRect drawRect = draw.OnScreen();
    const float scale = std::abs(draw.toScreen.scale.y);
    for (const auto& c : obj->Components()) {
        auto* graphic = dynamic_cast<UIGraphic*>(c.get());
        if (!graphic || (!graphic->enabled() && !warm)) continue;
        _items.push_back({graphic, {drawRect, alpha, scale}, hitRect, blocks && graphic->raycastTarget});
    }
    for (Transform* child : obj->transform()->Children())
        Walk(child->gameObject(), hit, draw, alpha, blocks, false, withDraw, warm);
}

GameObject* UISystem::TopmostAt(Vector2 screen) const {
    // The test comes before the decrement, so the unsigned index ends cleanly at 0 and an empty
    // list is skipped.
    for (std::size_t i = _items.size(); i-- > 0;) {
        const Item& it = _items[i];
        if (it.raycast && it.hitRect.Contains(screen)) return it.graphic->gameObject();
    }
    return nullptr;
}

void UISystem::FillEvent(Vector2 position, Vector2 delta, GameObject* over) {
    _event.position = position;
    _event.delta = delta;
    _event.pressed = _pressed.get();
    _event.over = over;
}

void UISystem::Press(Vector2 position) {
    GameObject* hit = TopmostAt(position);
    _pressActive = true;
    _pressed = hit;
    _pressOnUI = hit != nullptr;
    // The click belongs to the nearest click handler at or above the hit: pressing a label inside
    // a button remembers the button.
    _clickTarget = FindHandler<IPointerClickHandler>(hit);
    _clickEligible = true;
    _lastPosition = position;
    // Wipes what the last gesture left, its dragging flag included, before any handler sees the
    // event.
    _event = PointerEventData{};
    _event.pressPosition = position;
    FillEvent(position, {0, 0}, hit);
    DeliverUp<IPointerDownHandler>(hit, [this](IPointerDownHandler& h) { h.OnPointerDown(_event); });
}

void UISystem::Move(Vector2 position) {
    const Vector2 delta = position - _lastPosition;
    _lastPosition = position;
    GameObject* pressed = _pressed.get();
    if (!_event.dragging) {
        // Measured from where the press began, not from the last frame, so a slow movement still
        // adds up to a drag.
        if (glm::length(position - _event.pressPosition) < DragThreshold) {
            FillEvent(position, delta, _event.over);
            return;
        }
        _event.dragging = true;
        FillEvent(position, delta, _event.over);
        // With a button inside a scrolling list, the list is found here and the button loses its
        // click. If the click target takes the drag itself, or nobody does, the click stays
        // possible.
        GameObject* dragTarget = FindHandler<IDragHandler>(pressed);
        if (!dragTarget) dragTarget = FindHandler<IBeginDragHandler>(pressed);
        // Another object took the gesture as a drag: the press is no longer a click.
        if (dragTarget && dragTarget != _clickTarget.get()) _clickEligible = false;
        DeliverUp<IBeginDragHandler>(pressed, [this](IBeginDragHandler& h) { h.OnBeginDrag(_event); });
        // _pressed is read again because a begin handler may have destroyed the object or ended
        // the press.
        DeliverUp<IDragHandler>(_pressed.get(), [this](IDragHandler& h) { h.OnDrag(_event); });
        return;
    }
    FillEvent(position, delta, _event.over);
    if (delta != Vector2{0, 0})
        DeliverUp<IDragHandler>(pressed, [this](IDragHandler& h) { h.OnDrag(_event); });
}

void UISystem::Release(Vector2 position) {
    // Handlers run so far may have changed what lies under the pointer (a card that stops blocking).
    BuildItems(false);
    GameObject* over = TopmostAt(position);
    FillEvent(position, position - _lastPosition, over);
    GameObject* pressed = _pressed.get();
    // Goes to the object that was pressed, wherever the pointer is now.
    DeliverUp<IPointerUpHandler>(pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(_event); });
    GameObject* click = _clickTarget.get();
    // Both ends must lead to the same click handler: pressing a button's icon and releasing on its
    // label clicks, releasing outside does not.
    if (_clickEligible && click && FindHandler<IPointerClickHandler>(over) == click)
        Deliver<IPointerClickHandler>(click, [this](IPointerClickHandler& h) { h.OnPointerClick(_event); });
    if (_event.dragging)
        DeliverUp<IEndDragHandler>(_pressed.get(), [this](IEndDragHandler& h) { h.OnEndDrag(_event); });
    _pressActive = false;
    _event.dragging = false;
    _pressed.Reset();
    _clickTarget.Reset();
    // _pressOnUI is left set until the next OnInput, so the frame of the release still counts as a
    // press on the UI.
    _releasedThisFrame = true;
}

void UISystem::OnInput() {
    if (_releasedThisFrame) {
        _pressOnUI = false;
        _releasedThisFrame = false;
    }
    const Vector2 position = Input::PointerPosition();
    const bool down = Input::PointerDown(), up = Input::PointerUp(), held = Input::PointerHeld();

    BuildItems(false);
    GameObject* over = TopmostAt(position);
    _overUI = over != nullptr;

    if (down) {
        if (_pressActive) Release(_lastPosition);  // the last press lost its release
        _pressOnUI = false;
        // Release has just set this flag; left on, it would make the next OnInput clear _pressOnUI
        // for the new press.
        _releasedThisFrame = false;
        Press(position);
    }
    // Not an else: a tap that goes down and up within one frame runs Press, Move and Release here
    // and still clicks.
    if (_pressActive) {
        _event.over = over;
        Move(position);
        // A release whose edge we never saw (input replaced, frame skipped) still ends the press.
        if (up || !held) Release(position);
    }
}

void UISystem::OnRender() {
    Graphics* g = Graphics::Current();
    _lastDrawCount = 0;
    if (!g || !g->IsInitialised()) return;
    BuildItems(true);
    for (const Item& it : _items) {
        if (!it.graphic->gameObject()) continue;
        it.graphic->Draw(*g, it.draw);
        ++_lastDrawCount;
    }
}

void UISystem::OnWarm(const std::vector<Scene*>& scenes) {
    Graphics* g = Graphics::Current();
    if (!g) return;
    _items.clear();
    // Every root of the interface: a canvas fills the screen, anything else (a template not yet
    // placed under one) is laid out in it.
    for (Scene* scene : scenes)
        for (const auto& obj : scene->Objects()) {
            if (obj->IsDestroying() || obj->transform()->Parent()) continue;
            const bool canvas = obj->GetComponent<Canvas>() != nullptr;
            if (!canvas && !obj->GetComponent<RectTransform>()) continue;
            // The warm walk takes in inactive objects and disabled graphics and ignores canvas
            // groups, so a panel hidden at alpha 0 is drawn at full alpha.
            Walk(obj.get(), UIFrame{}, UIFrame{}, 1, true, canvas, true, true);
        }
    for (const Item& it : _items) it.graphic->Draw(*g, it.draw);
    _items.clear();
}

// Drops the press without an up, click or end-drag call. A pointer still held then does nothing
// until it goes down again.
void UISystem::OnSceneUnloading(Scene&) {
    _pressActive = false;
    _pressOnUI = false;
    _event = PointerEventData{};
    _pressed.Reset();
    _clickTarget.Reset();
}

}  // namespace platform
