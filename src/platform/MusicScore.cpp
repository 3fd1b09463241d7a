/*
 * Reads music themes from a content file and flattens them into lists of timed notes. The file's
 * sample rate and shared voices are read first, because the themes depend on both. A theme's
 * tracks are parsed into notes counted in grid steps, and checks on voices, pitches and lengths
 * are made on that form. Only then are steps turned into samples, with shorter tracks repeated to
 * fill the loop and the result sorted by start. A failure inside a theme drops that theme, while
 * the others are still read.
 */
#include "platform/MusicScore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/ContentFile.h"
#include "platform/SoundContent.h"

namespace platform {
namespace {

constexpr int MaxStepsPerToken = 256;
// Tested per token in ParseNotes and per repeat in ReadPlayList, which keeps step numbers small
// enough for their 32-bit casts.
constexpr long long MaxTrackSteps = 100000;
constexpr std::size_t MaxLayers = 8;
constexpr std::size_t MaxTracks = 16;
constexpr int MaxRepeats = 64;
constexpr float SoftHit = 0.55f;

// The words are views into `text`, so the caller must keep that text alive while using them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        // After trailing spaces j equals i, and this test stops an empty word from being added.
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// A whole number in [lo, hi] making up all of `text`.
std::optional<int> WholeNumber(std::string_view text, int lo, int hi) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it can't use, so the end check is what refuses
    // \"4x\". It takes a minus sign but no plus sign, and a number too big for int comes back in
    // `ec`.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

bool ReadLayer(const ContentNode& j, int sampleRate, MusicLayer& layer) {
    if (!j.RequireObject()) return false;
    j.WarnUnknownMembers({"wave", "freq", "sweep", "duration", "delay", "volume", "envelope", "noiseMix",
                          "vibrato", "duty", "lowpass", "ratio"});
    if (!ReadSoundLayer(j, sampleRate, layer.sound)) return false;
    // These flags record that the member is present, whatever its value; NeedsPitch and the
    // sample-rate check in ReadTheme depend on ownPitch.
    layer.ownPitch = j.Has("freq");
    layer.ownLength = j.Has("duration");
    return ReadNumber(j["ratio"], layer.ratio, 0.125f, 8.0f);
}

bool ReadVoice(const ContentNode& j, int sampleRate, MusicVoice& voice) {
    if (!j.RequireObject()) return false;
    // Without \"layers\" the voice object is itself read as its single layer.
    if (!j.Has("layers")) {
        MusicLayer layer;
        if (!ReadLayer(j, sampleRate, layer)) return false;
        voice.layers.push_back(layer);
        return true;
    }
    j.WarnUnknownMembers({"layers"});
    const ContentNode layers = j["layers"];
    if (!layers.IsArray() || layers.Size() == 0 || layers.Size() > MaxLayers) {
        layers.ErrorExpected("a list of 1 to " + std::to_string(MaxLayers) + " layers");
        return false;
    }
    for (const ContentNode& l : layers.Elements()) {
        MusicLayer layer;
        if (!ReadLayer(l, sampleRate, layer)) return false;
        voice.layers.push_back(layer);
    }
    return true;
}

using VoiceBank = std::map<std::string, MusicVoice, std::less<>>;

// Adds to `into` and replaces voices of the same name, which is how a theme overrides a shared
// voice. A missing node is fine and adds nothing; after a failure `into` may hold part of the
// voices.
bool ReadVoices(const ContentNode& j, int sampleRate, VoiceBank& into) {
    if (!j.Exists()) return true;
    if (!j.RequireObject()) return false;
    for (const auto& [name, node] : j.Members()) {
        // Members whose name starts with an underscore are skipped unread, here and among the
        // themes.
        if (!name.empty() && name[0] == '_') continue;
        MusicVoice voice;
        if (!ReadVoice(node, sampleRate, voice)) return false;
        into[name] = std::move(voice);
    }
    return true;
}

// Converts step numbers to sample positions. Working from the absolute step keeps rounding errors
// from adding up: at tempo 96, 4 steps per beat and 22050 Hz a step is 3445.3125 samples, so step
// 4 starts at 13781, not 4 * 3445 = 13780. With a swing of 0.25, step 1 counts as 1.25 and starts
// at 4307.
struct Grid {
    double stepSeconds;
    float swing;
    bool swung;
    int sampleRate;
    // Where a step starts: off-beat steps come late by the swing.
    std::uint32_t Sample(long long step) const {
        const double late = swung && (step % 2) != 0 ? swing : 0.0;
        return static_cast<std::uint32_t>(
            std::llround((static_cast<double>(step) + late) * stepSeconds * sampleRate));
    }
};

// A track as parsed, still in steps. `node` is kept so that a length problem, which shows only
// once all tracks are read, can be reported at the right track.
struct Track {
    std::vector<ScoreNote> notes;
    long long steps = 0;
    std::uint16_t voice = 0;
    float volume = 1.0f;
    float echo = 0.0f;
    ContentNode node;
};

// A "play" list: pattern names, each optionally moved (+5, -12) and repeated (*2).
bool ReadPlayList(const ContentNode& play, const ContentNode& patterns, const ScoreGrid& grid, Track& track) {
    // A named copy, since the words below are views into it.
    const std::string text = play.String("");
    if (!play.IsString()) {
        play.ErrorExpected("pattern names, e.g. \"intro verse+5 verse*2\"");
        return false;
    }
    int index = 0;
    for (std::string_view word : Words(text)) {
        ++index;
        std::string_view name = word;
        int repeats = 1;
        int transpose = 0;
        bool ok = true;
        // The repeat is cut off before the move, so the order must be name, move, repeat:
        // \"verse+5*2\" gives \"verse\", 5 and 2, while \"verse*2+5\" fails because \"2+5\" is not
        // a number. A pattern whose name contains *, + or - can't be reached from a play list.
        if (auto star = name.find('*'); star != std::string_view::npos) {
            auto n = WholeNumber(name.substr(star + 1), 1, MaxRepeats);
            ok = ok && n.has_value();
            repeats = n.value_or(1);
            name = name.substr(0, star);
        }
        if (auto sign = name.find_first_of("+-"); ok && sign != std::string_view::npos) {
            // The sign has been cut off already, so the lower bound of 0 refuses a second one, as
            // in \"verse+-5\".
            auto n = WholeNumber(name.substr(sign + 1), 0, 48);
            ok = n.has_value();
            transpose = (name[sign] == '-' ? -1 : 1) * n.value_or(0);
            name = name.substr(0, sign);
        }
        const ContentNode pattern = patterns[name];
        if (!ok || name.empty() || !pattern.Exists()) {
            play.Error("word " + std::to_string(index) + " " + Quoted(word) +
                       ": expected a pattern of the theme, optionally moved (+5, -12) and repeated (*2)");
            return false;
        }
        if (!pattern.IsString()) {
            pattern.ErrorExpected("note text");
            return false;
        }
        ScoreGrid moved = grid;
        // The word's move adds to the track's own: -12 on the track and +5 on the word give -7.
        moved.transpose += transpose;
        for (int r = 0; r < repeats; ++r) {
            std::string error;
            // The text is parsed again for each repeat, starting at the steps played so far. Bar
            // lines are still counted from the pattern's own start, so a pattern checks the same
            // wherever it is played.
            const long long steps = MusicScore::ParseNotes(
                pattern.String(""), moved, static_cast<std::uint32_t>(track.steps), track.notes, error);
            if (steps < 0) {
                pattern.Error(error);
                return false;
            }
            track.steps += steps;
            if (track.steps > MaxTrackSteps) {
                play.Error("longer than " + std::to_string(MaxTrackSteps) + " steps");
                return false;
            }
        }
    }
    return true;
}

// Returns null as soon as something is wrong. Tracks are all parsed before the loop length is
// known, and the sample-based notes are made last, after the limits have been checked.
std::shared_ptr<const MusicTheme> ReadTheme(const ContentNode& j, int sampleRate, const VoiceBank& bank) {
    if (!j.RequireObject()) return nullptr;
    j.WarnUnknownMembers(
        {"tempo", "stepsPerBeat", "beatsPerBar", "swing", "volume", "echo", "voices", "patterns", "tracks"});
    const float tempo = j["tempo"].RequiredRange(30, 300);
    const int stepsPerBeat = j["stepsPerBeat"].IntRange(1, 12, 4);
    const int beatsPerBar = j["beatsPerBar"].IntRange(1, 16, 4);
    auto theme = std::make_shared<MusicTheme>();
    theme->sampleRate = sampleRate;
    float swing = 0.0f;
    if (!ReadNumber(j["swing"], swing, 0.0f, 0.5f) ||
        !ReadNumber(j["volume"], theme->volume, 0.0f, 1.0f, true))
        return nullptr;
    // Written as a negation so that NaN is refused too, before the division by tempo.
    if (!(tempo > 0)) return nullptr;
    // Swing needs an even number of steps per beat. With 3 per beat, step 3 is a beat but has an
    // odd number, so delaying odd steps would shift every second beat.
    const Grid grid{60.0 / (tempo * stepsPerBeat), swing, stepsPerBeat % 2 == 0 && swing > 0, sampleRate};
    if (const ContentNode echo = j["echo"]; echo.Exists()) {
        if (!echo.RequireObject()) return nullptr;
        echo.WarnUnknownMembers({"steps", "feedback"});
        const int steps = echo["steps"].RequiredIntRange(1, 64);
        if (!ReadNumber(echo["feedback"], theme->echoFeedback, 0.0f, 0.9f)) return nullptr;
        // The delay is measured in unswung steps: 3 steps of 3445.3125 samples give 10336.
        theme->echoDelay = static_cast<std::uint32_t>(std::llround(steps * grid.stepSeconds * sampleRate));
    }
    // A copy, so that this theme's own voices don't leak into the others.
    VoiceBank voices = bank;
    if (!ReadVoices(j["voices"], sampleRate, voices)) return nullptr;
    const ContentNode patterns = j["patterns"];
    if (patterns.Exists() && !patterns.RequireObject()) return nullptr;

    const ContentNode tracksNode = j["tracks"];
    if (!tracksNode.IsArray() || tracksNode.Size() == 0 || tracksNode.Size() > MaxTracks) {
        tracksNode.ErrorExpected("a list of 1 to " + std::to_string(MaxTracks) + " tracks");
        return nullptr;
    }
    std::vector<std::string> used;  // voice names in the order the theme's voices are numbered
    std::vector<Track> tracks;
    for (const ContentNode& t : tracksNode.Elements()) {
        if (!t.RequireObject()) return nullptr;
        t.WarnUnknownMembers({"voice", "volume", "echo", "transpose", "notes", "play"});
        Track track;
        track.node = t;
        const ContentNode voiceNode = t["voice"];
        const std::string voiceName = voiceNode.RequiredString();
        auto voice = voices.find(voiceName);
        if (voice == voices.end()) {
            if (voiceNode.IsString()) voiceNode.Error("no voice named " + Quoted(voiceName));
            return nullptr;
        }
        auto at = std::find(used.begin(), used.end(), voiceName);
        // The index is taken before push_back, which may invalidate `at`. For a new name `at` is
        // the end, so the index equals the old size, exactly where the name is about to go.
        track.voice = static_cast<std::uint16_t>(at - used.begin());
        if (at == used.end()) used.push_back(voiceName);
        if (!ReadNumber(t["volume"], track.volume, 0.0f, 1.0f) ||
            !ReadNumber(t["echo"], track.echo, 0.0f, 1.0f))
            return nullptr;
        const ScoreGrid score{stepsPerBeat * beatsPerBar, t["transpose"].IntRange(-48, 48, 0)};
        // Equal means both or neither was given; exactly one is required.
        if (t.Has("notes") == t.Has("play")) {
            t.Error("expected either \"notes\" or \"play\"");
            return nullptr;
        }
        if (const ContentNode notes = t["notes"]; notes.Exists()) {
            if (!notes.IsString()) {
                notes.ErrorExpected("note text");
                return nullptr;
            }
            std::string error;
            track.steps = MusicScore::ParseNotes(notes.String(""), score, 0, track.notes, error);
            if (track.steps < 0) {
                notes.Error(error);
                return nullptr;
            }
        } else if (!ReadPlayList(t["play"], patterns, score, track)) {
            return nullptr;
        }
        // A text that is empty or holds only bar lines lasts 0 steps. Past this point that would
        // divide by zero in the loop length check and never advance the repeat loop.
        if (track.steps == 0) {
            t.Error("plays no steps");
            return nullptr;
        }
        const MusicVoice& v = voice->second;
        for (const ScoreNote& n : track.notes) {
            // A hit has frequency 0, so it can only play on a voice whose layers all bring their
            // own pitch.
            if (n.freq == 0.0f && v.NeedsPitch()) {
                t.Error("a hit (x, o) on the voice " + Quoted(voiceName) + ", which needs a pitch");
                return nullptr;
            }
            for (const MusicLayer& l : v.layers) {
                // A pitch must stay below half the sample rate. At 22050 Hz the limit is 11025: a8
                // (7040 Hz) passes with ratio 1, but reaches 14080 with ratio 2 and is refused.
                if (!l.ownPitch && n.freq * l.ratio >= sampleRate / 2.0f) {
                    t.Error("a note too high for the sample rate on the voice " + Quoted(voiceName));
                    return nullptr;
                }
            }
        }
        tracks.push_back(std::move(track));
    }
    // Same order as `used`, so the voice numbers stored in the tracks are valid indices here.
    // Voices that no track names are left out.
    for (const std::string& name : used) theme->voices.push_back(voices.find(name)->second);

    // The longest track sets the loop. Beside 64 steps, a track of 16 plays four times, but one of
    // 48 is refused because 16 steps would be left over.
    long long loopSteps = 0;
    for (const Track& t : tracks) loopSteps = std::max(loopSteps, t.steps);
    for (const Track& t : tracks) {
        if (loopSteps % t.steps != 0) {
            t.node.Error("lasts " + std::to_string(t.steps) + " steps, which does not divide the theme's " +
                         std::to_string(loopSteps) + ": a shorter track repeats to the end");
            return nullptr;
        }
    }
    if (loopSteps * grid.stepSeconds > MusicScore::MaxSeconds) {
        tracksNode.Error("longer than " + NumberText(MusicScore::MaxSeconds) + " s");
        return nullptr;
    }
    theme->loopSamples = grid.Sample(loopSteps);
    std::size_t count = 0;
    // Counts notes after repetition: 8 notes in a 16-step track make 32 in a 64-step loop.
    // Checking the total first bounds the memory reserved below.
    for (const Track& t : tracks) count += t.notes.size() * static_cast<std::size_t>(loopSteps / t.steps);
    if (count > MusicScore::MaxNotes) {
        tracksNode.Error("more than " + std::to_string(MusicScore::MaxNotes) + " notes");
        return nullptr;
    }
    theme->notes.reserve(count);
    for (const Track& t : tracks) {
        for (long long base = 0; base < loopSteps; base += t.steps) {
            for (const ScoreNote& n : t.notes) {
                MusicNote note;
                note.start = grid.Sample(base + n.step);
                // The length is the distance between two grid positions, so back-to-back notes
                // meet exactly despite rounding. It also follows the swing: at 0.25, a one-step
                // note lasts about 1.25 steps on an even step and 0.75 on an odd one.
                note.length = grid.Sample(base + n.step + n.steps) - note.start;
                note.freq = n.freq;
                note.gain = n.gain * t.volume;
                note.echo = t.echo;
                note.voice = t.voice;
                theme->notes.push_back(note);
            }
        }
    }
    // Notes were added track by track, but the theme promises them in order of start. The stable
    // sort keeps notes that start together in track order.
    std::stable_sort(theme->notes.begin(), theme->notes.end(),
                     [](const MusicNote& a, const MusicNote& b) { return a.start < b.start; });
    return theme;
}

bool ReadRoot(const ContentFile& file, MusicThemes& out) {
    const ContentNode root = file.Root();
    if (!root.RequireObject()) return false;
    root.WarnUnknownMembers({"sampleRate", "voices", "themes"});
    long long rate = 22050;
    if (!ReadInteger(root["sampleRate"], rate, 8000, 48000)) return false;
    const int sampleRate = static_cast<int>(rate);
    VoiceBank bank;
    if (!ReadVoices(root["voices"], sampleRate, bank)) return false;
    const ContentNode themes = root["themes"];
    if (!themes.RequireObject()) return false;
    // Collected separately so that `out` is replaced in one go; the early returns above leave it
    // untouched. From here on, themes that could be read are delivered even if the result is
    // false.
    MusicThemes read;
    for (const auto& [name, node] : themes.Members()) {
        if (!name.empty() && name[0] == '_') continue;
        if (auto theme = ReadTheme(node, sampleRate, bank)) read.emplace(name, std::move(theme));
    }
    out = std::move(read);
    return file.Ok();
}

}  // namespace

// One layer without its own frequency is enough to need a pitch.
bool MusicVoice::NeedsPitch() const {
    return std::any_of(layers.begin(), layers.end(), [](const MusicLayer& l) { return !l.ownPitch; });
}

bool MusicScore::PitchFrequency(std::string_view name, int transpose, float& hz) {
    static constexpr int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (name.size() < 2) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (letter < 'a' || letter > 'g') return false;
    int note = semitones[letter - 'a'];
    std::size_t i = 1;
    // Only the second character can be an accidental, so in \"bb2\" the first b is the note and
    // the second the flat: 11 - 1 = 10, MIDI note 12 * 3 + 10 = 46, about 116.5 Hz. A flat c goes
    // to -1, which correctly lands on the b of the octave below.
    if (name[i] == '#' || name[i] == 'b') note += name[i++] == '#' ? 1 : -1;
    const auto octave = WholeNumber(name.substr(i), 0, 8);
    if (!octave) return false;
    const int midi = 12 * (*octave + 1) + note + transpose;
    // Tested after transposing, so a valid written note can still be refused: c0 is 12, and moved
    // by -24 it would be -12. `hz` is left unchanged on failure.
    if (midi < 0 || midi > 127) return false;
    hz = static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
    return true;
}

long long MusicScore::ParseNotes(std::string_view text, const ScoreGrid& grid, std::uint32_t at,
                                 std::vector<ScoreNote>& out, std::string& error) {
    long long pos = 0;
    int index = 0;
    for (std::string_view word : Words(text)) {
        ++index;
        // Notes of earlier tokens stay in `out` after a failure, so the caller has to discard
        // them.
        auto fail = [&](const std::string& problem) {
            error = "token " + std::to_string(index) + " " + Quoted(word) + ": " + problem;
            return -1LL;
        };
        if (word == "|") {
            // `pos` counts from the start of this text, not from `at`. With 16 steps per bar, a
            // bar line at 14 fails, while one at 0 or 32 passes; a stepsPerBar of 0 turns the
            // check off.
            if (grid.stepsPerBar > 0 && pos % grid.stepsPerBar != 0)
                return fail("the bar has " + std::to_string(pos % grid.stepsPerBar) + " steps, not " +
                            std::to_string(grid.stepsPerBar));
            continue;
        }
        std::string_view head = word;
        int steps = 1;
        if (auto colon = word.find(':'); colon != std::string_view::npos) {
            auto n = WholeNumber(word.substr(colon + 1), 1, MaxStepsPerToken);
            if (!n)
                return fail("expected a length of 1 to " + std::to_string(MaxStepsPerToken) +
                            " steps after ':'");
            steps = *n;
            head = word.substr(0, colon);
        }
        const std::uint32_t step = at + static_cast<std::uint32_t>(pos);
        if (head == "x" || head == "o") {
            out.push_back({step, static_cast<std::uint32_t>(steps), 0.0f, head == "x" ? 1.0f : SoftHit});
        } else if (head != ".") {
            std::size_t from = 0;
            // The `<=` gives an empty last name its turn: in \"c4+\" the second round looks up
            // \"\" and fails, as does the empty head of \":4\". For \"c4+e4\", `from` goes 0, 3, 6
            // and the loop ends after two notes.
            while (from <= head.size()) {
                const std::size_t plus = std::min(head.find('+', from), head.size());
                float hz = 0.0f;
                if (!PitchFrequency(head.substr(from, plus - from), grid.transpose, hz))
                    return fail(
                        "expected a note (c4, f#3, bb2, c4+e4+g4), a hit (x, o), a rest (.) or a bar line "
                        "(|), "
                        "in octaves 0 to 8");
                out.push_back({step, static_cast<std::uint32_t>(steps), hz, 1.0f});
                from = plus + 1;
            }
        }
        // Advances once per token, so the notes of a chord share their start, and a rest moves
        // time on without adding a note.
        pos += steps;
        if (pos > MaxTrackSteps) return fail("longer than " + std::to_string(MaxTrackSteps) + " steps");
    }
    return pos;
}

bool MusicScore::ReadFile(const std::string& path, MusicThemes& out) {
    std::optional<ContentFile> file = ContentFile::Load(path);
    // If loading fails, ReadRoot isn't called and `out` keeps its contents.
    return file && ReadRoot(*file, out);
}

bool MusicScore::ReadText(std::string text, const std::string& nameForErrors, MusicThemes& out) {
    std::optional<ContentFile> file = ContentFile::Parse(std::move(text), nameForErrors);
    return file && ReadRoot(*file, out);
}

}  // namespace platform
