/*
 * Computes what one animation track adds to a target's pose at a given clip time, and maps content
 * names to track and curve types. EvaluateTrack depends only on the track and the time and
 * accumulates into the caller's PoseDelta: offsets and angles add up, scales and tints multiply,
 * so tracks can be layered. The delta has to start at its neutral values for each pose, or the
 * previous one would be counted again.
 */
#include "platform/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct TrackName {
    std::string_view name;
    TrackType type;
};
constexpr TrackName trackNames[] = {
    {"bob", TrackType::Bob},       {"squash", TrackType::Squash}, {"recoil", TrackType::Recoil},
    {"rotate", TrackType::Rotate}, {"scale", TrackType::Scale},   {"move", TrackType::Move},
    {"tint", TrackType::Tint},     {"fade", TrackType::Fade},
};

struct EaseEntry {
    std::string_view name;
    Ease ease;
};
constexpr EaseEntry easeNames[] = {
    {"linear", Ease::Linear},       {"inQuad", Ease::InQuad},   {"outQuad", Ease::OutQuad},
    {"inOutQuad", Ease::InOutQuad}, {"outBack", Ease::OutBack}, {"sine", Ease::InOutSine},
};

// 0 -> 1 -> 0 once per unit of x.
float Triangle(float x) {
    const float f = x - std::floor(x);
    // An x of 0.25 gives 0.5, 0.5 gives the peak of 1, and 1 is back at 0.
    return 1 - std::fabs(2 * f - 1);
}

// -1..1, starting at 0 and rising, each swing shaped by the curve: with "sine" it is sin(2 pi s).
// Asymmetric curves do not start exactly at 0; oscillators read best with symmetric ones.
float Wave(float cycles, Ease ease) {
    // The quarter cycle shift puts the start half way up the triangle: with a linear curve 0
    // cycles gives 0, 0.25 gives 1 and 0.75 gives -1.
    return 2 * EaseValue(ease, Triangle(cycles + 0.25f)) - 1;
}

float Kick(float u, float attack, Ease ease) {
    if (u <= 0) return 0;
    // With no time left to fall back, the whole track is the rise; this also keeps the last
    // division below from hitting zero.
    if (attack >= 1) return EaseValue(Ease::OutQuad, u);
    if (u < attack) return EaseValue(Ease::OutQuad, u / attack);
    // The curve shapes the fall: linear, with attack 0.2, a u of 0.6 is half way back and gives
    // 0.5.
    return 1 - EaseValue(ease, (u - attack) / (1 - attack));
}

Vector2 Mix(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// The groups must match the PoseDelta fields EvaluateTrack writes: offset, angle, scale and tint.
unsigned ChannelOf(TrackType type) {
    switch (type) {
        case TrackType::Bob:
        case TrackType::Recoil:
        case TrackType::Move:
            return ChannelPosition;
        case TrackType::Rotate:
            return ChannelRotation;
        case TrackType::Squash:
        case TrackType::Scale:
            return ChannelScale;
        case TrackType::Tint:
        case TrackType::Fade:
            return ChannelTint;
    }
    return 0;
}

bool ParseTrackType(std::string_view name, TrackType& out) {
    for (const TrackName& t : trackNames)
        if (t.name == name) {
            out = t.type;
            return true;
        }
    return false;
}

bool ParseTrackEase(std::string_view name, Ease& out) {
    for (const EaseEntry& e : easeNames)
        if (e.name == name) {
            out = e.ease;
            return true;
        }
    return false;
}

std::string_view TrackEaseNames() {
    // Written out by hand, as is the list of track types below; a new table entry needs its name
    // added here too.
    return "linear, inQuad, outQuad, inOutQuad, outBack, sine";
}
std::string_view TrackTypeNames() {
    return "bob, squash, recoil, rotate, scale, move, tint, fade";
}

void EvaluateTrack(const AnimationTrack& track, float time, PoseDelta& delta) {
    if (track.oscillate) {
        if (time < track.start || time > track.end) return;
        // The phase counts from the track's start, not the clip's.
        const float w = Wave((time - track.start) * track.frequency, track.ease);
        switch (track.type) {
            case TrackType::Bob:
                delta.offset.y += track.amplitude * w;
                break;
            case TrackType::Squash:
                // A vTo of (0.1, -0.1) swings between scales (1.1, 0.9) and (0.9, 1.1).
                delta.scale *= Vector2(1) + track.vTo * w;
                break;
            case TrackType::Rotate:
                delta.angle += track.amplitude * w;
                break;
            default:
                break;
        }
        return;
    }

    const float span = track.end - track.start;
    // A track without length is a step: 0 before its start, 1 from then on.
    const float u =
        span > 0 ? std::clamp((time - track.start) / span, 0.f, 1.f) : (time >= track.start ? 1.f : 0.f);
    const float e = EaseValue(track.ease, track.pingPong ? Triangle(u) : u);
    switch (track.type) {
        case TrackType::Squash:
            // Uses the triangle even without pingPong, so a pulse ends where it began, at rest.
            delta.scale *= Vector2(1) + track.vTo * EaseValue(track.ease, Triangle(u));
            break;
        case TrackType::Recoil:
            delta.offset += track.vTo * Kick(u, track.attack, track.ease);
            break;
        case TrackType::Rotate:
            delta.angle += track.fFrom + (track.fTo - track.fFrom) * e;
            break;
        case TrackType::Scale:
            delta.scale *= Mix(track.vFrom, track.vTo, e);
            break;
        case TrackType::Move:
            delta.offset += Mix(track.vFrom, track.vTo, e);
            break;
        case TrackType::Tint:
            delta.tint = delta.tint * Lerp(track.cFrom, track.cTo, e);
            break;
        case TrackType::Fade:
            delta.tint.a *= track.fFrom + (track.fTo - track.fFrom) * e;
            break;
        case TrackType::Bob:
            break;
    }
}

}  // namespace platform
