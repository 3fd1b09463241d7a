/*
 * Turns SDL events, or injected ones, into button, key, touch and scroll state in canvas
 * coordinates. Both routes end in the same private state changes, and the static queries read the
 * result from the current Input, answering with neutral values when there is none. Within a frame
 * BeginFrame must come first, as it drops the previous frame's edges; events follow, then queries.
 * Mouse and fingers share one pointer, which drives button 0 and belongs to one source at a time.
 */
#include "platform/Input.h"

#include <SDL_touch.h>

#include <algorithm>
#include <utility>

#include "platform/Log.h"

namespace platform {

namespace {

// The instance the static queries read. It is not owned here; the destructor clears it so that
// they never reach a dead object.
Input* g_current = nullptr;

// Used until a mapping is set: takes window pixels as canvas units one to one and only flips y.
Vector2 DefaultWindowToScreen(int wx, int wy) {
    return {static_cast<float>(wx), static_cast<float>(ReferenceHeight - wy)};
}

// Stretches the whole window over the canvas: (0.5, 0.25) becomes (540, 1440).
Vector2 DefaultNormalisedToScreen(float nx, float ny) {
    return {nx * ReferenceWidth, (1.0f - ny) * ReferenceHeight};
}

// SDL numbers buttons 1 left, 2 middle, 3 right; game code expects 0 left, 1 right, 2 middle.
int ButtonFromSdl(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            // HandleEvent drops a negative button before it can index the button table.
            return -1;
    }
}

// A finished touch stays in the table until the next BeginFrame so that queries can report its
// end, but events no longer match it.
bool Live(const Touch& touch) {
    return touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
}

}  // namespace

Input::Input() : _windowToScreen(DefaultWindowToScreen), _normalisedToScreen(DefaultNormalisedToScreen) {}

Input::~Input() {
    if (g_current == this) g_current = nullptr;
}

void Input::SetCurrent(Input* input) {
    g_current = input;
}
Input* Input::Current() {
    return g_current;
}

void Input::SetWindowToScreen(std::function<Vector2(int, int)> windowToScreen) {
    // An empty function brings the default back, since calling an empty std::function throws.
    _windowToScreen = windowToScreen ? std::move(windowToScreen) : DefaultWindowToScreen;
}

void Input::SetNormalisedToScreen(std::function<Vector2(float, float)> normalisedToScreen) {
    _normalisedToScreen = normalisedToScreen ? std::move(normalisedToScreen) : DefaultNormalisedToScreen;
}

void Input::BeginFrame() {
    // Edges last one frame; held carries over until a release arrives.
    for (Button& b : _buttons) b.down = b.up = false;
    for (Button& k : _keys) k.down = k.up = false;
    _scrollNotches = 0;
    _anyKeyDown = false;
    _focusLost = false;

    // Packs the live touches to the front in their old order. With A live, B ended and C live, C
    // moves into B's slot and the count becomes 2. Since kept never passes i, no unread slot is
    // overwritten.
    int kept = 0;
    for (int i = 0; i < _touchCount; ++i) {
        Touch& t = _touches[i].touch;
        if (!Live(t)) continue;
        // Without a new event a touch counts as resting; this is also what ends its Began frame.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
        if (kept != i) _touches[kept] = _touches[i];
        ++kept;
    }
    _touchCount = kept;
}

void Input::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Stays set from here on: BeginFrame does not clear it, unlike the focus flag.
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    _quit = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    _focusLost = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            _focusLost = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry this tap
            const int button = ButtonFromSdl(event.button.button);
            if (button < 0) break;
            const Vector2 p = _windowToScreen(event.button.x, event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                MouseDown(button, p);
            else
                MouseUp(button, p);
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            MouseMove(_windowToScreen(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = event.wheel.preciseY;
            // SDL negates the values when the direction is flipped, so this undoes it.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // Added up, as several wheel events can arrive in one frame.
            _scrollNotches += notches;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse events carry these
            // Fingers come as fractions of the window and the mouse in window coordinates, hence
            // the two converters.
            const Vector2 p = _normalisedToScreen(event.tfinger.x, event.tfinger.y);
            const std::int64_t id = event.tfinger.fingerId;
            if (event.type == SDL_FINGERDOWN)
                FingerDown(id, p);
            else if (event.type == SDL_FINGERMOTION)
                FingerMove(id, p);
            else
                FingerUp(id, p, false);
            break;
        }
        default:
            break;
    }
}

// ---- injection ----

