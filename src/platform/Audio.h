#pragma once
// Sound output on SDL2_mixer. Clips are known by name (content/sounds.json): synthesised, or read
// from a WAV/OGG file, the first time a device that is heard plays them (never under the dummy
// driver), so start-up only reads their descriptions. One-shots share a pool of mixer channels; music has a
// channel of its own, and so has the shared source, whose clip each PlaySource replaces. Master volume, the
// player's volume and mute apply to all.
//
// Music themes (content/music.json, MusicScore.h) are note data: the first PlayMusic of a theme
// renders its loop a slice per Update, within a few milliseconds a frame, and fades it in once done;
// the last two loops stay rendered (mono 16-bit, 2 bytes a sample at the file's rate), so going back
// and forth between two screens renders nothing again. Theme music is heard at the sound switch's
// master volume times the music volume, not the sound (effects) volume, and ducks under DuckMusic.
//
// Without an audio device everything still works, silently: clips load (so names are checked),
// play calls are counted, nothing is heard. Game logic tests rely on that.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/MusicScore.h"
#include "platform/MusicStream.h"
#include "platform/MusicSynth.h"
#include "platform/SoundSynth.h"

struct Mix_Chunk;

namespace platform {

class Audio {
public:
    static constexpr int OneShotChannels = 16;
    // The same clip stacked more often than this only gets louder and muddier (twenty zombies
    // dying on one frame); further starts are dropped while that many are still sounding.
    static constexpr int MaxVoicesPerClip = 4;

    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the device. False (one warning line) when there is none; the object then stays silent.
    bool Init();
    // Stops everything, frees every clip and closes the device. Safe to call twice.
    void Shutdown();
    bool DeviceOpen() const { return _deviceOpen; }
    // Under the dummy driver nothing is heard, so no clip is synthesised or decoded for it and plays
    // are only counted. Tests of the mixer's channels turn this on to use it as a real device.
    void MixOnDummyDriver(bool on) { _mixOnDummy = on; }

    // Replaces the loaded clips with those in the file. Works before or after Init. False when
    // anything was refused: the file's first problem is its one error line, naming the file and
    // JSON path, and every clip with a problem is left out while the others load. A file that
    // cannot be read or parsed, or whose top level is wrong, changes nothing.
    bool LoadClips(const std::string& soundsJsonPath);
    bool HasClip(std::string_view clip) const;
    // The loaded clips' and themes' names, in name order.
    std::vector<std::string> ClipNames() const;
    std::vector<std::string> ThemeNames() const;
    // Mono PCM of a synthesised clip at SampleRate() (empty for file clips and unknown names).
    std::span<const std::int16_t> ClipSamples(std::string_view clip) const;
    int SampleRate() const { return _sampleRate; }

    // volume 0..1 on top of the master volume. Unknown names warn once per name.
    void PlayOneShot(std::string_view clip, float volume = 1.0f);
    // Replaces the music themes with those in the file; like LoadClips, a theme with a problem is
    // left out and the first problem is the file's one error line.
    bool LoadMusic(const std::string& musicJsonPath);
    bool HasTheme(std::string_view theme) const;
    const MusicTheme* Theme(std::string_view theme) const;

    // A theme (always looped), else a clip. Playing the music already playing leaves it running (only
    // the volume changes).
    void PlayMusic(std::string_view clip, bool loop = true, float volume = 1.0f);
    void StopMusic();
    // The theme or clip last given to PlayMusic, until StopMusic; empty when none.
    std::string_view MusicClip() const { return _musicClip; }
    // The theme being rendered, empty when none; Update finishes it.
    std::string_view MusicRendering() const { return _rendering ? std::string_view(_renderingName) : ""; }
    // Bytes of the rendered loops kept.
    std::size_t MusicBytes() const;

    // The music's own level (a settings slider), 0..1, under the master volume.
    void SetMusicVolume(float v01);
    float MusicVolume() const { return _musicVolume; }
    // Music drops to DuckLevel over DuckSeconds while ducked (a result panel is open), and rises back
    // over RiseSeconds after.
    static constexpr float DuckLevel = 0.3f;
    static constexpr float DuckSeconds = 0.4f;
    static constexpr float RiseSeconds = 1.2f;
    void DuckMusic(bool duck);
    bool MusicDucked() const { return _duckTarget < 1.0f; }
    float MusicDuck() const { return _duck; }  // 1 .. DuckLevel, as it glides
    // What theme music is heard at now: mute and master, music volume, duck and the play's volume.
    float MusicLevel() const;

