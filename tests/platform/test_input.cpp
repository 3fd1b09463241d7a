/*
 * Drives the input layer with hand-built SDL events and injected calls, then reads the result back
 * through its static queries. The fixture's helpers fill in one event each and pass it to
 * HandleEvent on an instance that SetUp has made current; without a current instance the queries
 * return neutral values. BeginFrame marks the frame boundary: it ends down and up edges, deltas
 * and finished touches, while held buttons, keys and live touches carry over. Mouse and touch feed
 * one shared pointer, so several tests check which device owns it and when it becomes free again.
 */
#include <SDL_events.h>
#include <SDL_touch.h>
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/Log.h"

using namespace platform;

namespace {

// GoogleTest builds a new fixture object for each test, so held keys, touches and pointer
// ownership in the input member don't leak from one test to the next. The current-instance pointer
// and the log are static and do outlive a test, so SetUp and TearDown deal with them.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // UnknownAxisWarnsOnce counts log entries, so warnings left by earlier tests would spoil
        // its result.
        Log::Clear();
        Input::SetCurrent(&input);
        input.BeginFrame();
    }
    void TearDown() override { Input::SetCurrent(nullptr); }

    // Events sent after this call belong to the new frame. Edges must be checked before the next
    // call, because it clears them.
    void Frame() { input.BeginFrame(); }

    // Coordinates are window pixels with y growing downwards, unlike the positions the queries
    // return. Passing SDL_TOUCH_MOUSEID as which marks the event as a mouse copy that SDL made
    // from a touch.
    void MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        input.HandleEvent(e);
    }
    void MouseMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        input.HandleEvent(e);
    }
    // nx and ny are fractions of the window from 0 to 1, with y again growing downwards. The
    // default touchId stands for a real touch device; SDL_MOUSE_TOUCHID marks a touch made from
    // the mouse.
    void Finger(Uint32 type, SDL_FingerID id, float nx, float ny, SDL_TouchID touchId = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touchId;
        e.tfinger.fingerId = id;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        input.HandleEvent(e);
    }
    // The whole and the precise amount are set to the same value, so the two fields cannot
    // disagree about the step.
    void Wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.preciseY = static_cast<float>(y);
        e.wheel.direction = direction;
        input.HandleEvent(e);
    }
    // SDL reports auto-repeat as another key-down with the repeat field set, so a repeat is sent
    // with both down and repeat true.
    void KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        input.HandleEvent(e);
    }

    // Expected values are written as brace lists in this order, so {true, true, false} is a fresh
    // press and {false, false, true} a release. Reordering the fields would silently change the
    // meaning of each list.
    struct Edges {
        bool down, held, up;
    };
    static Edges Pointer() { return {Input::PointerDown(), Input::PointerHeld(), Input::PointerUp()}; }
    // The when text names the step in the failure message, since a failure is reported at these
    // lines and not at the caller's.
    static void ExpectPointer(Edges want, const char* when) {
        const Edges got = Pointer();
        EXPECT_EQ(got.down, want.down) << when;
        EXPECT_EQ(got.held, want.held) << when;
        EXPECT_EQ(got.up, want.up) << when;
    }

    Input input;
};

TEST_F(InputTest, MouseEdgesLastOneFrameAndWindowYIsFlipped) {
    // Window y 1820 in a canvas 1920 high becomes 1920 - 1820 = 100.
    MouseButton(true, 100, 1820);
    ExpectPointer({true, true, false}, "press frame");
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::PointerPosition(), Vector2(100, 100));  // default converter: 1080x1920 window, y flipped
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 100));

    Frame();
    ExpectPointer({false, true, false}, "held frame");
    MouseMotion(300, 920);
    EXPECT_EQ(Input::PointerPosition(), Vector2(300, 1000));

    Frame();
    // The release carries its own position, and the pointer moves to it: x goes from 300 to 310
    // without a motion event.
    MouseButton(false, 310, 920);
    ExpectPointer({false, false, true}, "release frame");
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::PointerPosition(), Vector2(310, 1000));

    Frame();
    ExpectPointer({false, false, false}, "after release");
    MouseMotion(5, 1915);  // hovering still moves the pointer
    EXPECT_EQ(Input::mousePosition(), Vector2(5, 5));
}

