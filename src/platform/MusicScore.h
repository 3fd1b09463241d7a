#pragma once
// Music as note data (content/music.json). A voice is an instrument made of synthesiser layers; a
// theme is a loop of tracks, each a voice playing notes on a grid of steps:
//
//   "tempo": 96, "stepsPerBeat": 4, "beatsPerBar": 4,
//   "patterns": { "riff": "e4:2 g4 a4 b4:4 . . | ..." },
//   "tracks": [ { "voice": "lead", "play": "riff riff+5 riff*2" }, { "voice": "hat", "notes": "x . o ." } ]
//
// Note text, tokens between spaces: a pitch (c4, f#3, bb2; c4+e4+g4 for a chord), a hit for a drum
// (x, or o for a soft one), a rest (.), each held for one step or `:N` steps; `|` checks that a bar
// ends there. A track shorter than the theme repeats, so it must divide the theme's length. A note
// that rings past the loop's end is heard at its start: the loop joins without a seam.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SoundSynth.h"

namespace platform {

class ContentNode;

struct MusicLayer {
    SoundLayer sound;
    bool ownPitch = false;   // the layer gave its own freq: a drum, whatever the note says
    bool ownLength = false;  // the layer gave its own duration; else the note's length plus the release
    float ratio = 1.0f;      // pitch-following layers: times the note's frequency (2: an octave up)
};

struct MusicVoice {
    std::vector<MusicLayer> layers;
    bool NeedsPitch() const;
};

struct MusicNote {
    std::uint32_t start = 0;   // samples from the loop's start
    std::uint32_t length = 0;  // samples held
    float freq = 0.0f;         // Hz; 0 for a hit
    float gain = 1.0f;         // the track's volume, halved for a soft hit
    float echo = 0.0f;         // the track's echo send
    std::uint16_t voice = 0;
};

struct MusicTheme {
    int sampleRate = 22050;
    std::uint32_t loopSamples = 0;
    float volume = 0.8f;          // the rendered loop's peak, 0..1
    std::uint32_t echoDelay = 0;  // samples between repeats of an echoed note
    float echoFeedback = 0.0f;    // each repeat's level against the one before
    std::vector<MusicVoice> voices;
    std::vector<MusicNote> notes;  // in order of start

    float Seconds() const { return sampleRate > 0 ? static_cast<float>(loopSamples) / sampleRate : 0.0f; }
    // Mono 16-bit bytes the rendered loop takes.
    std::size_t PcmBytes() const { return std::size_t{loopSamples} * sizeof(std::int16_t); }
};

using MusicThemes = std::map<std::string, std::shared_ptr<const MusicTheme>, std::less<>>;

// A note of the text, on the grid: where it starts and how long it lasts, in steps.
struct ScoreNote {
    std::uint32_t step = 0;
    std::uint32_t steps = 1;
    float freq = 0.0f;  // 0: a hit
    float gain = 1.0f;
};

struct ScoreGrid {
    int stepsPerBar = 16;
    int transpose = 0;  // semitones added to every pitch
};

class MusicScore {
public:
    static constexpr float MaxSeconds = 60.0f;
    static constexpr std::size_t MaxNotes = 20000;

    // The notes of `text` appended to `out` from step `at`; the steps the text lasts, or -1 with
    // the problem in `error` ("token 4 \"h2\": expected ...").
    static long long ParseNotes(std::string_view text, const ScoreGrid& grid, std::uint32_t at,
                                std::vector<ScoreNote>& out, std::string& error);
    // Hz of a written pitch ("a4" = 440) moved by `transpose` semitones; false if it is not one.
    static bool PitchFrequency(std::string_view name, int transpose, float& hz);

    // Reads a music file's themes into `out` (replacing it). A theme with a problem is left out;
    // the file's first problem is its one error line, and the result is false.
    static bool ReadFile(const std::string& path, MusicThemes& out);
    // The same for a file's text (tests).
    static bool ReadText(std::string text, const std::string& nameForErrors, MusicThemes& out);
};

}  // namespace platform
