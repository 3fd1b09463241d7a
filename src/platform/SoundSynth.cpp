#include "platform/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// The negated test sends NaN to 0 along with zero and negative lengths. 0.2 s at 44100 Hz gives
// 8820 samples.
std::size_t ToSamples(float seconds, int sampleRate) {
    if (!(seconds > 0.0f)) return 0;
    return static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * sampleRate));
}

// xorshift32: tiny, fast and the same on every platform.
struct Noise {
    // Must not be zero: shifts and xors of zero stay zero, so the constructor swaps a zero seed
    // for a fixed one.
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x6d2b79f5u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Noise that picks a new value twice per period of `freq` and glides between values, so a
// low pitch rumbles and a high one hisses. At half the sample rate or above it is white.
struct PitchedNoise {
    Noise rng;
    // Declared after rng because their initialisers draw from it, prev first.
    float prev, next;
    double phase = 0.0;
    explicit PitchedNoise(std::uint32_t seed) : rng(seed), prev(rng.Next()), next(rng.Next()) {}
    float Step(double freq, int sampleRate) {
        // 441 Hz at 44100 adds 0.02 a sample, so a new value comes every 50 samples. The cap at 1
        // lets a single subtraction bring phase back below 1.
        phase += std::min(1.0, 2.0 * freq / sampleRate);
        if (phase >= 1.0) {
            phase -= 1.0;
            prev = next;
            next = rng.Next();
        }
        return prev + (next - prev) * static_cast<float>(phase);
    }
};

// Band-limited step correction; keeps square and saw edges from aliasing into a harsh buzz.
double PolyBlep(double t, double dt) {
    // Just after the wrap the correction climbs from -1 at t = 0 to 0 at t = dt.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the wrap it climbs from 0 to 1. With dt at most 0.5 the two windows cannot
    // overlap.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Tone(Waveform wave, double phase, double dt, double duty) {
    switch (wave) {
        case Waveform::Sine:
            return std::sin(TwoPi * phase);
        case Waveform::Triangle:
            return 1.0 - 4.0 * std::abs(phase - 0.5);
        case Waveform::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        case Waveform::Square: {
            double v = phase < duty ? 1.0 : -1.0;
            v += PolyBlep(phase, dt);
            // The falling edge sits at `duty`, so the phase is shifted to bring that point to 0,
            // where PolyBlep expects a jump.
            v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
            // Centre narrow pulses so they do not carry an offset, then fit them back in -1..1.
            const double offset = 2.0 * duty - 1.0;
            // With duty 0.25 the offset is -0.5: high becomes 1 and low -1/3, which averages to 0
            // over the period.
            return (v - offset) / (1.0 + std::abs(offset));
        }
        case Waveform::Noise:
            return 0.0;
    }
    return 0.0;
}

}  // namespace

LayerVoice::LayerVoice(const SoundLayer& layer, std::uint32_t seed, int sampleRate, float gain,
                       std::size_t length)
    : _layer(layer), _sampleRate(sampleRate), _level(layer.volume * gain), _n(length) {
    const PitchedNoise noise(seed);
    _noiseState = noise.rng.state;
    _noisePrev = noise.prev;
    _noiseNext = noise.next;
}

std::size_t LayerVoice::Add(float* out, std::size_t count) {
    const SoundLayer& layer = _layer;
    const int sampleRate = _sampleRate;
    PitchedNoise noise(0);
    noise.rng.state = _noiseState;
    noise.prev = _noisePrev;
    noise.next = _noiseNext;
    noise.phase = _noisePhase;
    const double f0 = std::max(layer.freqStart, 1e-3f);
    const double f1 = std::max(layer.freqEnd, 1e-3f);
    const double ratio = f1 / f0;
    const double duty = std::clamp(static_cast<double>(layer.duty), 0.01, 0.99);
    const double lowpassAlpha =
        layer.lowpass > 0.0f ? 1.0 - std::exp(-TwoPi * layer.lowpass / sampleRate) : 1.0;
    const float mix = std::clamp(layer.noiseMix, 0.0f, 1.0f);
    const std::size_t end = std::min(_n, _i + count);
    const std::size_t first = _i;
    for (std::size_t i = first; i < end; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double p = static_cast<double>(i) / static_cast<double>(_n);
        double freq = ratio == 1.0                        ? f0
                      : layer.sweep == Sweep::Exponential ? f0 * std::pow(ratio, p)
                                                          : f0 + (f1 - f0) * p;
        if (layer.vibratoDepth > 0.0f && layer.vibratoRate > 0.0f) {
            freq *= std::exp2(layer.vibratoDepth * std::sin(TwoPi * layer.vibratoRate * t) / 12.0);
        }
        const double dt = std::min(freq / sampleRate, 0.5);
        double v;
        if (layer.wave == Waveform::Noise) {
            v = noise.Step(freq, sampleRate);
        } else {
            v = Tone(layer.wave, _phase, dt, duty);
            if (mix > 0.0f) v = (1.0 - mix) * v + mix * noise.Step(freq, sampleRate);
        }
        _phase += dt;
        if (_phase >= 1.0) _phase -= 1.0;
        _filtered += lowpassAlpha * (v - _filtered);
        const float gain = SoundSynth::EnvelopeAt(layer.envelope, layer.duration, static_cast<float>(t));
        out[i - first] += static_cast<float>(_filtered) * gain * _level;
    }
    _i = end;
    _noiseState = noise.rng.state;
    _noisePrev = noise.prev;
    _noiseNext = noise.next;
    _noisePhase = noise.phase;
    return end - first;
}