TEST_F(InputTest, OtherMouseButtonsAreSeparateFromThePointer) {
    // SDL numbers the buttons left 1, middle 2, right 3, while the queries use 0 for left, 1 for
    // right and 2 for middle. Right must therefore read back as 1, and middle as 2.
    MouseButton(true, 10, 10, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_TRUE(Input::anyKeyDown());
    MouseButton(true, 10, 10, SDL_BUTTON_MIDDLE);
    EXPECT_TRUE(Input::GetMouseButton(2));
    // Indexes outside the known buttons, on either side, read as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(99));
    EXPECT_FALSE(Input::GetMouseButton(-1));
}

TEST_F(InputTest, TapWithinOneFrameReportsBothEdges) {
    MouseButton(true, 50, 50);
    MouseButton(false, 60, 50);
    // Held is already false because the release came in the same frame, so code that polls only
    // held would miss a quick tap. Both edges stay visible until the next frame.
    ExpectPointer({true, false, true}, "tap frame");
    Frame();
    ExpectPointer({false, false, false}, "next frame");

    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    ExpectPointer({true, false, true}, "finger tap frame");
    // A finished touch stays in the list for the rest of its frame so that its Ended phase can be
    // read. The next BeginFrame drops it.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, SynthesisedEventsAreIgnored) {
    // What SDL sends for a touch: a mouse copy first, then the finger itself. The finger must own
    // the pointer, so its movement is what the pointer follows.
    MouseMotion(270, 480, SDL_TOUCH_MOUSEID);
    MouseButton(true, 270, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f);
    ExpectPointer({true, true, false}, "press");
    Frame();
    MouseMotion(540, 960, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERMOTION, 1, 0.5f, 0.25f);
    // The two events disagree on purpose: window y 960 in the mouse copy would give 960, while the
    // finger's 0.25 gives (1 - 0.25) * 1920 = 1440. Only following the finger yields this
    // position.
    EXPECT_EQ(Input::PointerPosition(), Vector2(540, 1440));
    MouseButton(false, 540, 960, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    // The finger is still down, so the copied release must not end the hold.
    ExpectPointer({false, true, false}, "mouse copy of the release");
    Finger(SDL_FINGERUP, 1, 0.5f, 0.25f);
    ExpectPointer({false, false, true}, "finger release");
    Frame();
    MouseButton(true, 540, 960, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // a late copy is no second tap
    ExpectPointer({false, false, false}, "late copy");

    // And the other way round: touch events made from the mouse.
    Frame();
    Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::PointerDown());
}

TEST_F(InputTest, TouchPhasesAndDelta) {
    Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(540, 960));

    Frame();
    // No event arrived in this frame; the frame change alone turns Began into Stationary.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Frame();
    Finger(SDL_FINGERMOTION, 3, 0.6f, 0.4f);
    Finger(SDL_FINGERMOTION, 3, 0.75f, 0.25f);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    // From 0.5 to 0.75 of 1080 is 270, and from 0.5 to 0.25 of 1920 is 480 upwards. Counting the
    // last motion alone would give 162 and 288.
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 270);  // both motions of the frame add up
    EXPECT_FLOAT_EQ(t.deltaPosition.y, 480);

    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

    Frame();
    Finger(SDL_FINGERUP, 3, 0.75f, 0.25f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range reads as a default touch
}

TEST_F(InputTest, FirstFingerOwnsThePointer) {
    Finger(SDL_FINGERDOWN, 10, 0.1f, 0.9f);
    Frame();
    Finger(SDL_FINGERDOWN, 11, 0.9f, 0.1f);
    // The second finger is tracked as a touch but causes no new down edge, as the pointer is
    // already held.
    ExpectPointer({false, true, false}, "second finger down");
    EXPECT_EQ(Input::touchCount(), 2);
    Finger(SDL_FINGERMOTION, 11, 0.8f, 0.2f);
    // Still 0.1 * 1080 = 108, the first finger's place; the second finger's move to 0.8 would have
    // given 864.
    EXPECT_FLOAT_EQ(Input::PointerPosition().x, 108);
    Finger(SDL_FINGERMOTION, 10, 0.2f, 0.9f);
    EXPECT_FLOAT_EQ(Input::PointerPosition().x, 216);
    EXPECT_TRUE(Input::GetMouseButton(0));

    // The mouse cannot take the pointer from a finger.
    MouseButton(true, 1000, 1000);
    MouseMotion(1000, 1000);
    EXPECT_FLOAT_EQ(Input::PointerPosition().x, 216);

    Frame();
    Finger(SDL_FINGERUP, 11, 0.8f, 0.2f);
    ExpectPointer({false, true, false}, "second finger up");
    Finger(SDL_FINGERUP, 10, 0.2f, 0.9f);
    ExpectPointer({false, false, true}, "first finger up");

    // A finger that was down before the pointer freed up does not inherit it; a new one does.
    Frame();
    // Finger 12 comes first and takes the pointer, so 13 is only a touch. Both stay down into the
    // next frame, where 12 lifts.
    Finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 13, 0.5f, 0.5f);
    Frame();
    Finger(SDL_FINGERUP, 12, 0.5f, 0.5f);
    Frame();
    ExpectPointer({false, false, false}, "only the second finger left");
    // Finger 13 is still down at this point, which shows that a new finger can claim the free
    // pointer while an older one remains.
    Finger(SDL_FINGERDOWN, 14, 0.5f, 0.5f);
    ExpectPointer({true, true, false}, "a fresh finger");
}

