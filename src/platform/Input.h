#pragma once
// Per-frame input state: the primary pointer, touches, mouse buttons, keys and the scroll wheel.
//
// Frame contract: the engine calls BeginFrame(), then HandleEvent() for every SDL event of the
// frame, then game code reads the static queries. Edges (down/up, wheel, touch deltas) last exactly
// one frame. Coordinates are screen coordinates: the 1080x1920 reference canvas, y up, origin at
// the bottom-left.
//
// The primary pointer is the mouse's left button or the first finger, whichever pressed first; it
// also *is* mouse button 0, so mouse-style game code works on a phone. SDL's mouse events that it
// synthesises from touches (and touch events synthesised from the mouse) are dropped, so one tap
// never counts twice. A press and release inside one frame report both edges that frame.
//
// Losing the window's keyboard focus, the window being minimised or hidden, and the app going to the
// background (SDL_APP_WILLENTERBACKGROUND on phones) all read as focusLost() for that one frame.
#include <SDL_events.h>
#include <SDL_keycode.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Vector.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static constexpr int MaxTouches = 10;   // further fingers are ignored
    static constexpr int MouseButtons = 5;  // 0 left (primary), 1 right, 2 middle, 3/4 side buttons
    static constexpr float ScrollPerNotch = 0.1f;

    Input();
    ~Input();  // stops being current if it was
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The instance the static queries read; null makes every query neutral (false, 0, no touches).
    static void SetCurrent(Input* input);
    static Input* Current();

    // Converters from SDL's coordinates to screen coordinates, supplied by the graphics backend
    // (it knows the letterbox). Defaults assume a 1080x1920 window and only flip y.
    void SetWindowToScreen(std::function<Vector2(int wx, int wy)> windowToScreen);
    void SetNormalisedToScreen(std::function<Vector2(float nx, float ny)> normalisedToScreen);

    // Clears last frame's edges, turns Began/Moved touches Stationary, drops Ended/Canceled ones.
    void BeginFrame();
    void HandleEvent(const SDL_Event& event);

    // Injection for tests and the hold driver; same state changes as the matching SDL events,
    // effective in the current frame. Pointer injection acts as the mouse's left button.
    void InjectPointerDown(Vector2 screen);
    void InjectPointerMove(Vector2 screen);
    void InjectPointerUp(Vector2 screen);
    // Stationary only refreshes the position; Moved/Ended/Canceled for an unknown finger are ignored.
    void InjectTouch(int fingerId, TouchPhase phase, Vector2 screen);
    void InjectKey(SDL_Keycode key, bool down);  // a down while already held counts as a repeat
    void InjectScroll(float notches);            // positive = away from the user
    void InjectQuit();

    // --- queries for game code (read the current instance) ---
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();  // the primary pointer's position; follows the hovering mouse

    static bool PointerDown();
    static bool PointerHeld();
    static bool PointerUp();
    static Vector2 PointerPosition();

    static int touchCount();
    static Touch GetTouch(int index);  // index out of range gives a default Touch

    // "Mouse ScrollWheel": this frame's wheel movement, ScrollPerNotch per notch, positive away
    // from the user. "Horizontal"/"Vertical": arrow keys or WASD, -1, 0 or 1 (up is positive).
    // Any other name gives 0 and one warning per name.
    static float GetAxis(std::string_view name);

    static bool GetKeyDown(SDL_Keycode key);
    static bool GetKey(SDL_Keycode key);
    static bool GetKeyUp(SDL_Keycode key);
    static bool anyKeyDown();  // a key or a mouse button (including the primary finger) went down
    static bool escapePressed() { return GetKeyDown(SDLK_ESCAPE); }
    static bool quitRequested();  // sticky: SDL_QUIT or the window's close button
    static bool focusLost();      // this frame: see the header comment

private:
    struct Button {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct TouchSlot {
        std::int64_t id = 0;
        Touch touch;
    };
    enum class PointerSource : std::uint8_t { None, Mouse, Finger };

    static constexpr int AsciiKeys = 128;
    static constexpr int KeySlots = AsciiKeys + SDL_NUM_SCANCODES;
    static int KeyIndex(SDL_Keycode key);

    void PressButton(int button);
    void ReleaseButton(int button);
    void MouseDown(int button, Vector2 position);
    void MouseUp(int button, Vector2 position);
    void MouseMove(Vector2 position);
    void FingerDown(std::int64_t id, Vector2 position);
    void FingerMove(std::int64_t id, Vector2 position);
    void FingerUp(std::int64_t id, Vector2 position, bool canceled);
    TouchSlot* FindLiveTouch(std::int64_t id);
    void Key(SDL_Keycode key, bool down, bool repeat);
    const Button* KeyState(SDL_Keycode key) const;
    float Axis(std::string_view name);

    std::function<Vector2(int, int)> _windowToScreen;
    std::function<Vector2(float, float)> _normalisedToScreen;

    std::array<Button, MouseButtons> _buttons{};
    std::array<Button, KeySlots> _keys{};
    std::array<TouchSlot, MaxTouches> _touches{};
    int _touchCount = 0;

    PointerSource _pointerSource = PointerSource::None;
    std::int64_t _pointerFinger = 0;
    Vector2 _pointerPosition{0, 0};

    float _scrollNotches = 0;
    bool _anyKeyDown = false;
    bool _quit = false;
    bool _focusLost = false;
    std::vector<std::string> _warnedAxes;
};

}  // namespace platform
