/*
 * Checks the path of music from score text to mixed samples. MusicScore turns JSON into themes
 * whose notes sit at sample positions, MusicSynth renders a theme to a 16-bit loop, MusicStream
 * resamples and fades loops for a device, and Audio drives them from frame updates. The fixture's
 * themes run at 8000 samples a second, so expected positions are short round numbers that can be
 * worked out by hand. Tests that count log lines depend on the fixture emptying the shared log
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/MusicScore.h"
#include "platform/MusicStream.h"
#include "platform/MusicSynth.h"

using namespace platform;

namespace {

class MusicTest : public ::testing::Test {
protected:
    // Log is static and outlives a test, so lines left by an earlier one would upset the exact
    // counts below. Echo is off because several tests provoke errors on purpose.
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
    }
    // Echo is put back for tests outside this fixture, which share the same log in this process.
    void TearDown() override { Log::SetEcho(true); }

    // The themes of a music file made of `voices` and `themes` (JSON members).
    static MusicThemes Read(const std::string& themes, bool expectOk = true) {
        // The members passed in land inside the "themes" object, after two stock voices: a pitched
        // "tone" and a noise "drum" that takes hits. A theme may add voices of its own.
        MusicThemes out;
        const std::string text = R"({ "sampleRate": 8000, "voices": {
            "tone": { "wave": "sine", "volume": 0.5, "envelope": { "attack": 0.001, "decay": 0.01, "sustain": 1, "release": 0.05 } },
            "drum": { "wave": "noise", "freq": 3000, "duration": 0.05 } },
          "themes": { )" + themes +
                                 " } }";
        // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not
        // compile in a function that returns themes.
        EXPECT_EQ(MusicScore::ReadText(text, "music.json", out), expectOk) << Log::Lines().size();
        return out;
    }
};

// Folds the success flag into the result: -1 stands for a refused pitch, which no real frequency
// can equal. It also supplies the expected frequencies in the note parsing test.
float Hz(std::string_view pitch, int transpose = 0) {
    float hz = -1;
    return MusicScore::PitchFrequency(pitch, transpose, hz) ? hz : -1;
}

}  // namespace

// Pitches are equal tempered around a4 = 440 Hz, a factor of 2^(1/12) per semitone. c4 lies 9
// semitones below: 440 * 2^(-9/12) = 261.63. Twelve semitones of transposition double or halve the
// frequency.
TEST(MusicScore, PitchesAndTheirFrequencies) {
    EXPECT_FLOAT_EQ(Hz("a4"), 440.0f);
    EXPECT_NEAR(Hz("c4"), 261.63f, 0.01f);
    EXPECT_NEAR(Hz("f#3"), 185.00f, 0.01f);
    EXPECT_NEAR(Hz("bb2"), 116.54f, 0.01f);  // b flat, not the note b
    EXPECT_NEAR(Hz("b2"), 123.47f, 0.01f);
    EXPECT_FLOAT_EQ(Hz("a4", 12), 880.0f);
    EXPECT_FLOAT_EQ(Hz("a5", -12), 440.0f);
    // Refused: an unknown letter, a missing octave (also after a flat, as in "cb"), an octave out
    // of range, trailing text, empty text and an accidental without a letter.
    for (const char* bad : {"h4", "a", "a9", "c-1", "cb", "a4x", "", "#4"}) EXPECT_EQ(Hz(bad), -1) << bad;
}

TEST(MusicScore, NoteTextGivesStepsLengthsChordsAndHits) {
    std::vector<ScoreNote> notes;
    std::string error;
    const ScoreGrid grid{8, 0};
    // Parsing starts at step 10: c4 fills 10 and 11, the rest takes 12, the chord 13 to 15, x is
    // 16 and o is 17. That is 8 steps, so the bar line fits. a4 fills 18 to 25, and the result is
    // the length, 26 - 10 = 16, not the end position.
    EXPECT_EQ(MusicScore::ParseNotes("c4:2 . e4+g4:3 x o |  a4:8 |", grid, 10, notes, error), 16);
    ASSERT_EQ(notes.size(), 6u) << error;
    struct Want {
        std::uint32_t step, steps;
        float freq, gain;
    };
    // A chord gives one entry per pitch, with the same start and length. Hits carry frequency 0,
    // and the soft hit o differs from x by its gain of 0.55.
    const Want want[] = {{10, 2, Hz("c4"), 1}, {13, 3, Hz("e4"), 1}, {13, 3, Hz("g4"), 1},
                         {16, 1, 0, 1},        {17, 1, 0, 0.55f},    {18, 8, 440, 1}};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].step, want[i].step) << i;
        EXPECT_EQ(notes[i].steps, want[i].steps) << i;
        EXPECT_FLOAT_EQ(notes[i].freq, want[i].freq) << i;
        EXPECT_FLOAT_EQ(notes[i].gain, want[i].gain) << i;
    }

    struct Bad {
        const char* text;
        const char* error;
    };
    // Tokens are counted from 1 and a bar line counts as one, so the short bar is reported at
    // token 2. The texts are matched as parts of the message, which may say more.
    const Bad bad[] = {{"c4 h4", "token 2 \"h4\": expected a note"},
                       {"c4:0", "token 1 \"c4:0\": expected a length"},
                       {"c4:3 |", "token 2 \"|\": the bar has 3 steps, not 8"},
                       {"c4+ e4", "token 1"},
                       {"b8", "token 1"}};
    for (const Bad& b : bad) {
        notes.clear();
        error.clear();
        EXPECT_EQ(MusicScore::ParseNotes(b.text, {8, 12}, 0, notes, error), -1) << b.text;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.text << ": " << error;
    }
}

TEST_F(MusicTest, ShorterTracksRepeatToTheLongestOnTheTempoGrid) {
    // 120 beats a minute, two steps a beat: a step is 0.25 s, 2000 samples at 8000 Hz.
    MusicThemes themes = Read(R"("t": { "tempo": 120, "stepsPerBeat": 2, "beatsPerBar": 2,
        "patterns": { "p": "a4:2 c5:2 |" },
        "tracks": [ { "voice": "tone", "volume": 0.5, "play": "p p+12" }, { "voice": "drum", "notes": "x o" } ] })");
    // ASSERT, because at() on the next line would throw if the theme had been left out.
    ASSERT_EQ(themes.count("t"), 1u);
    const MusicTheme& t = *themes.at("t");
    // The pattern is 4 steps and is played twice, so the loop has 8 steps of 2000 samples: 16000
    // samples, 2 seconds, and 32000 bytes at 2 bytes a sample.
    EXPECT_EQ(t.loopSamples, 8u * 2000u);
    EXPECT_FLOAT_EQ(t.Seconds(), 2.0f);
    EXPECT_EQ(t.PcmBytes(), 32000u);
    ASSERT_EQ(t.notes.size(), 4u + 8u) << "the two-step drum track plays four times";
    EXPECT_EQ(t.notes[0].start, 0u);
    EXPECT_EQ(t.notes.back().start, 7u * 2000u);
    // Step 4 is sample 4 * 2000 = 8000, where both the transposed a4 and a drum hit start. Either
    // may come first, so the one with a frequency above zero is taken.
    auto third =
        std::find_if(t.notes.begin(), t.notes.end(), [](const MusicNote& n) { return n.start == 8000; });
    ASSERT_NE(third, t.notes.end());
    const MusicNote& moved = third->freq > 0 ? *third : *(third + 1);
    EXPECT_FLOAT_EQ(moved.freq, 880.0f) << "p+12 plays an octave up";
    EXPECT_EQ(moved.length, 4000u);
    // The track's volume and the voice's volume are both 0.5. A gain of 0.5 rather than 0.25 shows
    // that the two are not multiplied together in the note.
    EXPECT_FLOAT_EQ(moved.gain, 0.5f);

    // Swing makes every second step late by its share of a step.
    themes = Read(
        R"("s": { "tempo": 120, "stepsPerBeat": 2, "swing": 0.25, "tracks": [ { "voice": "drum", "notes": "x x" } ] })");
    ASSERT_EQ(themes.at("s")->notes.size(), 2u);
    // Step 1 would start at 2000; a swing of 0.25 adds a quarter of a step, 500 samples.
    EXPECT_EQ(themes.at("s")->notes[1].start, 2500u);
}

TEST_F(MusicTest, ABrokenThemeIsLeftOutWithOneLineAndTheOthersLoad) {
    struct Case {
        const char* theme;
        const char* error;
    };
    // Track positions in the messages count from 0, words and tokens from 1. The a8 case parses as
    // a pitch but is 7040 Hz, above the 4000 Hz that a rate of 8000 can carry. In the first case
    // the longest track sets the theme's 3 steps, and 2 does not divide 3.
    const Case cases[] = {
        {R"({ "tempo": 100, "tracks": [ { "voice": "tone", "notes": "a4:3" }, { "voice": "drum", "notes": "x x" } ] })",
         "themes.bad.tracks[1]: lasts 2 steps, which does not divide the theme's 3"},
        {R"({ "tempo": 100, "tracks": [ { "voice": "flute", "notes": "a4" } ] })",
         "themes.bad.tracks[0].voice: no voice named \"flute\""},
        {R"({ "tempo": 100, "tracks": [ { "voice": "tone", "notes": "x" } ] })",
         "themes.bad.tracks[0]: a hit (x, o) on the voice \"tone\", which needs a pitch"},
        {R"({ "tempo": 100, "patterns": { "p": "a4" }, "tracks": [ { "voice": "tone", "play": "p q*2" } ] })",
         "themes.bad.tracks[0].play: word 2 \"q*2\""},
        {R"({ "tempo": 100, "patterns": { "p": "a4 z" }, "tracks": [ { "voice": "tone", "play": "p" } ] })",
         "themes.bad.patterns.p: token 2 \"z\""},
        {R"({ "tempo": 100, "tracks": [ { "voice": "tone", "notes": "a4:256 a4:256 a4:256" } ] })",
         "themes.bad.tracks: longer than 60 s"},
        {R"({ "tempo": 100, "tracks": [ { "voice": "tone", "notes": "a8" } ] })",
         "themes.bad.tracks[0]: a note too high for the sample rate"},
        {R"({ "tracks": [ { "voice": "tone", "notes": "a4" } ] })", "themes.bad.tempo: missing"},
    };
    for (const Case& c : cases) {
        Log::Clear();
        // The sound theme sits beside the broken one, and Read is told to expect failure: ReadText
        // returns false when a theme is dropped, yet still hands over those that loaded.
        MusicThemes themes = Read(
            std::string(R"("good": { "tempo": 90, "tracks": [ { "voice": "tone", "notes": "a4" } ] },)") +
                "\"bad\": " + c.theme,
            false);
        EXPECT_EQ(themes.count("good"), 1u) << c.error;
        EXPECT_EQ(themes.count("bad"), 0u) << c.error;
        EXPECT_EQ(Log::Count(LogLevel::Error), 1) << c.error;
        EXPECT_TRUE(Log::Contains(std::string("music.json: ") + c.error)) << Log::Lines().front().text;
    }
}

// Layers, vibrato, noise and echo all carry state from sample to sample. If any of it were lost or
// restarted at a slice boundary, the two results would differ.
TEST_F(MusicTest, RenderedInSlicesOrAtOnceTheLoopIsTheSame) {
    MusicThemes themes = Read(R"("t": { "tempo": 150, "volume": 0.6, "echo": { "steps": 3, "feedback": 0.5 },
        "voices": { "two": { "layers": [ { "wave": "square", "lowpass": 900, "noiseMix": 0.2, "vibrato": { "rate": 5, "depth": 0.3 } },
                                          { "wave": "saw", "ratio": 2, "volume": 0.2 } ] } },
        "tracks": [ { "voice": "two", "echo": 0.6, "notes": "a3:6 c4+e4:4 . g3:5" }, { "voice": "drum", "notes": "x o x x" } ] })");
    const MusicTheme& t = *themes.at("t");
    const std::vector<std::int16_t> whole = MusicSynth::Render(t);
    ASSERT_EQ(whole.size(), t.loopSamples);

    // Step renders up to the given number of samples and returns true once the loop is done;
    // TakeSamples is called after that. 97 is prime, so the slices do not line up with round note
    // lengths.
    MusicSynth slices(themes.at("t"));
    int steps = 0;
    while (!slices.Step(97)) ++steps;
    EXPECT_GT(steps, 50) << "small slices take many steps";
    EXPECT_EQ(slices.TakeSamples(), whole);

    int peak = 0;
    for (std::int16_t s : whole) peak = std::max(peak, std::abs(int(s)));
    // The loop is scaled to its peak: 0.6 * 32767 is about 19660, whatever the voices add up to.
    // The tolerance of 0.001 is about 33 sample units.
    EXPECT_NEAR(peak / 32767.0, 0.6, 0.001) << "the loop's peak is the theme's volume";
}

TEST_F(MusicTest, ANoteRingingPastTheEndIsHeardAtTheStart) {
    // One long note on the last step of eight, whose release runs 0.4 s past the loop's end.
    MusicThemes themes = Read(R"("t": { "tempo": 120, "stepsPerBeat": 2,
        "voices": { "long": { "wave": "sine", "envelope": { "attack": 0.01, "decay": 0.01, "sustain": 1, "release": 0.4 } } },
        "tracks": [ { "voice": "long", "notes": ".:7 a4" } ] })");
    // The rest covers steps 0 to 6, so the note starts at 7 * 2000 = 14000 and ends with the loop
    // at 16000. Its release of 0.4 s is 3200 samples, which must land on samples 0 to 3199.
    const std::vector<std::int16_t> loop = MusicSynth::Render(*themes.at("t"));
    ASSERT_EQ(loop.size(), 16000u);
    int head = 0;
    // The first 1600 samples are half of the release, where the tail is still loud.
    for (std::size_t i = 0; i < 1600; ++i) head = std::max(head, std::abs(int(loop[i])));
    EXPECT_GT(head, 3000) << "the tail wraps to the start";
    int quiet = 0;
    // The window from 4000 to 13000 keeps clear of the tail's end at 3200 and the note's start at
    // 14000, so exact silence can be asked for.
    for (std::size_t i = 4000; i < 13000; ++i) quiet = std::max(quiet, std::abs(int(loop[i])));
    EXPECT_EQ(quiet, 0);
    // The join: no bigger step from the last sample to the first than between any two inside.
    int biggest = 0;
    for (std::size_t i = 1; i < loop.size(); ++i)
        biggest = std::max(biggest, std::abs(loop[i] - loop[i - 1]));
    EXPECT_LE(std::abs(loop.front() - loop.back()), biggest);
}

TEST(MusicStream, ResamplesLoopsCrossfadesAndGlides) {
    MusicStream stream;
    stream.SetDevice(16000, 2);  // twice the loop's rate
    auto up = std::make_shared<MusicLoop>(MusicLoop{{0, 1000, 2000, 3000}, 8000});
    auto flat = std::make_shared<MusicLoop>(MusicLoop{{-500, -500}, 8000});
    stream.SetLevel(1);
    stream.Play(up);
    const int fade = static_cast<int>(MusicStream::CrossfadeSeconds * 16000);
    // Samples are interleaved, two per frame. The 8 frames after the fade are one full pass of the
    // 4-sample loop at twice its rate.
    std::vector<std::int16_t> out(2 * (fade + 8), 0);
    stream.Mix(out.data(), fade + 8);
    EXPECT_EQ(out[0], out[1]) << "every channel";
    // Frame 20 falls on the loop's sample 2000 (20 / 2 = 10, and 10 % 4 = 2). Staying below 200
    // means that less than a tenth of it is heard after 1.25 ms.
    EXPECT_LT(std::abs(out[2 * 20]), 200) << "fading in and gliding up from silence";
    // Faded in: half-sample steps between the loop's samples, and the last leads back into the first.
    std::vector<std::int16_t> tail(out.end() - 16, out.end());
    // The last value is the midpoint between 3000 and the loop's first sample, 0. Interpolation
    // that stopped at the end would give something else and click.
    const std::int16_t want[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 1500};
    // Where the pass begins depends on the length of the fade, so the comparison starts at the
    // first zero found.
    const std::size_t first = std::find(tail.begin(), tail.end(), 0) - tail.begin();
    ASSERT_LT(first, tail.size());
    for (std::size_t i = first; i < tail.size(); i += 2)
        EXPECT_NEAR(tail[i], want[(i - first) / 2 % 8], 1) << i;

    // A new loop crossfades; the old one is let go once it has faded out.
    stream.Play(flat);
    std::vector<std::int16_t> cross(2 * (fade + 8), 0);
    stream.Mix(cross.data(), fade + 8);
    EXPECT_NEAR(cross[cross.size() - 2], -500, 1);
    // Mix leaves the faded loop referenced, and Collect drops that reference. After it the count
    // of 1 is the test's own pointer.
    EXPECT_GT(up.use_count(), 1);
    stream.Collect();
    EXPECT_EQ(up.use_count(), 1);
    EXPECT_EQ(stream.Current(), flat.get());

    // A drop of the level glides: no step between frames bigger than the glide allows.
    stream.SetLevel(0);
    std::vector<std::int16_t> glide(2 * 2000, 0);
    stream.Mix(glide.data(), 2000);
    // The loop is a constant -500, so a change between frames can come only from the level. A full
    // drop spread over the glide gives this step, plus 1 for rounding.
    const float maxStep = 500.0f / (MusicStream::GlideSeconds * 16000) + 1;
    // The last frame of the previous mix goes in front, so the join between two Mix calls is
    // checked as well.
    glide.insert(glide.begin(), cross.end() - 2, cross.end());
    for (std::size_t i = 2; i < glide.size(); i += 2)
        EXPECT_LE(std::abs(glide[i] - glide[i - 2]), maxStep) << i;
    EXPECT_EQ(glide.back(), 0);
}

TEST_F(MusicTest, TheDummyDriverRendersNoMusicAndTheLevelFollowsTheSwitchAndTheDuck) {
    const std::string path = (std::filesystem::temp_directory_path() / "cd_music_test.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before LoadMusic reads it.
    std::ofstream(path) << R"({ "voices": { "tone": { "wave": "sine" } },
        "themes": { "a": { "tempo": 120, "tracks": [ { "voice": "tone", "notes": "a4:8" } ] },
                    "b": { "tempo": 120, "tracks": [ { "voice": "tone", "notes": "c4:8" } ] },
                    "c": { "tempo": 120, "tracks": [ { "voice": "tone", "notes": "e4:8" } ] } } })";
    Audio audio;
    ASSERT_TRUE(audio.Init());
    ASSERT_TRUE(audio.LoadMusic(path));
    audio.PlayMusic("a");
    EXPECT_EQ(audio.MusicClip(), "a");
    EXPECT_EQ(audio.MusicRendering(), "");
    audio.Update(0.016f);
    EXPECT_EQ(audio.MusicBytes(), 0u) << "nothing is rendered for the dummy driver";

    // The sound switch silences music; the sound volume leaves it; the music volume scales it.
    audio.SetPlayerVolume(0.2f);
    EXPECT_FLOAT_EQ(audio.MusicLevel(), 1.0f);
    audio.SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.MusicLevel(), 0.5f);
    audio.SetMasterVolume(0);
    EXPECT_FLOAT_EQ(audio.MusicLevel(), 0.0f);
    // Switch and volume go back to 1, so that the level read below is the duck factor alone.
    audio.SetMasterVolume(1);
    audio.SetMusicVolume(1);

    // Ducking glides down, holds, and glides back up more slowly.
    audio.DuckMusic(true);
    // The glide is linear: half its time covers half the way from 1 to DuckLevel. The full
    // DuckSeconds that follows is more than is left, and the value stops at DuckLevel.
    audio.Update(Audio::DuckSeconds / 2);
    EXPECT_NEAR(audio.MusicDuck(), (1 + Audio::DuckLevel) / 2, 1e-4f);
    audio.Update(Audio::DuckSeconds);
    EXPECT_FLOAT_EQ(audio.MusicLevel(), Audio::DuckLevel);
    audio.DuckMusic(false);
    audio.Update(Audio::DuckSeconds);
    // Still below 1 after DuckSeconds, which shows that the rise takes longer than the drop.
    EXPECT_LT(audio.MusicDuck(), 1.0f);
    audio.Update(Audio::RiseSeconds);
    EXPECT_FLOAT_EQ(audio.MusicDuck(), 1.0f);

    // A device that is heard renders over frames and keeps the last two loops.
    audio.MixOnDummyDriver(true);
    for (const char* theme : {"b", "c", "a"}) {
        audio.PlayMusic(theme);
        EXPECT_EQ(audio.MusicRendering(), theme);
        // The limit of 100 frames keeps a render that never finishes from hanging the test; the
        // check after the loop then fails instead.
        for (int frame = 0; frame < 100 && !audio.MusicRendering().empty(); ++frame) audio.Update(0.016f);
        EXPECT_EQ(audio.MusicRendering(), "");
    }
    // The three themes have the same tempo and length, so two kept loops are twice the bytes of
    // one. Playing "a" last pushed out "b" and left "c", which the next call uses.
    EXPECT_EQ(audio.MusicBytes(), 2 * audio.Theme("a")->PcmBytes());
    audio.PlayMusic("c");
    EXPECT_EQ(audio.MusicRendering(), "") << "kept: played again at once";
    audio.Shutdown();
    std::filesystem::remove(path);
}

TEST_F(MusicTest, ShippedThemesLoadAndLastTwentyToFortySeconds) {
    MusicThemes themes;
    // CD_SOURCE_CONTENT is a string set at build time, so this reads the real content file and
    // fails when an edit to it breaks a theme.
    ASSERT_TRUE(MusicScore::ReadFile(std::string(CD_SOURCE_CONTENT) + "/music.json", themes))
        << Log::Lines().front().text;
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
    for (const char* name : {"graveyard", "crypt", "marsh", "citadel", "map"}) {
        ASSERT_EQ(themes.count(name), 1u) << name;
        EXPECT_GE(themes.at(name)->Seconds(), 20.0f) << name;
        EXPECT_LE(themes.at(name)->Seconds(), 40.0f) << name;
    }
}
