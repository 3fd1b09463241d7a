/*
 * Tests UI layout, pointer handling, controls, drawing and particles by building small scenes in a
 * test world and stepping it frame by frame. The fixture registers an input, a clearing and a UI
 * system with the engine; pointer events enter through a callback installed for a single step, and
 * the tests then read rects, event logs, control state or pixels. Layout and hit tests work
 * without graphics, while a test that reads pixels has to start headless graphics first and step
 * once before reading. Elements are placed by screen coordinates with y up, on a canvas of 1080 by
 * 1920.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/UIElements.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// Clears the canvas before the UI draws, as the world renderer does in the game.
class ClearSystem final : public System {
public:
    ClearSystem() : System(0) {}
    // Not owned; the fixture points it at its own Graphics member.
    Graphics* graphics = nullptr;
    void OnRender() override {
        // Many tests step without ever starting graphics, so the frame is begun only once the
        // renderer exists.
        if (graphics && graphics->IsInitialised()) graphics->BeginFrame(Color::Black());
    }
};

// Writes every pointer event it gets into `log` and keeps the last event.
class Recorder final : public Component,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
    PLATFORM_COMPONENT(Recorder)
public:
    // Event names in order of arrival with one space between them, such as "down begin drag".
    // Tests compare the whole string, so a missing, extra or reordered event fails.
    std::string log;
    PointerEventData last;
    // One entry per drag event, so back() is the movement of the latest one.
    std::vector<Vector2> dragDeltas;
    // Runs inside the down handler, after the event is logged, which lets a test change the scene
    // in the middle of a press. When empty, nothing runs.
    std::function<void()> onDown;

    void OnPointerDown(const PointerEventData& e) override {
        Note("down", e);
        if (onDown) onDown();
    }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const PointerEventData& e) override {
        Note("drag", e);
        dragDeltas.push_back(e.delta);
    }
    void OnEndDrag(const PointerEventData& e) override { Note("end", e); }

private:
    // Every handler goes through here, so `last` belongs to the last name in `log`. Clearing `log`
    // between phases of a test leaves `last` as it was.
    void Note(const char* what, const PointerEventData& e) {
        if (!log.empty()) log += ' ';
        log += what;
        last = e;
    }
};

// The whole canvas read back once, addressed in screen space (y up).
struct Pixels {
    // One 32-bit ARGB value per pixel, row after row, with the top row of the screen first.
    std::vector<Uint32> data;
    // The buffer gets its full size before the read because SDL writes straight into it, at
    // ReferenceWidth * 4 bytes a row. The null rectangle asks for the whole render target.
    // Graphics must be started and the frame drawn by then; later frames do not change this copy.
    explicit Pixels(Graphics& g) : data(std::size_t(ReferenceWidth) * ReferenceHeight) {
        SDL_RenderReadPixels(g.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, data.data(),
                             ReferenceWidth * 4);
    }
    // Indexes without a range check, so x must be below ReferenceWidth and y below
    // ReferenceHeight, neither negative.
    Color At(int x, int y) const {
        // SDL's rows run downwards while y here runs upwards, so y 0 reads row ReferenceHeight -
        // 1, the last one stored.
        Uint32 p = data[std::size_t(ReferenceHeight - 1 - y) * ReferenceWidth + std::size_t(x)];
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The stored alpha is
        // dropped and 1 returned in its place.
        return {((p >> 16) & 255) / 255.f, ((p >> 8) & 255) / 255.f, (p & 255) / 255.f, 1};
    }
    // The threshold applies to the sum of the channels, so one strong channel is enough. A grey of
    // 25 in each channel sums to 75/255, about 0.294, and is dark; a grey of 26 gives about 0.306
    // and is lit.
    bool Lit(int x, int y) const {
        Color c = At(x, y);
        return c.r + c.g + c.b > 0.3f;
    }
    // The upper bounds are exclusive: neighbouring boxes do not count a shared edge twice, and
    // 1080, 1920 is a valid upper corner for the whole canvas.
    int LitIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Lit(x, y);
        return n;
    }
};

// The systems and the graphics are members registered by address, so each test gets fresh ones and
// the destructor has to unregister them before they are destroyed.
class UITest : public testing_support::TestWorld {
protected:
    UITest() : inputSystem(false) {
        engine.AddSystem(&inputSystem);
        engine.AddSystem(&clear);
        engine.AddSystem(&ui);
        // Handed over before graphics is initialised; ClearSystem checks for that on each render.
        clear.graphics = &graphics;
    }
    ~UITest() override {
        // The scene outlives these members; its canvases must not find a dead system.
        scene().Clear();
        // These run in the destructor body, while the members are still alive, because the base
        // class is torn down only after them.
        engine.RemoveSystem(&ui);
        engine.RemoveSystem(&clear);
        engine.RemoveSystem(&inputSystem);
        // Reached by every test, including those that never called StartGraphics.
        graphics.Shutdown();
    }

    // Call it before the step whose pixels are to be read. ASSERT_TRUE needs a function returning
    // void, and a failed Init leaves this helper rather than the calling test.
    void StartGraphics() {
        GraphicsConfig config;
        config.headless = true;
        config.artDir = testing_support::ContentDir() + "/art";
        ASSERT_TRUE(graphics.Init(config));
    }

    // The canvas is a root object without a RectTransform. A canvas with a higher sortingOrder
    // lies on top, whatever the order of creation.
    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* obj = Make(name);
        obj->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return obj;
    }
    // A rect given by its screen corners (unscaled parents), anchored and pivoted at the bottom-left.
    RectTransform* Place(GameObject* obj, Vector2 min, Vector2 max) {
        Transform* parent = obj->transform()->Parent();
        // The parent's rect is read at this moment, so parents must be placed before their
        // children. A child at {200, 1100} in a parent at {100, 1000} gets the anchoredPosition
        // {100, 100}.
        const ScreenRect parentRect =
            parent ? RectTransform::FrameOf(parent->gameObject()).rect : ScreenRect::Full();
        auto* rt = obj->AddComponent<RectTransform>();
        // With both anchors and the pivot on the corner, anchoredPosition is just the offset
        // between the two corners and sizeDelta is the full size.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = min - parentRect.min;
        rt->sizeDelta = max - min;
        return rt;
    }
    // Same rect, pivot in the middle (buttons shrink about it).
    static void PivotToCentre(RectTransform* rt) {
        // Moving the pivot alone would shift the rect, so the position moves by the same half
        // size. For {100, 100} to {500, 300} it goes from {100, 100} to {300, 200}. This holds
        // only for a rect whose pivot was at the bottom-left, as Place leaves it.
        rt->anchoredPosition += rt->sizeDelta * 0.5f;
        rt->pivot = {0.5f, 0.5f};
    }
    // The corners are screen coordinates for nested panels too, not offsets from the parent. The
    // Image is what makes the object visible and able to take presses.
    GameObject* Panel(GameObject* parent, const std::string& name, Vector2 min, Vector2 max,
                      Color color = Color::White()) {
        GameObject* obj = Make(name, parent->transform());
        Place(obj, min, max);
        obj->AddComponent<Image>()->color = color;
        return obj;
    }

    // Runs exactly one step. The injector is cleared afterwards, or the same press or move would
    // be injected again by the next plain Step. Without an argument no input is injected.
    void Frame(std::function<void(Input&)> inject = nullptr) {
        inputSystem.injector = std::move(inject);
        Step();
        inputSystem.injector = nullptr;
    }
    // Leaves the pointer held, so a test can step or move for several frames before it calls Up.
    void Down(Vector2 p) {
        Frame([p](Input& in) { in.InjectPointerDown(p); });
    }
    void MoveTo(Vector2 p) {
        Frame([p](Input& in) { in.InjectPointerMove(p); });
    }
    // Moves first, so the release happens at p even when no MoveTo came before it. Both events
    // fall in one frame.
    void Up(Vector2 p) {
        Frame([p](Input& in) {
            in.InjectPointerMove(p);
            in.InjectPointerUp(p);
        });
    }
    // Takes two frames, one for the press and one for the release.
    void Tap(Vector2 p) {
        Down(p);
        Up(p);
    }
    // Asks the raycast directly, with no input and no step, so it answers for the scene as it
    // stands now.
    std::string HitName(Vector2 p) {
        GameObject* hit = UISystem::RaycastUI(p);
        return hit ? hit->name : "(none)";
    }

    InputSystem inputSystem;
    ClearSystem clear;
    UISystem ui;
    Graphics graphics;
};

::testing::AssertionResult Near(Color a, Color b) {
    // Each channel is compared on its own, so opposite differences cannot cancel out. The
    // tolerance is far below one 8-bit colour step (about 0.004), which suits computed tints
    // rather than pixels read back.
    if (std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
        std::abs(a.a - b.a) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r << ", " << b.g
           << ", " << b.b << ", " << b.a << ")";
}

// Uses EXPECT so that all four edges are reported, with `what` naming the case. The tolerance
// absorbs float rounding.
void ExpectRect(const ScreenRect& r, Vector2 min, Vector2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

// Covers fixed and stretched anchors. On each axis the size is the anchor span plus sizeDelta, and
// the pivot sits at its fraction of the span, moved by anchoredPosition.
TEST_F(UITest, AnchorsPivotAndOffsetsPlaceTheRect) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vector2 min, max;
    };
    // Take the stretched top bar. In x the span is 1080, so the width is 1080 - 40 = 1040, centred
    // on 540: 20 to 1060. In y the span is zero at 1920 and the pivot is the top edge, 50 lower at
    // 1870, so a height of 120 puts the bottom at 1750. The last case ends at 1930, above the
    // canvas: rects are not clamped to their parent.
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {490, 910}, {590, 1010}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {870, 1810}, {1070, 1910}},
        {"anchored y 500 is above the bottom",
         {.5f, 0},
         {.5f, 0},
         {.5f, .5f},
         {0, 500},
         {100, 100},
         {490, 450},
         {590, 550}},
        {"negative y hangs below the top",
         {.5f, 1},
         {.5f, 1},
         {.5f, 1},
         {0, -100},
         {300, 80},
         {390, 1740},
         {690, 1820}},
        {"stretched with an inset",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-100, -200},
         {50, 100},
         {1030, 1820}},
        {"top bar stretched across",
         {0, 1},
         {1, 1},
         {.5f, 1},
         {0, -50},
         {-40, 120},
         {20, 1750},
         {1060, 1870}},
        {"partial stretch, corner pivot",
         {.25f, 0},
         {.75f, 1},
         {0, 0},
         {10, 10},
         {0, 0},
         {280, 10},
         {820, 1930}},
    };
    GameObject* canvas = MakeCanvas("canvas");
    for (const Case& k : cases) {
        // The case name doubles as the object's name, which is how the stretched one is found
        // again after the loop.
        auto* rt = Make(k.name, canvas->transform())->AddComponent<RectTransform>();
        rt->anchorMin = k.anchorMin;
        rt->anchorMax = k.anchorMax;
        rt->pivot = k.pivot;
        rt->anchoredPosition = k.anchoredPosition;
        rt->sizeDelta = k.sizeDelta;
        // No step has run since the fields were set, so the rect has to follow them at once.
        ExpectRect(rt->Rect(), k.min, k.max, k.name);
        EXPECT_NEAR(rt->Size().x, k.max.x - k.min.x, 1e-3f) << k.name;
        EXPECT_TRUE(rt->Contains(k.min) && rt->Contains(k.max)) << k.name << ": edges are inside";
        EXPECT_FALSE(rt->Contains(k.max + Vector2{1, 0})) << k.name;
    }

    // SetSize works against the anchor span; the rect grows about its pivot.
    auto* stretched =
        canvas->transform()->Find("stretched with an inset")->gameObject()->GetComponent<RectTransform>();
    // The anchors still span 1080 by 1920, so a size of 400 by 100 amounts to a sizeDelta of
    // {-680, -1820}. The pivot in the middle keeps the centre at {540, 960}.
    stretched->SetSize({400, 100});
    ExpectRect(stretched->Rect(), {340, 910}, {740, 1010}, "after SetSize");
    EXPECT_EQ(stretched->Centre(), Vector2(540, 960));
}

// Checks that a child is laid out against its parent's rect, that scale reaches it through the
// parent, and what counts as the parent rect for a canvas and for an object without a
// RectTransform.
TEST_F(UITest, ChildrenLayOutInTheirParentAndFollowItsScale) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* parent = Make("parent", canvas->transform());
    RectTransform* prt = Place(parent, {100, 200}, {600, 1200});
    auto* child = Make("child", parent->transform())->AddComponent<RectTransform>();
    child->anchorMin = {0, 0};
    child->anchorMax = {1, 1};
    // Stretched over the parent, the child is 20 narrower and 40 lower than it, which leaves
    // margins of 10 and 20 on each side.
    child->sizeDelta = {-20, -40};
    ExpectRect(child->Rect(), {110, 220}, {590, 1180}, "stretched child");

    // Scale shrinks the parent about its pivot (its bottom-left corner here), the child with it.
    prt->pivot = {0.5f, 0.5f};
    // {350, 700} is the middle of the parent's old rect, so changing the pivot does not move it.
    // Scaling by 0.5 then turns 500 by 1000 into 250 by 500 about that point: 225 to 475 across,
    // 450 to 950 up. The child's margins halve to 5 and 10.
    prt->anchoredPosition = {350, 700};
    parent->transform()->localScale = {0.5f, 0.5f, 1};
    ExpectRect(prt->Rect(), {225, 450}, {475, 950}, "scaled parent");
    ExpectRect(child->Rect(), {230, 460}, {470, 940}, "child of a scaled parent");

    // Dragging sets the pivot's screen position, whatever the scale above.
    child->SetPivotPosition({300, 500});
    EXPECT_NEAR(child->PivotPosition().x, 300, 1e-3f);
    EXPECT_NEAR(child->PivotPosition().y, 500, 1e-3f);
    // The child's pivot is in its middle, so the centre lands on the same point.
    EXPECT_NEAR(child->Centre().x, 300, 1e-3f);

    // A root canvas is the screen whatever its own RectTransform says; an object without one
    // covers its parent.
    Place(canvas, {10, 10}, {20, 20});
    GameObject* bare = Make("bare", canvas->transform());
    auto* inBare = Make("inBare", bare->transform())->AddComponent<RectTransform>();
    inBare->anchorMin = {0, 0};
    inBare->anchorMax = {1, 1};
    inBare->sizeDelta = {0, 0};
    // The result is the full screen, not the 10 by 10 rect just put on the canvas.
    ExpectRect(inBare->Rect(), {0, 0}, {1080, 1920}, "under a plain object of a canvas");
}

// Each panel pair overlaps at the probed point, so the name returned shows which rule decided:
// canvas order, sibling order, nesting or a switched-off target.
TEST_F(UITest, PressesGoToTheTopmostRaycastTarget) {
    // Made first but sorted higher: its panel covers the later canvas's.
    GameObject* top = MakeCanvas("top", 5);
    Panel(top, "overlay", {0, 0}, {300, 300});
    GameObject* canvas = MakeCanvas("main", 0);
    Panel(canvas, "underOverlay", {0, 0}, {300, 300});
    Panel(canvas, "early", {400, 0}, {700, 300});
    // Shares x 600 to 700 with "early", which is why the probe at 650 tells the two apart.
    GameObject* late = Panel(canvas, "late", {600, 0}, {900, 300});
    GameObject* parent = Panel(canvas, "parent", {100, 1000}, {500, 1400});
    Panel(parent, "child", {200, 1100}, {300, 1200});
    Panel(parent, "ghost", {350, 1100}, {450, 1200})->GetComponent<Image>()->raycastTarget = false;
    GameObject* hidden = Panel(parent, "hidden", {100, 1300}, {200, 1400});
    hidden->SetActive(false);
    GameObject* off = Panel(parent, "disabledImage", {400, 1300}, {500, 1400});
    off->GetComponent<Image>()->SetEnabled(false);
    // Has no RectTransform, so it covers the whole canvas, and it is the last sibling. If texts
    // took hits, it would win over every panel of this canvas.
    auto* label = Make("label", canvas->transform())->AddComponent<Text>();
    label->text = "labels are not targets";

    EXPECT_EQ(HitName({100, 100}), "overlay");
    EXPECT_EQ(HitName({500, 100}), "early");
    EXPECT_EQ(HitName({650, 100}), "late") << "later sibling on top";
    EXPECT_EQ(HitName({250, 1150}), "child") << "child over its parent";
    EXPECT_EQ(HitName({400, 1150}), "parent") << "raycastTarget false lets the press through";
    EXPECT_EQ(HitName({150, 1350}), "parent") << "inactive objects take no hits";
    EXPECT_EQ(HitName({450, 1350}), "parent") << "disabled images take no hits";
    EXPECT_EQ(HitName({540, 1700}), "(none)") << "a text covering the screen is not a target";

    // A group that stops blocking lets the press through its whole branch.
    Panel(late, "lateChild", {800, 0}, {900, 300});
    // At x 650 the press now falls through to "early". At x 850 both "late" and its child are let
    // through, and "early" ends at 700, so nothing is left to hit.
    late->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(HitName({650, 100}), "early");
    EXPECT_EQ(HitName({850, 100}), "(none)");
    // Disabling the canvas component takes its panels out of the hit test, although the objects
    // stay active.
    top->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitName({100, 100}), "underOverlay");
}

// Plays short scripts of pointer steps on one button and counts its clicks and its downs.
TEST_F(UITest, ClickNeedsPressAndReleaseOnTheSameButton) {
    struct Case {
        const char* name;
        const char* steps;  // d down, m move, u up, t tap in one frame; o = on the button, x = off it
        int clicks;
    };
    const Case cases[] = {
        {"tap", "do uo", 1},
        {"press and release in one frame", "to", 1},
        {"slide off and release", "do mx ux", 0},
        {"press off, release on", "dx mo uo", 0},
        {"slide off and back", "do mx mo uo", 1},
        {"wiggle beyond the drag distance on the button", "do mo uo", 1},
    };
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* obj = Panel(canvas, "button", {100, 100}, {500, 300});
    auto* button = obj->AddComponent<Button>();
    int clicks = 0, downs = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->onPointerDown.AddListener([&] { ++downs; });
    const Vector2 on{300, 200}, off{800, 1000};
    for (const Case& k : cases) {
        // One button serves all the cases, so the counts start again for each. Every script ends
        // with a release, so no press carries over into the next.
        clicks = downs = 0;
        const std::string steps = k.steps;
        // A step is two letters and a space, hence the stride of 3. "do uo" gives steps at 0 and
        // 3; the last has no trailing space, and the bound still makes sure that its second letter
        // exists.
        for (std::size_t i = 0; i + 1 < steps.size(); i += 3) {
            Vector2 p = steps[i + 1] == 'o' ? on : off;
            // The shifted point {330, 200} is still on the button, so this tests a drag that never
            // leaves it.
            if (steps[i] == 'm' && steps[i + 1] == 'o')
                p += Vector2{30, 0};  // moves far enough to count as a drag
            switch (steps[i]) {
                case 'd':
                    Down(p);
                    break;
                case 'm':
                    MoveTo(p);
                    break;
                case 'u':
                    Up(p);
                    break;
                case 't':
                    // Press and release arrive within a single step, so the click must not depend
                    // on a frame passing between them.
                    Frame([p](Input& in) {
                        in.InjectPointerDown(p);
                        in.InjectPointerUp(p);
                    });
                    break;
            }
        }
        EXPECT_EQ(clicks, k.clicks) << k.name;
        // Only the first step decides this: a press that starts off the button and slides onto it
        // is not a down.
        EXPECT_EQ(downs, steps[1] == 'o' ? 1 : 0) << k.name;
    }
}

// A disabled button never clicks, but its tap is refused out loud, so the control can answer it.
TEST_F(UITest, DisabledButtonsCatchPressesButNeverClick) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* backObj = Panel(canvas, "back", {0, 0}, {1080, 1920});
    auto* back = backObj->AddComponent<Button>();
    // A child of the back button that lies inside its rect, so an unhandled press could reach the
    // back button both as parent and as the element behind.
    GameObject* frontObj = Panel(backObj, "front", {100, 100}, {500, 300});
    auto* front = frontObj->AddComponent<Button>();
    int backClicks = 0, frontClicks = 0, frontDowns = 0, frontRefusals = 0;
    back->onClick.AddListener([&] { ++backClicks; });
    front->onClick.AddListener([&] { ++frontClicks; });
    front->onPointerDown.AddListener([&] { ++frontDowns; });
    front->onRefused.AddListener([&] { ++frontRefusals; });

    front->interactable = false;
    Tap({300, 200});
    // A refused tap raises neither a click nor a down, only onRefused.
    EXPECT_EQ(frontClicks + frontDowns, 0);
    EXPECT_EQ(frontRefusals, 1);
    EXPECT_EQ(backClicks, 0) << "the disabled button still covers the one behind it";
    Down({300, 200});
    Up({800, 1000});
    EXPECT_EQ(frontRefusals, 1) << "a press that slides off is no tap, refused or not";

    front->interactable = true;
    // The group sits on the parent, while the front button's own flag is true again, so only the
    // group can disable it now.
    backObj->AddComponent<CanvasGroup>()->interactable = false;
    Tap({300, 200});
    EXPECT_EQ(frontClicks, 0) << "a non-interactable group disables the buttons below it";
    // Gives the tint time to fade to the disabled colour.
    Step(10);
    EXPECT_TRUE(Near(frontObj->GetComponent<Image>()->StateTint(), front->colors.disabled));

    backObj->GetComponent<CanvasGroup>()->interactable = true;
    Tap({300, 200});
    EXPECT_EQ(frontClicks, 1);
    // One refusal from the button's own flag and one from the group. The press that slid off and
    // the accepted tap add none.
    EXPECT_EQ(frontRefusals, 2) << "the group's refusal too";
    EXPECT_EQ(backClicks, 0);
}

// Follows one held press through leaving the button, coming back and the release, and checks scale
// and tint at each stage.
TEST_F(UITest, PressedButtonsShrinkAndTintUntilReleased) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* obj = Panel(canvas, "button", {100, 100}, {500, 300});
    auto* button = obj->AddComponent<Button>();
    auto* rt = obj->GetComponent<RectTransform>();
    // Makes the press scale shrink the drawn rect evenly on all sides.
    PivotToCentre(rt);
    auto* image = obj->GetComponent<Image>();
    Down({300, 200});
    Step(10);  // past the fade
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FLOAT_EQ(rt->FeedbackScale(), 0.95f);
    EXPECT_TRUE(Near(image->StateTint(), button->colors.pressed));
    // If the hit rect shrank as well, a press within 10 units of the left edge would drop off the
    // button it is holding.
    ExpectRect(rt->Rect(), {100, 100}, {500, 300}, "hit rect ignores the press scale");
    // With the press scale included, 400 by 200 becomes 380 by 190 about the centre {300, 200}, so
    // the edges move in by 10 and 5.
    ExpectRect(RectTransform::FrameOf(obj, true).OnScreen(), {110, 105}, {490, 295}, "drawn rect shrinks");

    // The pointer is still held here; only its position has changed.
    MoveTo({800, 800});
    Step(10);
    EXPECT_FLOAT_EQ(rt->FeedbackScale(), 1) << "off the button it stops looking pressed";
    MoveTo({300, 200});
    Up({300, 200});
    Step(10);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(Near(image->StateTint(), button->colors.normal));
    EXPECT_FLOAT_EQ(rt->FeedbackScale(), 1);
}

// The recorder is on the card while the press hits the icon inside it, so each event also shows
// that an element's parent can handle what the element was hit by.
TEST_F(UITest, DragsGoToThePressedElementWhereverThePointerIs) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* zone = Panel(canvas, "zone", {600, 600}, {1000, 1000});
    GameObject* card = Panel(canvas, "card", {100, 100}, {300, 400});
    GameObject* icon = Panel(card, "icon", {150, 150}, {250, 250});
    auto* rec = card->AddComponent<Recorder>();
    auto* group = card->AddComponent<CanvasGroup>();
    // The card lets presses through while held, so the release can see what lies under it.
    rec->onDown = [group] { group->blocksRaycasts = false; };

    Down({200, 200});
    EXPECT_EQ(rec->log, "down");
    EXPECT_EQ(rec->last.pressed, icon) << "the element hit, though its parent handles the event";
    EXPECT_TRUE(UISystem::IsPointerOverUI())
        << "a press on UI stays reported while the card lets presses through";
    MoveTo({205, 200});
    EXPECT_EQ(rec->log, "down") << "within the drag distance";
    // The distance counts from the press at {200, 200}: 5 units did not start a drag, 15 do. The
    // frame that starts it sends both the begin and the first drag event.
    MoveTo({215, 200});
    EXPECT_EQ(rec->log, "down begin drag");
    EXPECT_TRUE(rec->last.dragging);
    Step();
    EXPECT_EQ(rec->log, "down begin drag") << "no movement, no drag event";
    MoveTo({800, 800});
    EXPECT_EQ(rec->log, "down begin drag drag") << "outside the card";
    // The delta runs from the previous pointer position {215, 200}, not from the press, which
    // stays available as pressPosition.
    EXPECT_EQ(rec->dragDeltas.back(), Vector2(585, 600));
    EXPECT_EQ(rec->last.pressPosition, Vector2(200, 200));
    EXPECT_EQ(rec->last.over, zone);
    // The pointer is already at this point, so the move inside Up adds no drag event, and "up"
    // comes before "end".
    Up({800, 800});
    EXPECT_EQ(rec->log, "down begin drag drag up end") << "no click: released elsewhere";
    EXPECT_EQ(rec->last.over, zone) << "drop target";
    EXPECT_FALSE(ui.Dragging());

    group->blocksRaycasts = true;
    rec->log.clear();
    // Otherwise the next press would switch the group's blocking off again and the release would
    // not find the card.
    rec->onDown = nullptr;
    Tap({200, 200});
    EXPECT_EQ(rec->log, "down up click");
    rec->log.clear();
    Down({200, 200});
    // {200, 260} is above the icon, which ends at y 250, but still on the card. The click
    // therefore depends on the card that handles the press, not on the icon first hit. The click
    // is sent before the end of the drag.
    MoveTo({200, 260});
    Up({200, 260});
    EXPECT_EQ(rec->log, "down begin drag up click end") << "a drag that ends on the card is still its click";
}

// The answer follows where a press began for as long as it lasts, and the hovered element
// otherwise.
TEST_F(UITest, PointerOverUIReportsPressesAndHover) {
    GameObject* canvas = MakeCanvas("canvas");
    Panel(canvas, "panel", {0, 0}, {500, 500});
    Down({100, 100});
    EXPECT_TRUE(UISystem::IsPointerOverUI());
    MoveTo({800, 800});
    EXPECT_TRUE(UISystem::IsPointerOverUI()) << "the press in progress began on UI";
    Up({800, 800});
    EXPECT_TRUE(UISystem::IsPointerOverUI()) << "still true on the release frame";
    // A further frame without a press leaves only the hover, and the pointer is at {800, 800}, off
    // the panel.
    Step();
    EXPECT_FALSE(UISystem::IsPointerOverUI());
    Down({800, 800});
    EXPECT_FALSE(UISystem::IsPointerOverUI()) << "a press on the field";
    Up({800, 800});
    MoveTo({100, 100});
    EXPECT_TRUE(UISystem::IsPointerOverUI()) << "hovering";
}

// Checks the toggle's value, its check mark and its notifications separately, since the quiet
// setter changes the first two only.
TEST_F(UITest, TogglesFlipOnClickAndCanBeSetQuietly) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* obj = Panel(canvas, "toggle", {100, 100}, {200, 200});
    auto* check = Panel(obj, "check", {120, 120}, {180, 180})->GetComponent<Image>();
    auto* toggle = obj->AddComponent<Toggle>();
    toggle->graphic = check;
    // Receives one entry per notification, so its length shows which changes stayed silent.
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Step();
    EXPECT_FALSE(check->enabled()) << "off shows no check mark";

    Tap({150, 150});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check->enabled());
    // The toggle is already off, so this is no change and must not notify. The tap that follows is
    // ignored because the toggle is not interactable.
    toggle->SetIsOn(false);
    toggle->interactable = false;
    Tap({150, 150});
    EXPECT_FALSE(toggle->isOn());
    toggle->interactable = true;
    Tap({150, 150});
    // The two entries are the first and the last tap; nothing between them reported a change.
    EXPECT_EQ(changes, (std::vector<bool>{true, true}));

    // A copied toggle drives its own check mark.
    GameObject* copy = scene().Instantiate(obj, canvas->transform());
    auto* copyToggle = copy->GetComponent<Toggle>();
    // The reference must point at the check mark inside the copy. Left on the original's, tapping
    // the copy would switch the wrong image.
    EXPECT_EQ(copyToggle->graphic.get(),
              copy->transform()->Find("check")->gameObject()->GetComponent<Image>());
    EXPECT_TRUE(copyToggle->isOn());
}

// The handle's travel is the scale, even where the slider is wider to be easy to hit; a drag that
// began on it steers it wherever the finger goes, clamped to the ends.
TEST_F(UITest, SlidersFollowThePressAlongTheirHandlesTravel) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* obj = Panel(canvas, "slider", {100, 100}, {500, 200});
    auto* slider = obj->AddComponent<Slider>();
    // The travel spans x 200 to 400 inside a slider spanning 100 to 500, so a value measured over
    // the wrong rect shows up in the numbers below.
    GameObject* travel = Make("travel", obj->transform());
    Place(travel, {200, 130}, {400, 170});
    GameObject* handle = Make("handle", travel->transform());
    auto* handleRect = handle->AddComponent<RectTransform>();
    handleRect->sizeDelta = {30, 30};
    slider->handle = handleRect;
    slider->fill = Panel(obj, "fill", {200, 140}, {400, 160})->GetComponent<Image>();
    std::vector<float> changes;
    slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });

    // (250 - 200) / 200 = 0.25 along the travel. Measured over the whole slider it would be 150 /
    // 400 = 0.375.
    Down({250, 150});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(slider->fill->fillAmount, 0.25f);
    EXPECT_NEAR(handleRect->Centre().x, 250, 1e-3f) << "the handle under the finger";
    MoveTo({350, 400});  // off the slider, still its drag
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // Far past the end at x 400, so the value is held at 1. The release at the same point must not
    // report it again.
    MoveTo({900, 400});
    Up({900, 400});
    EXPECT_FLOAT_EQ(slider->value(), 1);
    Tap({120, 150});  // left of the travel, on the slider
    EXPECT_FLOAT_EQ(slider->value(), 0);
    // Four values for four changes: the press, two moves and the tap, with none from the releases.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1, 0}));

    slider->interactable = false;
    // On an interactable slider this tap in the middle of the travel would give 0.5.
    Tap({300, 150});
    EXPECT_FLOAT_EQ(slider->value(), 0);
    // Skips the listeners but still updates the fill, as the unchanged count and the fillAmount
    // below show.
    slider->SetValueWithoutNotify(0.6f);
    EXPECT_EQ(changes.size(), 4u);
    EXPECT_FLOAT_EQ(slider->fill->fillAmount, 0.6f);
}

// Checks that the tint goes to targetGraphic while the press scale stays on the control itself,
// and that copies keep the configured look.
TEST_F(UITest, TogglesTintTheirTargetAndCopiesKeepTheLook) {
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 0.5f);
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* obj = Panel(canvas, "toggle", {100, 100}, {500, 300});
    auto* rt = obj->GetComponent<RectTransform>();
    PivotToCentre(rt);
    // Covers the toggle completely, so the press hits this child and the toggle above it handles
    // it.
    auto* frame = Panel(obj, "frame", {100, 100}, {500, 300})->GetComponent<Image>();
    auto* toggle = obj->AddComponent<Toggle>();
    toggle->targetGraphic = frame;
    toggle->colors.pressed = red;
    toggle->pressScale = 0.8f;
    // Without a fade the tint is complete within the frame of the press, so no extra steps are
    // needed before the checks.
    toggle->fadeDuration = 0;
    Down({300, 200});
    EXPECT_TRUE(toggle->IsPressed());
    EXPECT_FLOAT_EQ(rt->FeedbackScale(), 0.8f);
    EXPECT_TRUE(Near(frame->StateTint(), red));
    EXPECT_TRUE(Near(obj->GetComponent<Image>()->StateTint(), toggle->colors.normal)) << "only the target";
    Up({300, 200});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(toggle->IsPressed());
    EXPECT_FLOAT_EQ(rt->FeedbackScale(), 1);
    EXPECT_TRUE(Near(frame->StateTint(), toggle->colors.normal));

    // A copy keeps the designer's look, aimed at its own child.
    auto* copyToggle = scene().Instantiate(obj, canvas->transform())->GetComponent<Toggle>();
    // The copy must tint its own frame, not the one of the toggle it was made from.
    EXPECT_EQ(copyToggle->targetGraphic.get(),
              copyToggle->transform()->Find("frame")->gameObject()->GetComponent<Image>());
    EXPECT_TRUE(Near(copyToggle->colors.pressed, red));
    EXPECT_FLOAT_EQ(copyToggle->pressScale, 0.8f);
    EXPECT_EQ(copyToggle->fadeDuration, 0);

    GameObject* buttonObj = Panel(canvas, "button", {600, 100}, {900, 300});
    auto* button = buttonObj->AddComponent<Button>();
    button->interactable = false;
    button->colors.disabled = blue;
    auto* copyButton = scene().Instantiate(buttonObj, canvas->transform())->GetComponent<Button>();
    // The button's fade was left at its default, so the disabled tint needs a few frames to
    // settle.
    Step(10);
    EXPECT_FALSE(copyButton->interactable);
    EXPECT_TRUE(Near(copyButton->GetComponent<Image>()->StateTint(), blue));
}

// Samples one point inside the filled quarter, one outside it and one near a corner, for each fill
// method.
TEST_F(UITest, FilledImagesDrawOnlyTheirFraction) {
    StartGraphics();
    struct Case {
        FillMethod method;
        float radius;
        Vector2 lit, dark;  // offsets from the centre of a 400x400 square filled to a quarter
        bool cornerLit;     // the bottom-left corner
    };
    // The square spans x 340 to 740. A quarter filled from the left ends at 440, so 540 - 150 =
    // 390 is lit and 540 - 20 = 520 is dark; the vertical case is the same in y. The radial
    // quarter is the upper right one, so it misses the bottom-left corner. A radius of 60 cuts
    // that corner off as well.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {-150, 0}, {-20, 0}, true},
        {FillMethod::Vertical, 0, {0, -150}, {0, -20}, true},
        {FillMethod::Radial, 0, {100, 100}, {-100, 100}, false},
        {FillMethod::Horizontal, 60, {-150, 0}, {-20, 0}, false},
    };
    GameObject* canvas = MakeCanvas("canvas");
    auto* image = Panel(canvas, "bar", {340, 760}, {740, 1160})->GetComponent<Image>();
    image->type = Image::Type::Filled;
    image->SetFillAmount(0.25f);
    const Vector2 centre{540, 960};
    for (const Case& k : cases) {
        image->fillMethod = k.method;
        image->cornerRadius = k.radius;
        // The changed fields only reach the canvas with a new frame, so this has to come before
        // the read.
        Step();
        Pixels px(graphics);
        Vector2 lit = centre + k.lit, dark = centre + k.dark;
        EXPECT_TRUE(px.Lit(int(lit.x), int(lit.y))) << int(k.method) << " r" << k.radius;
        EXPECT_FALSE(px.Lit(int(dark.x), int(dark.y))) << int(k.method) << " r" << k.radius;
        // Two units in from the corner at {340, 760}, close enough to be dark when the corner is
        // rounded.
        EXPECT_EQ(px.Lit(342, 762), k.cornerLit) << int(k.method) << " r" << k.radius;
    }
    // Fractions above 1 are clamped to it.
    image->SetFillAmount(7);
    EXPECT_EQ(image->fillAmount, 1);
}

// Reads overlaps and blended panels back from the rendered frame. The canvas is cleared to black,
// so a white panel's channel value equals its effective alpha.
TEST_F(UITest, DrawOrderAndGroupAlphaShowInThePixels) {
    StartGraphics();
    GameObject* above = MakeCanvas("above", 1);
    Panel(above, "green", {0, 0}, {200, 200}, Color(0, 1, 0));
    GameObject* canvas = MakeCanvas("main");
    Panel(canvas, "red", {0, 0}, {400, 200}, Color(1, 0, 0));
    // Overlaps the red panel from x 300 to 400; the probe at 350 lies in that strip and the one at
    // 250 is red alone.
    Panel(canvas, "blue", {300, 0}, {600, 200}, Color(0, 0, 1));
    GameObject* half = Panel(canvas, "half", {0, 1000}, {400, 1200});
    half->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // A child of "half" by hierarchy, but placed beside it, so its pixels blend with black only.
    // Its alpha is 0.5 * 0.5 = 0.25.
    GameObject* quarter = Panel(half, "quarter", {500, 1000}, {900, 1200});
    quarter->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* gone = Panel(canvas, "gone", {0, 1500}, {400, 1700});
    gone->AddComponent<CanvasGroup>()->alpha = 0;
    Step();
    Pixels px(graphics);
    EXPECT_EQ(px.At(100, 100).g, 1) << "higher sortingOrder on top";
    EXPECT_EQ(px.At(350, 100).b, 1) << "later sibling on top";
    EXPECT_EQ(px.At(250, 100).r, 1);
    EXPECT_NEAR(px.At(200, 1100).r, 0.5f, 0.02f) << "group alpha halves the coverage";
    EXPECT_NEAR(px.At(700, 1100).r, 0.25f, 0.02f) << "nested groups multiply";
    EXPECT_EQ(px.At(200, 1600).r, 0);
    // Six panels exist on the two canvases, counting the one with zero alpha.
    EXPECT_EQ(ui.LastDrawCount(), 6);
}

// Moves one label to opposite corners of its rect and counts lit pixels to see where it went.
TEST_F(UITest, TextIsAlignedInsideItsRect) {
    StartGraphics();
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* obj = Make("label", canvas->transform());
    Place(obj, {100, 1000}, {900, 1200});
    auto* text = obj->AddComponent<Text>();
    text->text = "MMMM";
    text->fontSize = 60;
    struct Case {
        HAlign h;
        VAlign v;
        int x0, x1, y0, y1;  // the quarter of the rect that must hold the text
    };
    const Case cases[] = {
        {HAlign::Left, VAlign::Top, 100, 500, 1100, 1200},
        {HAlign::Right, VAlign::Bottom, 500, 900, 1000, 1100},
    };
    for (const Case& k : cases) {
        text->alignment = {k.h, k.v};
        Step();
        Pixels px(graphics);
        const int inside = px.LitIn(k.x0, k.y0, k.x1, k.y1);
        // Asks for a real amount of text, so that an empty frame cannot pass the equality below
        // with 0 on both sides.
        EXPECT_GT(inside, 200);
        // The whole canvas is counted, so this also relies on the clear before each frame: text
        // left over from the first alignment would add to the second count.
        EXPECT_EQ(px.LitIn(0, 0, 1080, 1920), inside) << "nothing outside its quarter";
    }
}

// With no speed, no spread and one fixed lifetime, gravity is the only thing moving the particles
// and they all expire together.
TEST_F(UITest, ParticlesBurstFallAndFade) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* obj = Make("coins", canvas->transform());
    Place(obj, {500, 900}, {580, 1020});  // pivot at its bottom-left corner
    auto* fx = obj->AddComponent<UIParticles>();
    fx->capacity = 16;
    // More than the capacity, so the burst is cut to 16.
    fx->count = 20;
    fx->spreadDegrees = 0;
    fx->speedMin = fx->speedMax = 0;
    fx->lifetimeMin = fx->lifetimeMax = 1;
    fx->Play();
    EXPECT_EQ(fx->AliveCount(), 16) << "fixed capacity";
    // Play without a position emits from the pivot of the object's rect.
    EXPECT_EQ(fx->ParticleAt(0).position, Vector2(500, 900));
    Step(30);
    EXPECT_LT(fx->ParticleAt(0).position.y, 800) << "gravity pulls down";
    // Together with the 30 steps before, this outlasts the lifetime of 1.
    Step(32);
    EXPECT_EQ(fx->AliveCount(), 0);

    // Paused game: scaled particles wait, unscaled ones carry on.
    Time::SetTimeScale(0);
    // The position passed here takes the place of the pivot.
    fx->Play({100, 100});
    Step(70);
    EXPECT_EQ(fx->AliveCount(), 16);
    // Switched while the particles are alive: the same 16 that waited through 70 steps now run
    // out.
    fx->useUnscaledTime = true;
    Step(70);
    EXPECT_EQ(fx->AliveCount(), 0);
    // The time scale is static state, so a value of 0 would carry over into the tests that run
    // next.
    Time::SetTimeScale(1);
}

// Particles fly freely for homingDelay, then head for the target's pivot, which Place put at its
// bottom-left corner {100, 1800}.
TEST_F(UITest, HomingParticlesLandOnTheirTarget) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* target = Make("balance", canvas->transform());
    Place(target, {100, 1800}, {200, 1900});
    auto* fx = Make("coins", canvas->transform())->AddComponent<UIParticles>();
    fx->homingTarget = target->GetComponent<RectTransform>();
    fx->homingDelay = 0.2f;
    fx->lifetimeMin = fx->lifetimeMax = 0.1f;  // stretched past the free flight
    fx->count = 5;
    std::vector<int> landed;
    fx->onParticlesLanded.AddListener([&](int n) { landed.push_back(n); });
    fx->Play({800, 400});
    Step(12);
    // Stops the test here if the particles are gone, since ParticleAt(0) below needs a living one.
    ASSERT_EQ(fx->AliveCount(), 5);
    EXPECT_TRUE(landed.empty());
    const Vector2 before = fx->ParticleAt(0).position;
    // Two steps apart, the positions show movement towards the target before any particle has
    // landed.
    Step(2);
    const Vector2 nearer = fx->ParticleAt(0).position;
    EXPECT_LT(glm::distance(nearer, Vector2(100, 1800)), glm::distance(before, Vector2(100, 1800)));
    Step(3);
    EXPECT_EQ(fx->AliveCount(), 0);
    // A single entry of 5 means one notification carrying the count, not five notifications.
    EXPECT_EQ(landed, std::vector<int>{5}) << "every coin lands, reported once for the step";
}

// A sample screen to look at: panels, a stretched top bar, buttons at rest, pressed and disabled,
// toggles, a fill bar, a faded group, labels and a coin burst. The picture's path is logged.
TEST_F(UITest, SampleScreenScreenshot) {
    StartGraphics();
    GameObject* canvas = MakeCanvas("canvas");
    // FromHex writes through its second argument. The literals below use three, six or eight
    // digits, the last two of eight being alpha.
    auto hex = [](const char* t) {
        Color c;
        Color::FromHex(t, c);
        return c;
    };
    auto stretch = [](RectTransform* rt, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 pos,
                      Vector2 size) {
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
    };
    // Stretches the label over its parent with 20 units free on the left and right, and returns
    // the Text so that callers can still change its colour or outline.
    auto label = [&](GameObject* parent, const char* name, const char* s, float size, TextAlign align) {
        GameObject* o = Make(name, parent->transform());
        auto* rt = o->AddComponent<RectTransform>();
        stretch(rt, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, 0});
        auto* t = o->AddComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->alignment = align;
        t->outline = 3;
        return t;
    };
    GameObject* bar = Make("topBar", canvas->transform());
    // Anchored across the top edge with the pivot on it, so the bar hangs 160 down from y 1920.
    stretch(bar->AddComponent<RectTransform>(), {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 160});
    bar->AddComponent<Image>()->color = hex("#2d2a32");
    label(bar, "coins", "Coins 1.2K", 56, {HAlign::Right, VAlign::Middle});
    label(bar, "level", "Level 3", 56, {HAlign::Left, VAlign::Middle});

    GameObject* waveBack = Panel(canvas, "waveBack", {140, 1660}, {940, 1710}, hex("#00000080"));
    waveBack->GetComponent<Image>()->cornerRadius = 25;
    auto* fill = Panel(waveBack, "waveFill", {140, 1660}, {940, 1710}, hex("#e8503f"))->GetComponent<Image>();
    fill->type = Image::Type::Filled;
    fill->cornerRadius = 25;
    // Fills 0.6 of the bar's 800 units.
    fill->SetFillAmount(0.6f);

    GameObject* panel = Panel(canvas, "panel", {90, 700}, {990, 1500}, hex("#f4ecd8"));
    panel->GetComponent<Image>()->cornerRadius = 40;
    label(panel, "title", "Upgrades", 72, {HAlign::Centre, VAlign::Top})->color = hex("#2d2a32");
    const char* names[] = {"Play", "Pressed", "Disabled"};
    for (int i = 0; i < 3; ++i) {
        // The rows start at y 1250, 1080 and 910, each 130 high.
        float y = 1250.f - 170 * i;
        GameObject* b = Panel(panel, names[i], {240, y}, {840, y + 130}, hex("#4caf50"));
        b->GetComponent<Image>()->cornerRadius = 30;
        PivotToCentre(b->GetComponent<RectTransform>());
        auto* button = b->AddComponent<Button>();
        // The pressed and disabled looks appear at once, so the picture does not catch them
        // halfway.
        button->fadeDuration = 0;
        if (i == 2) button->interactable = false;
        label(b, "text", names[i], 60, {})->outline = 4;
    }
    for (int i = 0; i < 3; ++i) {
        float x = 300.f + 200 * i;
        GameObject* t = Panel(panel, "star", {x, 760}, {x + 120, 880}, hex("#555"));
        t->GetComponent<Image>()->cornerRadius = 20;
        auto* check = Panel(t, "check", {x + 20, 780}, {x + 100, 860}, hex("#ffd23f"))->GetComponent<Image>();
        // Half of the mark's side of 80, which makes it a circle.
        check->cornerRadius = 40;
        auto* toggle = t->AddComponent<Toggle>();
        toggle->graphic = check;
        toggle->SetIsOnWithoutNotify(i < 2);
    }
    GameObject* faded = Panel(canvas, "faded", {90, 300}, {990, 550}, hex("#3b6ea5"));
    faded->GetComponent<Image>()->cornerRadius = 30;
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    label(faded, "text", "Half-faded group", 56, {});
    GameObject* fxObj = Make("coinsFx", canvas->transform());
    // A rect without size is enough, as only its pivot is used as the burst's origin.
    Place(fxObj, {540, 600}, {540, 600});
    auto* fx = fxObj->AddComponent<UIParticles>();
    fx->color = hex("#ffd23f");
    fx->count = 24;
    fx->Play();

    // The middle row spans y 1080 to 1210, so 1145 is its centre. No release follows: the button
    // has to be held while the picture is taken.
    Down({540, 1145});  // holds "Pressed"
    // A few frames let the coins spread before the picture, without waiting for the burst to end.
    Step(9);
    // The name is fixed, so each run writes to the same path in the temporary directory.
    std::filesystem::path png = std::filesystem::temp_directory_path() / "cd_ui_sample.png";
    ASSERT_TRUE(graphics.SaveScreenshot(png.string()));
    Log::Info("ui sample screenshot: " + png.string());
    Pixels px(graphics);
    // This point is left of the buttons, which start at x 240, and above the toggles, so it shows
    // the bare panel. It is the only check on the picture's content.
    EXPECT_TRUE(px.Lit(150, 1000)) << "the panel";
}

}  // namespace
