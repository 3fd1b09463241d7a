#pragma once
// The screen interface: pointer routing, drawing, and the types UI components share.
// UISystem lives here with the handler interfaces and the graphic base it routes and draws through.
//
// Draw order (and so hit order, topmost last): canvases by sortingOrder (ties: the canvas made
// first is below), inside a canvas depth-first in child order, so later siblings cover earlier
// ones and children cover their parent. Inactive objects, objects being destroyed and disabled
// graphics neither draw nor take hits; a disabled CanvasGroup has no effect.
//
// Pointer routing (primary pointer only), once a frame in the input phase:
//   press   the topmost raycastTarget graphic under the pointer whose CanvasGroups all block
//           raycasts becomes `pressed`; IPointerDownHandler runs on the first object from it up its
//           parents that implements it (every such enabled component of that object gets the call).
//   drag    once the pointer is DragThreshold units from the press, IBeginDragHandler, then
//           IDragHandler on every frame the pointer moves, found from `pressed` up, wherever the
//           pointer is now; IEndDragHandler at the release.
//   release IPointerUpHandler from `pressed` up; then IPointerClickHandler if the release is over the
//           same click handler the press found, and no other object took the drag.
#include <array>
#include <vector>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/RectTransform.h"
#include "platform/Ref.h"
#include "platform/System.h"
#include "platform/Vector.h"

namespace platform {

class Canvas;
class GameObject;
class Graphics;
class Image;

struct PointerEventData {
    Vector2 position{0, 0};         // the pointer now, screen space
    Vector2 delta{0, 0};            // movement since the previous frame
    Vector2 pressPosition{0, 0};    // where the press began
    bool dragging = false;          // moved DragThreshold from the press
    GameObject* pressed = nullptr;  // the element the press landed on (null once destroyed)
    GameObject* over = nullptr;     // the topmost raycast element under the pointer now, if any
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

// How a graphic is drawn this frame: its rect on screen (press feedback included), the product of
// its CanvasGroups' alphas and the uniform scale its chain applies (text sizes follow it).
struct UIDrawState {
    ScreenRect rect;
    float alpha = 1;
    float scale = 1;
};

// Base of everything the UI system draws (Image, Text, UIParticles).
class UIGraphic : public Component {
    PLATFORM_ABSTRACT_COMPONENT(UIGraphic)
public:
    Color color = Color::White();
    bool raycastTarget = true;

    virtual void Draw(Graphics& graphics, const UIDrawState& state) = 0;
};

// Press feedback colours, multiplied into the target Image's colour.
struct SelectableColors {
    Color normal = Color::White();
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// The eased state of a button-like control: how pressed and how disabled it looks (0..1 each).
// Shared by Button and Toggle.
struct PressFeedback {
    float pressed = 0;
    float disabled = 0;

    // Moves towards the wanted state (fadeDuration 0 = at once), then shows it: tints `target`
    // and scales the owner's RectTransform by lerp(1, pressScale, pressed) for drawing.
    void Update(GameObject* owner, Image* target, const SelectableColors& colors, float pressScale,
                float fadeDuration, bool wantPressed, bool interactable, float unscaledDt);
    // Back to rest at once (the control was disabled or deactivated).
    void Reset(GameObject* owner, Image* target, const SelectableColors& colors, bool interactable);
};

class UISystem final : public System {
public:
    static constexpr int Order = 20;  // renders after the world (10); its input order does not matter
    static constexpr float DragThreshold = 10;  // canvas units from the press before a drag begins

    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    void OnInput() override;
    void OnRender() override;
    void OnWarm(const std::vector<Scene*>& scenes) override;
    void OnSceneUnloading(Scene&) override;

    // The current engine's UI system, or null.
    static UISystem* Current();

    // True while the pointer is over a raycast element, and from a press that landed on one until
    // its release frame ends: the game then does not count the press on the field.
    bool PointerOverUI() const { return _overUI || _pressOnUI; }
    static bool IsPointerOverUI();
    // The topmost raycast element at `screen` (what a press there would land on), or null.
    GameObject* Raycast(Vector2 screen);
    static GameObject* RaycastUI(Vector2 screen);

    // The press in progress (null when none or its element is gone) and whether it is a drag.
    GameObject* PressedObject() const;
    bool Dragging() const { return _pressActive && _event.dragging; }

    // True when every CanvasGroup from obj up lets it be interacted with (buttons and toggles ask).
    static bool GroupsAllowInteraction(const GameObject* obj);

    // Graphics drawn in the last OnRender, for tests.
    int LastDrawCount() const { return _lastDrawCount; }

    // Canvases register themselves while enabled.
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

private:
    struct Item {
        UIGraphic* graphic;
        UIDrawState draw;
        ScreenRect hitRect;
        bool raycast;
    };

    void CollectCanvases();
    void BuildItems(bool withDraw);
    // `warm`: every object, shown or not, at full alpha (see OnWarm).
    void Walk(GameObject* obj, const UIFrame& hit, const UIFrame& draw, float alpha, bool blocks, bool root,
              bool withDraw, bool warm = false);
    GameObject* TopmostAt(Vector2 screen) const;

    void Press(Vector2 position);
    void Move(Vector2 position);
    void Release(Vector2 position);
    void FillEvent(Vector2 position, Vector2 delta, GameObject* over);

    std::vector<Ref<Canvas>> _canvases;
    std::vector<Canvas*> _sorted;
    std::vector<Item> _items;

    PointerEventData _event;
    Ref<GameObject> _pressed;
    Ref<GameObject> _clickTarget;
    bool _pressActive = false;
    bool _clickEligible = false;
    bool _pressOnUI = false;
    bool _overUI = false;
    bool _releasedThisFrame = false;
    Vector2 _lastPosition{0, 0};
    int _lastDrawCount = 0;
};

}  // namespace platform
