#pragma once
// Procedural clips: a few eased tracks that nudge a transform (or tint it) away from its rest pose,
// plus named events on the clip's timeline. Clips are read from content and never change after.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"
#include "platform/Tweens.h"
#include "platform/Vector.h"

namespace platform {

enum class TrackType {
    Bob,     // y offset, oscillating: amplitude, frequency
    Squash,  // scale (1 + amount.x * p, 1 + amount.y * p): one pulse, or oscillating with a frequency
    Recoil,  // local offset kicked out over the first `attack` of the track, then eased back to rest
    Rotate,  // z degrees, from -> to, or oscillating +-amplitude with a frequency
    Scale,   // scale multiplier from -> to
    Move,    // local offset from -> to (sinking, floating)
    Tint,    // colour multiply from -> to
    Fade,    // alpha multiply from -> to
};

// The channels a track writes; an animator touches only the channels its controller uses.
enum TrackChannel : unsigned {
    ChannelPosition = 1u << 0,
    ChannelRotation = 1u << 1,
    ChannelScale = 1u << 2,
    ChannelTint = 1u << 3,
};
unsigned ChannelOf(TrackType type);

// Content names: "bob", "squash", ...; false (and `out` untouched) for anything else.
bool ParseTrackType(std::string_view name, TrackType& out);
// The curves content may name: linear, inQuad, outQuad, inOutQuad, outBack, sine.
bool ParseTrackEase(std::string_view name, Ease& out);
// "linear, inQuad, ..." for error lines.
std::string_view TrackEaseNames();
std::string_view TrackTypeNames();

struct AnimationTrack {
    TrackType type = TrackType::Bob;
    int target = 0;  // index into the controller's targets; 0 is the animated object
    Ease ease = Ease::Linear;
    float start = 0, end = 0;        // seconds within the clip; ramps hold outside, swings rest
    bool pingPong = false;           // from -> to -> from within start..end
    bool oscillate = false;          // bob, squash and rotate with a frequency
    float frequency = 1;             // cycles per second
    float amplitude = 0;             // bob (units), rotate (degrees)
    float attack = 0.2f;             // recoil: fraction of the track spent kicking out
    Vector2 vFrom{0, 0}, vTo{0, 0};  // squash amount (vTo), recoil offset (vTo), scale, move
    float fFrom = 0, fTo = 0;        // rotate (degrees), fade (alpha)
    Color cFrom, cTo;                // tint
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    int receiver = 0;  // target whose components hear the call; 0 is the animated object
};

// What the tracks of one clip add up to for one target.
struct PoseDelta {
    Vector2 offset{0, 0};
    float angle = 0;  // degrees about z
    Vector2 scale{1, 1};
    Color tint = Color::White();
};

struct AnimationClip {
    float length = 1;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time
};

// Adds the track's value at clip time `time` (seconds) into `delta`.
void EvaluateTrack(const AnimationTrack& track, float time, PoseDelta& delta);

}  // namespace platform