TEST_F(InputTest, CanceledTouchReleasesThePointer) {
    // Injected positions are already in screen space with y growing upwards and pass through no
    // converter. Moving from (100, 200) to (110, 190) is thus a delta of (10, -10).
    input.InjectTouch(4, TouchPhase::Began, {100, 200});
    ExpectPointer({true, true, false}, "began");
    Frame();
    input.InjectTouch(4, TouchPhase::Moved, {110, 190});
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
    EXPECT_EQ(Input::PointerPosition(), Vector2(110, 190));
    input.InjectTouch(4, TouchPhase::Canceled, {110, 190});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // The pointer shows a cancel as an ordinary up edge; only the touch phase tells the two apart.
    ExpectPointer({false, false, true}, "canceled");
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchesBeyondCapacityAreIgnored) {
    // Ids 0 to MaxTouches - 1 fill the table, and the last three are dropped.
    for (int i = 0; i < Input::MaxTouches + 3; ++i) input.InjectTouch(i, TouchPhase::Began, {1, 1});
    EXPECT_EQ(Input::touchCount(), Input::MaxTouches);
    input.InjectTouch(Input::MaxTouches + 1, TouchPhase::Ended, {1, 1});  // never tracked
    EXPECT_EQ(Input::touchCount(), Input::MaxTouches);
}

TEST_F(InputTest, ScrollWheelAxis) {
    Wheel(2);
    // Each wheel step counts as 0.1, so two steps give 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    Wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    // A flipped event has its sign reversed, and steps within a frame add up: 0.2 - 0.1 = 0.1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.1f);
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    input.InjectScroll(-3);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.3f);
}

TEST_F(InputTest, UnknownAxisWarnsOnce) {
    // The return value is 0 both times; only the log shows that the name is unknown.
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Jump"), 1);
}

TEST_F(InputTest, KeyEdgesAndRepeats) {
    KeyEvent(SDLK_SPACE, true);
    EXPECT_TRUE(Input::GetKeyDown(SDLK_SPACE));
    EXPECT_TRUE(Input::GetKey(SDLK_SPACE));
    EXPECT_TRUE(Input::anyKeyDown());
    Frame();
    KeyEvent(SDLK_SPACE, true, true);  // auto-repeat is not a new press
    EXPECT_FALSE(Input::GetKeyDown(SDLK_SPACE));
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Input::GetKey(SDLK_SPACE));
    Frame();
    KeyEvent(SDLK_SPACE, false);
    EXPECT_TRUE(Input::GetKeyUp(SDLK_SPACE));
    EXPECT_FALSE(Input::GetKey(SDLK_SPACE));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(SDLK_SPACE));

    // Keys outside ASCII live in the scancode half of the table.
    input.InjectKey(SDLK_ESCAPE, true);
    // SDLK_F11 carries SDLK_SCANCODE_MASK, while SDLK_ESCAPE is the plain character code 27, so
    // the pair reaches both ranges of key codes.
    input.InjectKey(SDLK_F11, true);
    EXPECT_TRUE(Input::escapePressed());
    EXPECT_TRUE(Input::GetKeyDown(SDLK_F11));
    EXPECT_FALSE(Input::GetKey(SDLK_F12));
    EXPECT_FALSE(Input::GetKey(0x00E9));  // a layout's non-ASCII character: not tracked, no crash
}