void SoundSynth::AddLayer(const SoundLayer& layer, std::uint32_t seed, int sampleRate, float gain, float* out,
                          std::size_t n) {
    LayerVoice(layer, seed, sampleRate, gain, n).Add(out, n);
}

namespace {

// Delay and duration are rounded separately, exactly as Render does, so a layer's start plus its
// length cannot pass the end of the buffer.
std::size_t BodySamples(const SoundDesc& desc, int sampleRate) {
    std::size_t body = 0;
    for (const SoundLayer& layer : desc.layers) {
        body = std::max(body, ToSamples(layer.delay, sampleRate) + ToSamples(layer.duration, sampleRate));
    }
    return body;
}

}  // namespace

std::size_t SoundSynth::SampleCount(const SoundDesc& desc, int sampleRate) {
    const std::size_t body = BodySamples(desc, sampleRate);
    const std::size_t repeat = static_cast<std::size_t>(std::max(desc.repeat, 1));
    if (body == 0) return 0;
    // With a body of 8820, a gap of 4410 and 3 repeats this is 26460 + 8820 = 35280. A repeat
    // count below 1 counts as 1.
    return repeat * body + (repeat - 1) * ToSamples(desc.gap, sampleRate);
}

std::vector<std::int16_t> SoundSynth::Render(const SoundDesc& desc, int sampleRate) {
    if (sampleRate <= 0) return {};
    const std::size_t body = BodySamples(desc, sampleRate);
    const std::size_t total = SampleCount(desc, sampleRate);
    if (total == 0) return {};

    std::vector<float> mix(body, 0.0f);
    for (std::size_t li = 0; li < desc.layers.size(); ++li) {
        const SoundLayer& layer = desc.layers[li];
        const std::size_t start = ToSamples(layer.delay, sampleRate);
        const std::size_t n = ToSamples(layer.duration, sampleRate);
        // Each layer gets its own noise stream so two noise layers do not cancel or double up.
        const std::uint32_t seed = desc.seed * 2654435761u + static_cast<std::uint32_t>(li) * 40503u + 1u;
        AddLayer(layer, seed, sampleRate, 1.0f, mix.data() + start, n);
    }

    float peak = 0.0f;
    for (float& s : mix) {
        s *= desc.volume;
        peak = std::max(peak, std::abs(s));
    }
    const float scale = peak > 1.0f ? 1.0f / peak : 1.0f;

    std::vector<std::int16_t> out(total, 0);
    const std::size_t stride = body + ToSamples(desc.gap, sampleRate);
    for (std::size_t i = 0; i < body; ++i) {
        const long v = std::lround(std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767.0f);
        out[i] = static_cast<std::int16_t>(v);
    }
    for (std::size_t r = 1; r < static_cast<std::size_t>(std::max(desc.repeat, 1)); ++r) {
        std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(body),
                  out.begin() + static_cast<std::ptrdiff_t>(r * stride));
    }
    return out;
}

// Zero outside 0 <= t < duration. With the default envelope and a 0.2 s layer, release starts at
// 0.15, so t = 0.175 gives 0.7 * 0.5 = 0.35.
float SoundSynth::EnvelopeAt(const Envelope& env, float duration, float t) {
    if (!(duration > 0.0f) || t < 0.0f || t >= duration) return 0.0f;
    float a = std::max(env.attack, 0.0f);
    float d = std::max(env.decay, 0.0f);
    float r = std::max(env.release, 0.0f);
    const float sustain = std::clamp(env.sustain, 0.0f, 1.0f);
    const float total = a + d + r;
    if (total > duration) {
        const float k = duration / total;
        a *= k;
        d *= k;
        r *= k;
    }
    // A zero attack or decay makes its comparison false, so neither division can be by zero.
    auto attackDecay = [&](float x) {
        if (x < a) return x / a;
        if (x < a + d) return 1.0f - (1.0f - sustain) * (x - a) / d;
        return sustain;
    };
    const float releaseStart = duration - r;
    if (t < releaseStart) return attackDecay(t);
    // A zero release puts releaseStart at duration, and such a t has returned already, so r is
    // positive here.
    return attackDecay(releaseStart) * (1.0f - (t - releaseStart) / r);
}

// Matches exact lower-case names; `out` is written only on a match, so a caller's default survives
// an unknown name.
bool SoundSynth::ParseWaveform(std::string_view name, Waveform& out) {
    struct Entry {
        std::string_view name;
        Waveform wave;
    };
    static constexpr Entry table[] = {{"sine", Waveform::Sine},
                                      {"square", Waveform::Square},
                                      {"triangle", Waveform::Triangle},
                                      {"saw", Waveform::Saw},
                                      {"noise", Waveform::Noise}};
    for (const Entry& e : table) {
        if (e.name == name) {
            out = e.wave;
            return true;
        }
    }
    return false;
}

bool SoundSynth::ParseSweep(std::string_view name, Sweep& out) {
    if (name == "exp" || name == "exponential") {
        out = Sweep::Exponential;
        return true;
    }
    if (name == "linear") {
        out = Sweep::Linear;
        return true;
    }
    return false;
}

}  // namespace platform