    // Once a frame, with real (unscaled) seconds: renders music within `renderBudgetMs`, and moves
    // the duck on.
    static constexpr double RenderBudgetMs = 3.0;
    void Update(float unscaledDt, double renderBudgetMs = RenderBudgetMs);
    // The longest time one Update has spent rendering music, in milliseconds.
    double LongestMusicSliceMs() const { return _longestSliceMs; }

    // The shared source: makes `clip` its current clip and starts it from the beginning, cutting
    // what it played before. One-shots never take its channel, and it never cuts them.
    void PlaySource(std::string_view clip, float volume = 1.0f);
    // The source's current clip, empty before the first PlaySource.
    std::string_view SourceClip() const { return _sourceClip; }
    bool SourcePlaying() const;
    // Mixer channels sounding the clip now, the source's included (0 without a device).
    int Voices(std::string_view clip) const;

    void SetMasterVolume(float v01);  // clamped to 0..1
    float MasterVolume() const { return _masterVolume; }
    // The player's own level (a settings slider), 0..1, heard as master volume times this: the
    // game's sound switch keeps the master at 0 or 1 and never moves the player's choice.
    void SetPlayerVolume(float v01);
    float PlayerVolume() const { return _playerVolume; }
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }

    // One-shot and source requests of known clips this run, heard or not (muted, no device, voice
    // cap).
    int PlayCount() const { return _playCount; }
    // Those of them made with the sound up (master and player volume above 0, not muted): what a player with
    // a device would have heard, the voice cap aside.
    int AudibleCount() const { return _audibleCount; }
    int PlayCount(std::string_view clip) const;
    // Clips synthesised so far (each once, when first heard or its samples first asked for).
    int SynthesisedCount() const { return _synthesised; }

    // The instance game code plays through. Never null: without SetCurrent it is a silent
    // instance with no clips. SetCurrent(nullptr) goes back to that one.
    static Audio& Current();
    static void SetCurrent(Audio* audio);

private:
    struct Clip {
        std::string name;
        SoundDesc desc;                         // synthesised clips
        mutable std::vector<std::int16_t> pcm;  // their samples, mono at _sampleRate, once needed
        std::vector<std::uint8_t> deviceData;   // pcm converted to the device format
        std::string file;                       // file clips: resolved path
        float volume = 1.0f;                    // file clips: gain from the content file
        Mix_Chunk* chunk = nullptr;             // made on the first play a device can hear
        bool failed = false;  // the chunk could not be made (one error line); not tried again
        int plays = 0;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ClipMap = std::unordered_map<std::string, Clip, NameHash, std::equal_to<>>;

    Clip* Find(std::string_view clip);
    const Clip* Find(std::string_view clip) const;
    void WarnUnknown(std::string_view clip, bool music = false);
    // A play request: the clip, counted, or nullptr after the unknown-clip warning.
    Clip* Request(std::string_view clip);
    bool BuildChunk(const std::string& name, Clip& clip);
    void Synthesise(const Clip& clip) const;
    // Whether the device can sound the clip; makes its chunk the first time.
    bool Audible(const std::string& name, Clip& clip);
    static void FreeChunks(ClipMap& clips);
    void ApplyMasterVolume();
    bool Streaming() const;  // theme music can be heard
    void StartTheme(const std::string& name);
    void ThemeRendered();

    ClipMap _clips;
    std::unordered_set<std::string, NameHash, std::equal_to<>> _warned;
    std::string _musicClip;
    MusicThemes _themes;
    struct RenderedTheme {
        std::string name;
        std::shared_ptr<const MusicLoop> loop;
    };
    std::vector<RenderedTheme> _rendered;  // most recent last
    std::unique_ptr<MusicSynth> _rendering;
    std::string _renderingName;
    MusicStream _stream;
    float _musicVolume = 1.0f;
    float _musicPlayVolume = 1.0f;
    float _duck = 1.0f;
    float _duckTarget = 1.0f;
    double _longestSliceMs = 0.0;
    std::string _sourceClip;
    int _sampleRate = 44100;
    float _masterVolume = 1.0f;
    float _playerVolume = 1.0f;
    bool _muted = false;
    bool _deviceOpen = false;
    bool _silentDriver = false;  // the dummy driver: open, but nothing is synthesised for it
    bool _mixOnDummy = false;
    bool _ownsSdlAudio = false;
    int _playCount = 0;
    int _audibleCount = 0;
    mutable int _synthesised = 0;
};

}  // namespace platform