TEST_F(InputTest, DirectionalAxes) {
    struct Case {
        // A 0 in the second place means the case uses one key; the loops below skip it.
        SDL_Keycode keys[2];
        float horizontal, vertical;
    };
    // Arrows and letters feed the same axes. Opposite keys cancel, as a and right give -1 + 1 = 0,
    // and a diagonal stays at (1, 1) without being scaled to unit length.
    const Case cases[] = {
        {{SDLK_LEFT, 0}, -1, 0}, {{SDLK_d, 0}, 1, 0},          {{SDLK_UP, 0}, 0, 1},
        {{SDLK_s, 0}, 0, -1},    {{SDLK_a, SDLK_RIGHT}, 0, 0}, {{SDLK_w, SDLK_RIGHT}, 1, 1},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.keys)
            if (k) input.InjectKey(k, true);
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << c.keys[0];
        EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical) << c.keys[0];
        // The keys must be let go before the next case, since held keys survive the frame change
        // and would add to its axes.
        for (SDL_Keycode k : c.keys)
            if (k) input.InjectKey(k, false);
        Frame();
    }
}

TEST_F(InputTest, InjectedPointerMatchesTheMousePath) {
    input.InjectPointerDown({200, 300});
    // A move in the press frame changes the position but leaves the down edge in place.
    input.InjectPointerMove({250, 350});
    ExpectPointer({true, true, false}, "injected press");
    EXPECT_EQ(Input::PointerPosition(), Vector2(250, 350));
    Frame();
    input.InjectPointerUp({260, 360});
    ExpectPointer({false, false, true}, "injected release");
    EXPECT_EQ(Input::PointerPosition(), Vector2(260, 360));
}

TEST_F(InputTest, ConvertersComeFromTheBackend) {
    // A 540x960 window showing the canvas at half size.
    input.SetWindowToScreen([](int wx, int wy) { return Vector2(wx * 2.0f, (960 - wy) * 2.0f); });
    input.SetNormalisedToScreen([](float nx, float ny) { return Vector2(nx * 100, ny * 100); });
    MouseButton(true, 10, 950);
    // The window converter gives 10 * 2 = 20 and (960 - 950) * 2 = 20.
    EXPECT_EQ(Input::PointerPosition(), Vector2(20, 20));
    // The mouse button is still down, so the result is read from the touch, whose position does
    // not depend on who owns the pointer. This converter does not flip y, hence 25.
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 25));
}

TEST_F(InputTest, QuitIsStickyAndWindowCloseCounts) {
    EXPECT_FALSE(Input::quitRequested());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    input.HandleEvent(e);
    Frame();
    // Checked after a frame change on purpose: unlike the edges, the request must survive
    // BeginFrame.
    EXPECT_TRUE(Input::quitRequested());
}

// The game pauses on each of these; getting the focus back or coming to the front is not one.
TEST_F(InputTest, FocusLostLastsOneFrameForEveryWayOfLeavingTheGame) {
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto app = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    // Each row pairs an event with whether it should count as losing the focus. The false rows
    // guard against treating any window or app event as a loss.
    const struct {
        SDL_Event event;
        bool lost;
    } cases[] = {
        {window(SDL_WINDOWEVENT_FOCUS_LOST), true},    {window(SDL_WINDOWEVENT_MINIMIZED), true},
        {window(SDL_WINDOWEVENT_HIDDEN), true},        {app(SDL_APP_WILLENTERBACKGROUND), true},
        {app(SDL_APP_DIDENTERBACKGROUND), true},       {window(SDL_WINDOWEVENT_FOCUS_GAINED), false},
        {window(SDL_WINDOWEVENT_RESTORED), false},     {app(SDL_APP_DIDENTERFOREGROUND), false},
        {window(SDL_WINDOWEVENT_SIZE_CHANGED), false},
    };
    for (const auto& c : cases) {
        Frame();
        input.HandleEvent(c.event);
        // The window code is a Uint8, which a stream would print as a character, so it is cast to
        // show its number.
        EXPECT_EQ(Input::focusLost(), c.lost) << c.event.type << "/" << int(c.event.window.event);
        Frame();
        EXPECT_FALSE(Input::focusLost());
    }
    // Leaving the game in these ways must not be taken for a request to quit.
    EXPECT_FALSE(Input::quitRequested());
}

// Uses no fixture, because the lifetime of the current instance is itself under test.
TEST(InputNoCurrentTest, QueriesAreNeutral) {
    Input::SetCurrent(nullptr);
    {
        Input scoped;
        Input::SetCurrent(&scoped);
        scoped.InjectPointerDown({1, 1});
        EXPECT_TRUE(Input::PointerDown());
    }  // destroying the current instance unsets it
    // The destructor has to clear the static pointer; otherwise the queries below would read a
    // destroyed object.
    EXPECT_EQ(Input::Current(), nullptr);
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_FALSE(Input::GetKey(SDLK_a));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(Input::quitRequested());
    EXPECT_EQ(Input::mousePosition(), Vector2(0, 0));
}

}  // namespace