void Input::InjectPointerDown(Vector2 screen) {
    // Acts as the left mouse button, so it has no effect while a finger owns the pointer.
    MouseDown(0, screen);
}
void Input::InjectPointerMove(Vector2 screen) {
    MouseMove(screen);
}
void Input::InjectPointerUp(Vector2 screen) {
    MouseUp(0, screen);
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 screen) {
    switch (phase) {
        case TouchPhase::Began:
            FingerDown(fingerId, screen);
            break;
        case TouchPhase::Moved:
            FingerMove(fingerId, screen);
            break;
        case TouchPhase::Stationary:
            // Sets the position alone; phase, delta and the shared pointer stay as they were.
            if (TouchSlot* slot = FindLiveTouch(fingerId)) slot->touch.position = screen;
            break;
        case TouchPhase::Ended:
            FingerUp(fingerId, screen, false);
            break;
        case TouchPhase::Canceled:
            FingerUp(fingerId, screen, true);
            break;
    }
}

void Input::InjectKey(SDL_Keycode key, bool down) {
    const Button* state = KeyState(key);
    // A second down without an up between them is passed on as a repeat, so it raises no new edge.
    // The held state has to be read before Key changes it.
    Key(key, down, down && state && state->held);
}

void Input::InjectScroll(float notches) {
    _scrollNotches += notches;
}
void Input::InjectQuit() {
    _quit = true;
}

// ---- state changes shared by events and injection ----

void Input::PressButton(int button) {
    Button& b = _buttons[button];
    // A press and release within one frame leave both down and up set with held false, so a quick
    // tap is still seen.
    b.held = true;
    b.down = true;
    _anyKeyDown = true;
}

void Input::ReleaseButton(int button) {
    Button& b = _buttons[button];
    // A release whose press was never recorded raises no up edge.
    if (!b.held) return;
    b.held = false;
    b.up = true;
}

void Input::MouseDown(int button, Vector2 position) {
    if (button != 0) {
        // Other buttons take no part in pointer ownership and leave the pointer position alone.
        PressButton(button);
        return;
    }
    if (_pointerSource == PointerSource::Finger) return;  // a finger already owns the pointer
    _pointerSource = PointerSource::Mouse;
    _pointerPosition = position;
    PressButton(0);
}

void Input::MouseUp(int button, Vector2 position) {
    if (button != 0) {
        ReleaseButton(button);
        return;
    }
    // The pointer must be the mouse's to release; otherwise this would end a finger's press.
    if (_pointerSource != PointerSource::Mouse) return;
    _pointerSource = PointerSource::None;
    _pointerPosition = position;
    ReleaseButton(0);
}

void Input::MouseMove(Vector2 position) {
    // Also follows the mouse while no button is pressed, so hovering has a position.
    if (_pointerSource != PointerSource::Finger) _pointerPosition = position;
}

Input::TouchSlot* Input::FindLiveTouch(std::int64_t id) {
    // Matching the id alone is not enough: a finger can lift and land again in one frame, leaving
    // an ended slot with the same id.
    for (int i = 0; i < _touchCount; ++i)
        if (_touches[i].id == id && Live(_touches[i].touch)) return &_touches[i];
    return nullptr;
}

void Input::FingerDown(std::int64_t id, Vector2 position) {
    TouchSlot* slot = FindLiveTouch(id);  // a lost "up" leaves a live slot: restart it
    if (!slot) {
        // With the table full the finger is ignored altogether: its later moves and lift find no
        // slot.
        if (_touchCount == MaxTouches) return;
        slot = &_touches[_touchCount++];
        slot->id = id;
    }
    slot->touch = Touch{static_cast<int>(id), position, {0, 0}, TouchPhase::Began};

    // A finger takes the pointer when it is free, or again when restarting its own press. Others
    // are plain touches, and one already down does not inherit the pointer when its owner lifts.
    if (_pointerSource == PointerSource::None ||
        (_pointerSource == PointerSource::Finger && _pointerFinger == id)) {
        _pointerSource = PointerSource::Finger;
        _pointerFinger = id;
        _pointerPosition = position;
        PressButton(0);
    }
}

void Input::FingerMove(std::int64_t id, Vector2 position) {
    TouchSlot* slot = FindLiveTouch(id);
    if (!slot) return;
    Touch& t = slot->touch;
    // Sums the frame's moves, so it must run before position is overwritten: x going 10, 14, 20
    // gives 4 + 6 = 10.
    t.deltaPosition += position - t.position;
    t.position = position;
    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;  // Began wins for its first frame
    if (_pointerSource == PointerSource::Finger && _pointerFinger == id) _pointerPosition = position;
}

void Input::FingerUp(std::int64_t id, Vector2 position, bool canceled) {
    TouchSlot* slot = FindLiveTouch(id);
    if (!slot) return;
    Touch& t = slot->touch;
    t.deltaPosition += position - t.position;
    t.position = position;
    // The slot is kept, so this phase and last position can be read until BeginFrame removes it.
    t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    // A cancel releases the pointer too: a stuck press is worse than one stray release.
    if (_pointerSource == PointerSource::Finger && _pointerFinger == id) {
        // Frees the pointer for the mouse or the next finger to land.
        _pointerSource = PointerSource::None;
        _pointerPosition = position;
        ReleaseButton(0);
    }
}

