#pragma once
// Procedural sound clips: a clip is a sum of layers (tone or noise with a pitch sweep and an
// ADSR envelope), optionally repeated with a gap. Output is mono 16-bit signed PCM; the mixer
// duplicates it to every device channel. Rendering is deterministic: noise comes from a seeded
// generator, so the same description always gives the same samples.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// Exponential sweeps move by equal musical intervals per second, which is what a pitch drop
// sounds like; linear sweeps move by equal Hz.
enum class Sweep { Exponential, Linear };

// Seconds, except sustain (a level 0..1). The whole envelope lives inside the layer's duration:
// release ends at the last sample; if attack + decay + release is longer than the duration,
// all three shrink in proportion.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

struct SoundLayer {
    Waveform wave = Waveform::Sine;
    float freqStart = 440.0f;  // Hz; for noise, how fast it changes (its brightness)
    float freqEnd = 440.0f;
    Sweep sweep = Sweep::Exponential;
    float duration = 0.2f;  // seconds, release included
    float delay = 0.0f;     // seconds from the clip's start, to build arpeggios and jingles
    float volume = 0.5f;    // 0..1 peak of this layer
    Envelope envelope;
    float noiseMix = 0.0f;      // 0..1 blend of noise (at the layer's pitch) into the tone
    float vibratoRate = 0.0f;   // Hz
    float vibratoDepth = 0.0f;  // semitones either side
    float duty = 0.5f;          // square waves: share of the period spent high
    float lowpass = 0.0f;       // one-pole low-pass cutoff in Hz; 0 = off
};

struct SoundDesc {
    std::vector<SoundLayer> layers;
    int repeat = 1;          // times the layered body is played
    float gap = 0.0f;        // seconds of silence between repeats
    float volume = 1.0f;     // gain on the sum of the layers
    std::uint32_t seed = 1;  // noise seed
};

// One layer rendered a stretch at a time: each Add continues where the last one stopped, with the
// same samples as the layer rendered at once.
class LayerVoice {
public:
    LayerVoice(const SoundLayer& layer, std::uint32_t seed, int sampleRate, float gain, std::size_t length);
    // Adds up to `count` further samples onto out[0..count); how many it added.
    std::size_t Add(float* out, std::size_t count);
    bool Done() const { return _i >= _n; }
    std::size_t Position() const { return _i; }

private:
    SoundLayer _layer;
    int _sampleRate;
    float _level;
    std::size_t _n;
    std::size_t _i = 0;
    double _phase = 0.0;
    double _filtered = 0.0;
    std::uint32_t _noiseState = 0;
    float _noisePrev = 0.0f, _noiseNext = 0.0f;
    double _noisePhase = 0.0;
};

class SoundSynth {
public:
    static constexpr int DefaultSampleRate = 44100;

    // Samples the clip needs: repeat * body + (repeat - 1) * gap, where the body ends with the
    // latest layer (delay + duration), each rounded to whole samples.
    static std::size_t SampleCount(const SoundDesc& desc, int sampleRate = DefaultSampleRate);

    // Mono PCM. A sum that would go past full scale is scaled down as a whole (never clipped),
    // so loud layers keep their shape.
    static std::vector<std::int16_t> Render(const SoundDesc& desc, int sampleRate = DefaultSampleRate);

    // Adds `n` samples of one layer, its volume times `gain`, onto `out` (its delay is the caller's).
    static void AddLayer(const SoundLayer& layer, std::uint32_t seed, int sampleRate, float gain, float* out,
                         std::size_t n);

    // Envelope gain 0..1 at `t` seconds into a layer of length `duration`.
    static float EnvelopeAt(const Envelope& env, float duration, float t);

    static bool ParseWaveform(std::string_view name, Waveform& out);
    static bool ParseSweep(std::string_view name, Sweep& out);
};

}  // namespace platform
