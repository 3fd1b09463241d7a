#include "platform/SoundContent.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr float MaxLayerSeconds = 60.0f;
constexpr float Infinity = std::numeric_limits<float>::infinity();

// "a positive number up to 60" and the like, for the error lines.
std::string Expected(float lo, float hi, bool loOpen) {
    if (lo == 0.0f && hi == Infinity) return loOpen ? "a positive number" : "a non-negative number";
    if (lo == 0.0f && loOpen) return "a positive number up to " + NumberText(hi);
    return "a number in " + NumberText(lo) + ".." + NumberText(hi);
}

}  // namespace

std::string NumberText(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

bool ReadNumber(const ContentNode& n, float& out, float lo, float hi, bool loOpen) {
    if (!n.Exists()) return true;
    if (n.IsNumber()) {
        const float v = n.Float(0);
        if (std::isfinite(v) && (loOpen ? v > lo : v >= lo) && v <= hi) {
            out = v;
            return true;
        }
    }
    n.ErrorExpected(Expected(lo, hi, loOpen));
    return false;
}

bool ReadInteger(const ContentNode& n, long long& out, long long lo, long long hi) {
    if (!n.Exists()) return true;
    const long long v = n.WholeNumberRange(lo, hi, lo - 1);
    if (v < lo) return false;
    out = v;
    return true;
}

bool ReadSoundLayer(const ContentNode& j, int sampleRate, SoundLayer& layer) {
    const float nyquist = static_cast<float>(sampleRate) / 2.0f;
    if (ContentNode wave = j["wave"]; wave.Exists()) {
        if (!wave.IsString() || !SoundSynth::ParseWaveform(wave.String(""), layer.wave)) {
            wave.ErrorExpected("one of sine, square, triangle, saw, noise");
            return false;
        }
    }
    if (ContentNode freq = j["freq"]; freq.IsArray()) {
        if (freq.Size() != 2) {
            freq.ErrorExpected("a frequency or [start, end]");
            return false;
        }
        if (!ReadNumber(freq[0], layer.freqStart, 0.0f, nyquist, true) ||
            !ReadNumber(freq[1], layer.freqEnd, 0.0f, nyquist, true))
            return false;
    } else if (freq.Exists()) {
        if (!ReadNumber(freq, layer.freqStart, 0.0f, nyquist, true)) return false;
        layer.freqEnd = layer.freqStart;
    }
    if (ContentNode sweep = j["sweep"]; sweep.Exists()) {
        if (!sweep.IsString() || !SoundSynth::ParseSweep(sweep.String(""), layer.sweep)) {
            sweep.ErrorExpected("\"exp\" or \"linear\"");
            return false;
        }
    }
    if (!ReadNumber(j["duration"], layer.duration, 0.0f, MaxLayerSeconds, true) ||
        !ReadNumber(j["delay"], layer.delay, 0.0f, MaxLayerSeconds) ||
        !ReadNumber(j["volume"], layer.volume, 0.0f, 1.0f) ||
        !ReadNumber(j["noiseMix"], layer.noiseMix, 0.0f, 1.0f) ||
        !ReadNumber(j["duty"], layer.duty, 0.01f, 0.99f) ||
        !ReadNumber(j["lowpass"], layer.lowpass, 0.0f, nyquist))
        return false;
    if (ContentNode e = j["envelope"]; e.Exists()) {
        if (!e.RequireObject()) return false;
        e.WarnUnknownMembers({"attack", "decay", "sustain", "release"});
        Envelope& env = layer.envelope;
        if (!ReadNumber(e["attack"], env.attack, 0.0f, MaxLayerSeconds) ||
            !ReadNumber(e["decay"], env.decay, 0.0f, MaxLayerSeconds) ||
            !ReadNumber(e["sustain"], env.sustain, 0.0f, 1.0f) ||
            !ReadNumber(e["release"], env.release, 0.0f, MaxLayerSeconds))
            return false;
    }
    if (ContentNode v = j["vibrato"]; v.Exists()) {
        if (!v.RequireObject()) return false;
        v.WarnUnknownMembers({"rate", "depth"});
        if (!ReadNumber(v["rate"], layer.vibratoRate, 0.0f, 100.0f) ||
            !ReadNumber(v["depth"], layer.vibratoDepth, 0.0f, 12.0f))
            return false;
    }
    return true;
}

}  // namespace platform