// SDL keycodes are either a character (ASCII here) or a scancode with SDLK_SCANCODE_MASK set, so a
// fixed table covers every key a keyboard sends without asking SDL (its keymap needs video).
int Input::KeyIndex(SDL_Keycode key) {
    // Characters fill the first AsciiKeys entries and scancodes follow: SDLK_a is entry 97, while
    // SDLK_RIGHT, scancode 79, is AsciiKeys + 79.
    if (key >= 0 && key < AsciiKeys) return key;
    if (key & SDLK_SCANCODE_MASK) {
        const int scancode = key & ~SDLK_SCANCODE_MASK;
        if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) return AsciiKeys + scancode;
    }
    return -1;  // non-ASCII characters of foreign layouts: the game binds none
}

const Input::Button* Input::KeyState(SDL_Keycode key) const {
    const int index = KeyIndex(key);
    return index < 0 ? nullptr : &_keys[index];
}

void Input::Key(SDL_Keycode key, bool down, bool repeat) {
    const int index = KeyIndex(key);
    if (index < 0) return;
    Button& k = _keys[index];
    if (down) {
        // Auto-repeat raises no new edge while the key is held. A repeat for a key not recorded as
        // held still counts as a press.
        if (repeat && k.held) return;
        k.held = true;
        k.down = true;
        _anyKeyDown = true;
    } else if (k.held) {
        k.held = false;
        k.up = true;
    }
}

float Input::Axis(std::string_view name) {
    if (name == "Mouse ScrollWheel") return _scrollNotches * ScrollPerNotch;
    const auto held = [this](SDL_Keycode a, SDL_Keycode b) {
        // The index needs no check here: the letters are ASCII and the arrows are scancode keys,
        // so both are in the table.
        return _keys[KeyIndex(a)].held || _keys[KeyIndex(b)].held;
    };
    // Either key of a pair counts once and opposite directions cancel: right and D give 1, right
    // and left give 0.
    if (name == "Horizontal")
        return static_cast<float>(held(SDLK_RIGHT, SDLK_d)) - static_cast<float>(held(SDLK_LEFT, SDLK_a));
    if (name == "Vertical")
        return static_cast<float>(held(SDLK_UP, SDLK_w)) - static_cast<float>(held(SDLK_DOWN, SDLK_s));
    // Warns once per name, so polling an unknown axis does not flood the log.
    if (std::find(_warnedAxes.begin(), _warnedAxes.end(), name) == _warnedAxes.end()) {
        _warnedAxes.emplace_back(name);
        Log::Warning("Input: unknown axis \"" + std::string(name) + "\"; it reads 0");
    }
    return 0;
}

// ---- static queries ----

namespace {
bool ValidButton(int button) {
    // Keeps a caller's number from indexing outside the button table.
    return button >= 0 && button < Input::MouseButtons;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return g_current && ValidButton(button) && g_current->_buttons[button].down;
}
bool Input::GetMouseButton(int button) {
    return g_current && ValidButton(button) && g_current->_buttons[button].held;
}
bool Input::GetMouseButtonUp(int button) {
    return g_current && ValidButton(button) && g_current->_buttons[button].up;
}
Vector2 Input::mousePosition() {
    return g_current ? g_current->_pointerPosition : Vector2{0, 0};
}

bool Input::PointerDown() {
    return GetMouseButtonDown(0);
}
bool Input::PointerHeld() {
    return GetMouseButton(0);
}
bool Input::PointerUp() {
    return GetMouseButtonUp(0);
}
Vector2 Input::PointerPosition() {
    return mousePosition();
}

int Input::touchCount() {
    return g_current ? g_current->_touchCount : 0;
}

Touch Input::GetTouch(int index) {
    // Indexes are places in this frame's table, not finger ids, and can shift at BeginFrame.
    // Outside the count a default Touch comes back.
    if (!g_current || index < 0 || index >= g_current->_touchCount) return {};
    return g_current->_touches[index].touch;
}

float Input::GetAxis(std::string_view name) {
    return g_current ? g_current->Axis(name) : 0.0f;
}

bool Input::GetKeyDown(SDL_Keycode key) {
    // Null covers both no current Input and a key without a table entry; either reads as not
    // pressed.
    const Button* k = g_current ? g_current->KeyState(key) : nullptr;
    return k && k->down;
}
bool Input::GetKey(SDL_Keycode key) {
    const Button* k = g_current ? g_current->KeyState(key) : nullptr;
    return k && k->held;
}
bool Input::GetKeyUp(SDL_Keycode key) {
    const Button* k = g_current ? g_current->KeyState(key) : nullptr;
    return k && k->up;
}
bool Input::anyKeyDown() {
    return g_current && g_current->_anyKeyDown;
}
bool Input::quitRequested() {
    return g_current && g_current->_quit;
}
bool Input::focusLost() {
    return g_current && g_current->_focusLost;
}

}  // namespace platform
