/*
 * Checks synthesised sound by measuring its samples, and the mixer by its counters, clip table and
 * log lines. The synthesis tests build a SoundDesc in code, render it to 16-bit samples and look
 * at lengths, peaks and zero crossings, so they need no audio device. Mixer tests that need their
 * own clips write a sounds.json to a scratch folder, load it through Audio::LoadClips and then
 * play clips by name. The log is shared state: the fixture clears it before a test starts, and a
 * test clears it again before a step whose messages it counts exactly.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/SoundSynth.h"

using namespace platform;

namespace {

// Sample counts written out below, such as 4410, 882 and 2205, are worked out for this rate and
// have to change with it.
constexpr int Rate = 44100;

// Fields of the description other than the layer keep their defaults. Tests that expect a peak
// equal to the layer's volume rely on the default overall volume leaving that level unchanged.
SoundDesc OneLayer(SoundLayer layer) {
    SoundDesc d;
    d.layers.push_back(layer);
    return d;
}

// Scans the half-open range [from, to), with the end clamped to the size, so the defaults cover
// the whole clip. An empty range gives 0. Samples are widened to int first, so -32768 yields 32768
// instead of overflowing.
int Peak(std::span<const std::int16_t> s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

// Counts sign changes between neighbouring samples, with 0 taken as positive. A tone of f Hz
// crosses about 2 * f times a second, so 1000 Hz over 0.1 s gives about 200. The end is not
// clamped: the caller must keep it within the clip.
int ZeroCrossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

// A scratch folder holding one sounds.json (and whatever files a test adds).
class SoundsFile {
public:
    // The folder is named after the seed and the running test, so this needs a test in progress.
    // Two objects alive in the same test share one folder: the later one replaces sounds.json, and
    // the first to be destroyed removes the folder.
    explicit SoundsFile(const std::string& text) {
        _dir = std::filesystem::temp_directory_path() /
               ("cd_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test loads the file.
        std::ofstream(_dir / "sounds.json") << text;
    }
    // Takes along whatever a test added to the folder, and also runs when a failed ASSERT leaves
    // the test early.
    ~SoundsFile() { std::filesystem::remove_all(_dir); }
    std::string Path() const { return (_dir / "sounds.json").string(); }
    std::filesystem::path Dir() const { return _dir; }

private:
    std::filesystem::path _dir;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These tests provoke warnings and errors on purpose. Lines are still recorded with the
        // echo off, which is what Log::Count relies on.
        Log::SetEcho(false);
        Log::Clear();
    }
    void TearDown() override { Log::SetEcho(true); }
};

}  // namespace

// --- synthesis ---

TEST(SoundSynth, LengthCoversLayersRepeatsAndGaps) {
    struct Case {
        float duration, delay, gap;
        int repeat;
        std::size_t expected;
    };
    // Expected length is repeat * body + (repeat - 1) * gap, where the body ends with its latest
    // layer. The late layer ends at 0.05 + 0.1 = 0.15 s, or 6615 samples; the pair with a gap is 2
    // * 4410 + 0.06 * 44100 = 11466.
    const Case cases[] = {
        {0.1f, 0.0f, 0.0f, 1, 4410},
        {0.1f, 0.05f, 0.0f, 1, 4410 + 2205},      // a late layer extends the body
        {0.1f, 0.0f, 0.06f, 2, 4410 * 2 + 2646},  // ding-ding
        {0.1f, 0.0f, 0.0f, 3, 4410 * 3},
    };
    for (const Case& c : cases) {
        SoundDesc d;
        // A shorter first layer makes sure that the body is as long as the longest layer, not the
        // first one or the sum of both.
        d.layers.push_back({.duration = 0.05f});
        d.layers.push_back({.duration = c.duration, .delay = c.delay});
        d.repeat = c.repeat;
        d.gap = c.gap;
        EXPECT_EQ(SoundSynth::SampleCount(d, Rate), c.expected);
        EXPECT_EQ(SoundSynth::Render(d, Rate).size(), c.expected);
    }
    // Length follows the rate passed in: 0.5 s at 8000 Hz is 4000 samples.
    EXPECT_EQ(SoundSynth::Render(OneLayer({.duration = 0.5f}), 8000).size(), 4000u);
    EXPECT_TRUE(SoundSynth::Render(SoundDesc{}, Rate).empty());
}

TEST(SoundSynth, RepeatsAreCopiesSeparatedBySilence) {
    // Noise makes this strict: if the second pass were generated afresh with the random sequence
    // running on, it would differ from the first.
    SoundDesc d = OneLayer({.wave = Waveform::Noise, .freqStart = 5000, .freqEnd = 5000, .duration = 0.02f});
    d.repeat = 2;
    d.gap = 0.01f;
    auto s = SoundSynth::Render(d, Rate);
    // 0.02 s and 0.01 s at 44100 Hz. The second copy therefore starts at sample 882 + 441 = 1323.
    const std::size_t body = 882, gap = 441;
    ASSERT_EQ(s.size(), 2 * body + gap);
    EXPECT_EQ(Peak(s, body, body + gap), 0);
    EXPECT_TRUE(std::equal(s.begin(), s.begin() + body, s.begin() + body + gap));
}

TEST(SoundSynth, EnvelopeShape) {
    const Envelope env{.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f};
    struct Point {
        float t, gain;
    };
    // For a note of 1 s the attack ends at 0.1, the decay at 0.2, and the release starts at 1.0 -
    // 0.2 = 0.8. So 0.15 is halfway from 1 down to 0.5, giving 0.75, and 0.9 is halfway from 0.5
    // down to 0. Times before the note give 0.
    const Point points[] = {{0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f},  {0.15f, 0.75f}, {0.2f, 0.5f},
                            {0.5f, 0.5f}, {0.8f, 0.5f},  {0.9f, 0.25f}, {1.0f, 0.0f},   {-0.1f, 0.0f}};
    for (const Point& p : points) EXPECT_NEAR(SoundSynth::EnvelopeAt(env, 1.0f, p.t), p.gain, 1e-4f) << p.t;

    // Too long for the note: all three stages shrink in proportion (here by half).
    EXPECT_NEAR(SoundSynth::EnvelopeAt(env, 0.2f, 0.05f), 1.0f, 1e-4f);
    // The stages add up to 0.4 s in a 0.2 s note, so they are halved: attack and decay take 0.05 s
    // each and the release 0.1 s. At 0.15 s the release is half done, and half of the 0.5 sustain
    // is 0.25.
    EXPECT_NEAR(SoundSynth::EnvelopeAt(env, 0.2f, 0.15f), 0.25f, 1e-4f);
}

TEST(SoundSynth, RenderedLevelFollowsEnvelopeAndVolume) {
    SoundLayer layer{.freqStart = 1000, .freqEnd = 1000, .duration = 1.0f, .volume = 0.5f};
    layer.envelope = {.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f};
    auto s = SoundSynth::Render(OneLayer(layer), Rate);
    auto windowPeak = [&](float t) {  // two periods around t
        // One period of 1000 Hz is 44.1 samples, so 44 on either side is sure to include a crest.
        // The index is unsigned, so t has to be at least 0.001 s or the start would wrap round.
        const auto mid = static_cast<std::size_t>(t * Rate);
        return Peak(s, mid - 44, mid + 44) / 32767.0f;
    };
    EXPECT_NEAR(windowPeak(0.05f), 0.25f, 0.02f);  // halfway up the attack
    EXPECT_NEAR(windowPeak(0.1f), 0.5f, 0.02f);    // the top is the layer's volume
    EXPECT_NEAR(windowPeak(0.5f), 0.25f, 0.02f);   // sustain
    EXPECT_NEAR(windowPeak(0.9f), 0.125f, 0.02f);  // halfway through the release
    // A clip that starts or ends well away from zero is heard as a click; 40 is about 0.1% of full
    // scale.
    EXPECT_LT(std::abs(s.front()), 40);
    EXPECT_LT(std::abs(s.back()), 40);
}

TEST(SoundSynth, SweepGoesTheRightWay) {
    for (Sweep sweep : {Sweep::Exponential, Sweep::Linear}) {
        SoundLayer up{.freqStart = 200, .freqEnd = 2000, .sweep = sweep, .duration = 1.0f};
        // A flat envelope keeps the level up to both ends of the clip. In a fade, samples rounded
        // to 0 would count as positive and upset the crossing counts in the outer windows.
        up.envelope = {.attack = 0, .decay = 0, .sustain = 1, .release = 0};
        SoundLayer down = up;
        std::swap(down.freqStart, down.freqEnd);
        auto rising = SoundSynth::Render(OneLayer(up), Rate);
        auto falling = SoundSynth::Render(OneLayer(down), Rate);
        // Windows of 0.1 s. Rising from 200 to 2000 Hz, the first holds roughly 45 crossings
        // (exponential) or 58 (linear) and the last more than 350, so the factor of three leaves
        // room for either sweep.
        const std::size_t q = Rate / 10;
        EXPECT_LT(ZeroCrossings(rising, 0, q) * 3, ZeroCrossings(rising, Rate - q, Rate));
        EXPECT_GT(ZeroCrossings(falling, 0, q), ZeroCrossings(falling, Rate - q, Rate) * 3);
    }
    // Halfway through an exponential sweep the pitch is the geometric mean (632 Hz), linear the
    // arithmetic one (1100 Hz); 0.1 s windows hold about 2 * f / 10 crossings.
    SoundLayer exp{.freqStart = 200, .freqEnd = 2000, .duration = 1.0f};
    // The first layer leaves its sweep unset, so the figure expected for it also pins exponential
    // as the default.
    SoundLayer lin = exp;
    lin.sweep = Sweep::Linear;
    auto e = SoundSynth::Render(OneLayer(exp), Rate);
    auto l = SoundSynth::Render(OneLayer(lin), Rate);
    EXPECT_NEAR(ZeroCrossings(e, Rate / 2 - 2205, Rate / 2 + 2205), 126, 8);
    EXPECT_NEAR(ZeroCrossings(l, Rate / 2 - 2205, Rate / 2 + 2205), 220, 8);
}

TEST(SoundSynth, LoudSumsAreScaledNotClipped) {
    SoundDesc d;
    // Four identical square layers at full volume add up to about four times what 16 bits can
    // hold, so the renderer has to scale the sum down.
    for (int i = 0; i < 4; ++i) {
        d.layers.push_back(
            {.wave = Waveform::Square, .freqStart = 220, .freqEnd = 220, .duration = 0.2f, .volume = 1.0f});
    }
    d.volume = 1.0f;
    auto s = SoundSynth::Render(d, Rate);
    const int peak = Peak(s);
    EXPECT_LE(peak, 32767);
    EXPECT_GT(peak, 30000);  // scaled to full scale, not squashed
    // No run of samples pinned at the rail, which is what clipping would leave.
    int pinned = 0;
    // Counts neighbours that are equal and at full scale. Half a period of 220 Hz is about 100
    // samples, so clipping would leave long flat runs and a count far above the limit of 4.
    for (std::size_t i = 1; i < s.size(); ++i) pinned += (std::abs(s[i]) >= 32767 && s[i] == s[i - 1]);
    EXPECT_LT(pinned, 4);

    // Quiet clips are left alone.
    auto quiet = SoundSynth::Render(OneLayer({.duration = 0.2f, .volume = 0.25f}), Rate);
    // Scaling works downwards: a clip at a quarter of full scale is not raised to fill the range.
    EXPECT_NEAR(Peak(quiet) / 32767.0, 0.25, 0.01);
}

TEST(SoundSynth, NoiseIsDeterministicPerSeed) {
    SoundLayer layer{.wave = Waveform::Noise, .freqStart = 22050, .freqEnd = 22050, .duration = 0.1f};
    SoundDesc a = OneLayer(layer);
    // a and b share the default seed and must match sample for sample; c differs from them in its
    // seed alone.
    SoundDesc b = a;
    SoundDesc c = a;
    c.seed = 2;
    // Noise blended into another waveform has to be repeatable as well.
    SoundDesc mixed = OneLayer({.wave = Waveform::Sine, .duration = 0.1f, .noiseMix = 0.5f});
    EXPECT_EQ(SoundSynth::Render(a, Rate), SoundSynth::Render(b, Rate));
    EXPECT_NE(SoundSynth::Render(a, Rate), SoundSynth::Render(c, Rate));
    EXPECT_EQ(SoundSynth::Render(mixed, Rate), SoundSynth::Render(mixed, Rate));
    // Keeps near-silent output from passing, since the comparisons above say nothing about level.
    EXPECT_GT(Peak(SoundSynth::Render(a, Rate)), 1000);
}

TEST(SoundSynth, EveryWaveformStaysWithinItsVolume) {
    for (Waveform w :
         {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw, Waveform::Noise}) {
        for (float duty : {0.5f, 0.1f}) {
            // Sweep and vibrato run together here, so the limit is tested while the pitch keeps
            // moving. At volume 0.5 the peak must lie between about 6553 and 18021.
            SoundLayer layer{.wave = w, .freqStart = 3000, .freqEnd = 100, .duration = 0.3f, .volume = 0.5f};
            layer.duty = duty;
            layer.vibratoRate = 8;
            layer.vibratoDepth = 2;
            layer.lowpass = w == Waveform::Saw ? 2000.0f : 0.0f;
            auto s = SoundSynth::Render(OneLayer(layer), Rate);
            const int peak = Peak(s);
            EXPECT_GT(peak, 0.2 * 32767) << int(w);
            EXPECT_LE(peak, 0.5 * 1.1 * 32767) << int(w);  // band-limited edges overshoot a little
        }
    }
}

// --- the mixer ---

TEST_F(AudioTest, ShippedSoundsLoadWithEveryClip) {
    Audio audio;
    EXPECT_TRUE(audio.Init());  // the dummy driver opens like a real device
    ASSERT_TRUE(audio.LoadClips(std::string(CD_SOURCE_CONTENT) + "/sounds.json"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, ""), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
    // A clip dropped from the shipped file or renamed there fails below under its name. One added
    // to the file has to be added here too for its level and length to be checked.
    const char* names[] = {"pick",      "upgrade",  "button",   "coin",     "castleHit", "castleDestroyed",
                           "zombieDie", "troopDie", "meleeHit", "pistol",   "rocket",    "bow",
                           "grenade",   "sniper",   "crossbow", "stone",    "throw",     "gateMultiply",
                           "waveStart", "win",      "fail",     "cardDrop", "powerup",   "merge"};
    for (const char* name : names) {
        ASSERT_TRUE(audio.HasClip(name)) << name;
        auto s = audio.ClipSamples(name);
        // Comfortable headroom: audible, never near full scale (one-shots stack in the mixer).
        const double peak = Peak(s) / 32767.0;
        EXPECT_GT(peak, 0.25) << name;
        EXPECT_LT(peak, 0.71) << name;
        // 88200 samples, which is two seconds at Rate.
        EXPECT_LT(s.size(), std::size_t(2 * Rate)) << name;
        audio.PlayOneShot(name);
    }
    // One count per PlayOneShot; looking a clip up or fetching its samples adds nothing.
    EXPECT_EQ(audio.PlayCount(), int(std::size(names)));
    audio.PlayMusic("win");
    EXPECT_EQ(audio.MusicClip(), "win");
    audio.StopMusic();
    EXPECT_EQ(audio.MusicClip(), "");
    audio.Shutdown();
    // Shutdown empties the clip table as well as closing the device.
    EXPECT_FALSE(audio.HasClip("coin"));
}

TEST_F(AudioTest, BrokenFilesGiveOneErrorAndChangeNothing) {
    // Faults in the file as a whole: bad syntax, a root that is not an object, a refused sample
    // rate and no clips entry. Such a file is rejected entirely, unlike one with a single bad
    // clip, which the next test covers.
    const char* broken[] = {
        R"({ "clips": { "a": { "duration": 0.1 } )",  // cut short
        R"([1, 2])",
        R"({ "sampleRate": 100, "clips": {} })",
        R"({ "nothing": 1 })",
    };
    Audio audio;
    SoundsFile good(R"({ "clips": { "keep": { "duration": 0.05 } } })");
    ASSERT_TRUE(audio.LoadClips(good.Path()));
    for (const char* text : broken) {
        // This lands in the same folder as the good file and replaces it, so "keep" has to be
        // loaded before the loop.
        SoundsFile file(text);
        Log::Clear();
        EXPECT_FALSE(audio.LoadClips(file.Path())) << text;
        EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1) << text;
        // Together with the total of 1 above, this shows that the single error is the one naming
        // the file.
        EXPECT_EQ(Log::Count(LogLevel::Error, file.Path()), 1) << text;
        EXPECT_TRUE(audio.HasClip("keep")) << text;
    }
    Log::Clear();
    EXPECT_FALSE(audio.LoadClips("/nonexistent/sounds.json"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "/nonexistent/sounds.json"), 1);
}

TEST_F(AudioTest, BadClipIsNamedAndSkippedOthersLoad) {
    struct Case {
        const char* clip;
        const char* message;
    };
    // A message gives the path to the faulty value, with list positions counted from 0: in [440,
    // 0] the second entry is freq[1]. The length limit applies to the whole clip with its repeats,
    // so 40 s played twice is 80 s and is refused although 40 s alone is a valid duration.
    const Case cases[] = {
        {R"({ "duration": "x" })", R"(clips.bad.duration: expected a positive number up to 60, got "x")"},
        {R"({ "duration": -1 })", "clips.bad.duration: expected a positive number up to 60, got -1"},
        {R"({ "wave": "sqr" })",
         R"(clips.bad.wave: expected one of sine, square, triangle, saw, noise, got "sqr")"},
        {R"({ "freq": [440] })", "clips.bad.freq: expected a frequency or [start, end], got an array"},
        {R"({ "freq": [440, 0] })", "clips.bad.freq[1]: expected a positive number up to 22050, got 0"},
        {R"({ "layers": [ {}, { "volume": 2 } ] })",
         "clips.bad.layers[1].volume: expected a number in 0..1, got 2"},
        {R"({ "layers": [] })", "clips.bad.layers: expected a non-empty list of layers, got an array"},
        {R"({ "envelope": { "sustain": 1.5 } })",
         "clips.bad.envelope.sustain: expected a number in 0..1, got 1.5"},
        {R"({ "repeat": 0 })", "clips.bad.repeat: expected an integer from 1 to 16, got 0"},
        {R"({ "file": "../secret.wav" })",
         "clips.bad.file: expected a relative path inside the content folder"},
        {R"({ "file": "missing.wav" })", "clips.bad.file: no such file"},
        {R"({ "duration": 40, "repeat": 2 })", "clips.bad: longer than 60 s"},
        {R"(7)", "clips.bad: expected an object, got 7"},
    };
    for (const Case& c : cases) {
        // The case text is spliced in as the value of "bad", so it must be one complete JSON
        // value; that is how a bare 7 can stand in place of an object.
        SoundsFile file(std::string(R"({ "clips": { "good": { "duration": 0.05 }, "bad": )") + c.clip +
                        " } }");
        Audio audio;
        Log::Clear();
        // The result is false if any clip was refused, even though the good ones are loaded and
        // usable.
        EXPECT_FALSE(audio.LoadClips(file.Path())) << c.clip;
        EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1) << c.clip;
        EXPECT_EQ(Log::Count(LogLevel::Error, file.Path() + ": " + c.message), 1)
            << c.clip << ": " << Log::Lines().back().text;
        EXPECT_TRUE(audio.HasClip("good")) << c.clip;
        EXPECT_FALSE(audio.HasClip("bad")) << c.clip;
    }
}

TEST_F(AudioTest, UnknownFieldsWarnButLoad) {
    // Both keys are misspelt on purpose, one at clip level and one nested, to show that the
    // warning gives the full path in either case.
    SoundsFile file(R"({ "clips": { "a": { "duraton": 0.1, "envelope": { "atack": 0 } } } })");
    Audio audio;
    EXPECT_TRUE(audio.LoadClips(file.Path()));
    EXPECT_TRUE(audio.HasClip("a"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "clips.a.duraton: unknown field"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "clips.a.envelope.atack: unknown field"), 1);
}

TEST_F(AudioTest, FileClipsLoadRelativeToTheContentFile) {
    // Write a clip of our own as a WAV file, then load it back as a "file" clip.
    SoundsFile file(R"({ "clips": { "horn": { "file": "sounds/horn.wav", "volume": 0.5 } } })");
    std::filesystem::create_directories(file.Dir() / "sounds");
    auto pcm = SoundSynth::Render(OneLayer({.duration = 0.1f}), Rate);
    {
        // The enclosing block closes the stream, so the WAV file is complete before LoadClips
        // reads it.
        std::ofstream out(file.Dir() / "sounds" / "horn.wav", std::ios::binary);
        // Writes the value in the machine's own byte order, which is what WAV expects on a
        // little-endian machine.
        auto w32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto w16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t bytes = std::uint32_t(pcm.size() * 2);
        out.write("RIFF", 4);
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36. For 4410 samples that is 36 + 8820 = 8856.
        w32(36 + bytes);
        out.write("WAVEfmt ", 8);
        // Format chunk of 16 bytes: PCM, one channel, sample rate, bytes per second (44100 * 2), 2
        // bytes per frame, 16 bits per sample.
        w32(16), w16(1), w16(1), w32(Rate), w32(Rate * 2), w16(2), w16(16);
        out.write("data", 4);
        w32(bytes);
        out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    }
    // Init comes before LoadClips in the first round and after it in the second. Either order must
    // work, and the play is counted even while no device is open.
    for (bool device : {true, false}) {
        Audio audio;
        if (device) {
            ASSERT_TRUE(audio.Init());
        }
        Log::Clear();
        EXPECT_TRUE(audio.LoadClips(file.Path()));
        EXPECT_TRUE(audio.HasClip("horn"));
        EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
        audio.PlayOneShot("horn");
        EXPECT_EQ(audio.PlayCount("horn"), 1);
        // Loaded before the device opened: decoded when it does.
        if (!device) {
            EXPECT_TRUE(audio.Init());
        }
        EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
    }
}

TEST_F(AudioTest, UnknownClipWarnsOncePerName) {
    Audio audio;
    audio.Init();
    SoundsFile file(R"({ "clips": { "coin": { "duration": 0.05 } } })");
    ASSERT_TRUE(audio.LoadClips(file.Path()));
    Log::Clear();
    // Fifteen requests, two warnings: PlayMusic and PlayOneShot share the record of names already
    // reported, so "kaboom" is not reported again as music.
    for (int i = 0; i < 5; ++i) {
        audio.PlayOneShot("kaboom");
        audio.PlayOneShot("fizz");
        audio.PlayMusic("kaboom");
    }
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"kaboom\""), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"fizz\""), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, ""), 2);
    // Requests for unknown clips are not counted as plays and do not set the music clip.
    EXPECT_EQ(audio.PlayCount(), 0);
    EXPECT_EQ(audio.MusicClip(), "");
}

TEST_F(AudioTest, PlayCountsWhetherHeardOrNot) {
    SoundsFile file(R"({ "clips": { "coin": { "duration": 0.3 }, "hit": { "duration": 0.3 } } })");
    for (bool device : {true, false}) {
        Audio audio;
        if (device) {
            ASSERT_TRUE(audio.Init());
        }
        ASSERT_TRUE(audio.LoadClips(file.Path()));
        // More than the channel pool and the per-clip voice cap: still every request counts.
        for (int i = 0; i < 2 * Audio::OneShotChannels; ++i) audio.PlayOneShot("coin");
        audio.SetMuted(true);
        audio.PlayOneShot("hit", 0.5f);
        audio.PlayOneShot("hit", 0.0f);
        EXPECT_EQ(audio.PlayCount(), 2 * Audio::OneShotChannels + 2);
        EXPECT_EQ(audio.PlayCount("coin"), 2 * Audio::OneShotChannels);
        EXPECT_EQ(audio.PlayCount("hit"), 2);
        EXPECT_EQ(audio.PlayCount("nope"), 0);
        EXPECT_EQ(audio.AudibleCount(), 2 * Audio::OneShotChannels) << "the muted and silent ones are not";
        // Each cause of silence is lifted before the next is tried, so the later checks test one
        // setting at a time.
        audio.SetMuted(false);
        audio.SetMasterVolume(0);
        audio.PlayOneShot("hit");
        EXPECT_EQ(audio.AudibleCount(), 2 * Audio::OneShotChannels) << "nor one at master volume 0";
        audio.SetMasterVolume(1);
        audio.SetPlayerVolume(0);
        audio.PlayOneShot("hit");
        EXPECT_EQ(audio.AudibleCount(), 2 * Audio::OneShotChannels) << "nor one the player turned down";
    }
}

TEST_F(AudioTest, TheSharedSourceSoundsOneClipAtATimeBesideTheOneShots) {
    // Clips of 2 s are meant to outlast the test, so voices end by being cut and not by running
    // out. The shots have different names to keep the per-clip voice cap out of the way.
    std::string clips = R"("moan": { "duration": 2 }, "growl": { "duration": 2 })";
    for (int i = 0; i < Audio::OneShotChannels + 4; ++i)
        clips += ", \"shot" + std::to_string(i) + "\": { \"duration\": 2 }";
    SoundsFile file("{ \"clips\": { " + clips + " } }");
    Audio audio;
    // Without this the dummy driver starts no voices and the counts below would stay at 0.
    audio.MixOnDummyDriver(true);
    ASSERT_TRUE(audio.Init());
    ASSERT_TRUE(audio.LoadClips(file.Path()));

    audio.PlaySource("moan");
    audio.PlaySource("moan");
    EXPECT_EQ(audio.Voices("moan"), 1) << "restarted, not stacked";
    // More one-shots than channels: the oldest one-shot gives way, never the source.
    for (int i = 0; i < Audio::OneShotChannels + 4; ++i) audio.PlayOneShot("shot" + std::to_string(i));
    int shots = 0;
    for (int i = 0; i < Audio::OneShotChannels + 4; ++i) shots += audio.Voices("shot" + std::to_string(i));
    // Four more shots than channels were started, so four of them were cut off.
    EXPECT_EQ(shots, Audio::OneShotChannels);
    EXPECT_EQ(audio.Voices("moan"), 1);

    audio.PlaySource("growl");
    EXPECT_EQ(audio.SourceClip(), "growl");
    EXPECT_EQ(audio.Voices("moan"), 0) << "the new clip cuts the old one";
    EXPECT_EQ(audio.Voices("growl"), 1);
    // This is the newest shot; changing the source clip must leave it alone.
    EXPECT_EQ(audio.Voices("shot" + std::to_string(Audio::OneShotChannels + 3)), 1) << "one-shots go on";
    // A restart counts as a play although it adds no voice.
    EXPECT_EQ(audio.PlayCount("moan"), 2);
}

TEST_F(AudioTest, TheDummyDriverSynthesisesNothingAndARealOneOnFirstPlay) {
    SoundsFile file(R"({ "clips": { "moan": { "duration": 2 }, "coin": { "duration": 2 } } })");
    Audio audio;
    ASSERT_TRUE(audio.Init());
    ASSERT_TRUE(audio.LoadClips(file.Path()));
    EXPECT_EQ(audio.SynthesisedCount(), 0) << "loading only reads the descriptions";
    audio.PlayOneShot("moan");
    audio.PlaySource("coin");
    audio.PlayMusic("moan");
    EXPECT_EQ(audio.SynthesisedCount(), 0);
    // The one-shot and the source play are counted; music is not.
    EXPECT_EQ(audio.PlayCount(), 2);
    EXPECT_EQ(audio.Voices("moan"), 0);
    // The same device heard: what is asked for later is made once and sounds.
    audio.MixOnDummyDriver(true);
    audio.PlayOneShot("moan");
    audio.PlayOneShot("moan");
    // Both plays share one rendered buffer. The earlier silent requests are not made up for, so
    // "coin" is still not rendered.
    EXPECT_EQ(audio.SynthesisedCount(), 1);
    EXPECT_EQ(audio.Voices("moan"), 2);
    // Fetching the samples reuses the buffer made for playing, as the unchanged count on the next
    // check shows.
    EXPECT_EQ(audio.ClipSamples("moan").size(), std::size_t(2 * audio.SampleRate()));
    EXPECT_EQ(audio.SynthesisedCount(), 1);
}

TEST_F(AudioTest, MasterVolumeIsClampedAndMuteKeepsIt) {
    Audio audio;
    audio.Init();
    // Values are clamped to 0..1. NaN needs care because comparisons with it are false, so a plain
    // clamp would let it through; here it must become 0.
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}, {0.0f, 0.0f}};
    for (auto [in, out] : cases) {
        audio.SetMasterVolume(in);
        EXPECT_EQ(audio.MasterVolume(), out) << in;
    }
    audio.SetMasterVolume(0.8f);
    // Mute is held apart from the volume, so unmuting brings back 0.8 without anyone having to
    // remember it.
    audio.SetMuted(true);
    EXPECT_TRUE(audio.Muted());
    EXPECT_EQ(audio.MasterVolume(), 0.8f);
    audio.SetMuted(false);
    EXPECT_FALSE(audio.Muted());
    EXPECT_EQ(audio.MasterVolume(), 0.8f);

    // The player's volume sits under the master: the mixer hears the product, and neither moves the
    // other.
    audio.SetMasterVolume(1);
    audio.SetPlayerVolume(0.5f);
    EXPECT_EQ(audio.MasterVolume(), 1);
    EXPECT_EQ(audio.PlayerVolume(), 0.5f);
    if (audio.DeviceOpen()) {
        // Passing -1 reads the mixer's volume without changing it. Master 1 times player 0.5 gives
        // half of the maximum.
        EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 2);
    }
    audio.SetMasterVolume(0);
    EXPECT_EQ(audio.PlayerVolume(), 0.5f);
    audio.SetPlayerVolume(NAN);
    EXPECT_EQ(audio.PlayerVolume(), 0);
}

TEST_F(AudioTest, NoDeviceMeansSilentNotBroken) {
    // A driver that does not exist stands in for a machine without a sound card.
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio is already up in this process";
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the string that getenv returned. After that, old serves
    // just to tell whether the variable was set.
    const std::string saved = old ? old : "";
    // Has to be set before Init, since SDL picks its driver when audio starts.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Audio audio;
    // EXPECT and not ASSERT: leaving the test here would skip the restore below and pass the
    // made-up driver on to later tests in this process.
    EXPECT_FALSE(audio.Init());
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(audio.DeviceOpen());
    // A missing device is reported as a warning, and the calls below must still keep their state
    // and counts.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no audio device"), 1);

    SoundsFile file(R"({ "clips": { "coin": { "duration": 0.05 } } })");
    EXPECT_TRUE(audio.LoadClips(file.Path()));
    audio.PlayOneShot("coin");
    audio.PlayMusic("coin");
    audio.SetMasterVolume(0.3f);
    audio.StopMusic();
    EXPECT_EQ(audio.PlayCount(), 1);
    EXPECT_EQ(audio.MasterVolume(), 0.3f);
}

TEST_F(AudioTest, CurrentFallsBackToASilentInstance) {
    // Removes any registered instance, so Current has to supply its own fallback.
    Audio::SetCurrent(nullptr);
    Audio& silent = Audio::Current();
    silent.PlayOneShot("anything");  // no clips, no device: a warning, nothing else
    // An unknown name is reported once, so a count of 1 needs a name the fallback has not been
    // asked for before.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"anything\""), 1);
    {
        // The block ends the instance's life while it is still registered; its destructor has to
        // withdraw it, or Current would return a dangling reference.
        Audio mine;
        Audio::SetCurrent(&mine);
        EXPECT_EQ(&Audio::Current(), &mine);
    }
    // A destroyed instance is never handed out.
    EXPECT_EQ(&Audio::Current(), &silent);
}
