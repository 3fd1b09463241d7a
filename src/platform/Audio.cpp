/*
 * Plays sound effects and music through SDL_mixer. Clips are described by LoadClips but
 * synthesised or decoded only when first needed, then kept as mixer chunks. Music is either such a
 * clip on its own channel or a theme, which Update renders in short slices and hands to a stream
 * when complete. Init has to open the device before anything is heard; without one, requests are
 * still counted and the chosen music remembered. Whatever replaces or drops clips halts the
 * channels first, because playing channels point into the clips' buffers.
 */
#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/ContentFile.h"
#include "platform/Log.h"
#include "platform/SoundContent.h"
#include "platform/SoundSynth.h"

namespace platform {
namespace {

// Used when a clip serves as music. Themes go through _stream instead.
constexpr int MusicChannel = 0;
// A single channel, so a new source sound replaces the one before it.
constexpr int SourceChannel = 1;
// Also the number of reserved channels in Init, so the fixed channels have to stay below it.
constexpr int FirstOneShotChannel = 2;
constexpr int OneShotGroup = 1;
constexpr int DeviceRate = 44100;
// In sample frames: 1024 at 44100 Hz is about 23 ms.
constexpr int DeviceChunkSize = 1024;
// About 1.5 ms at 44100 Hz.
constexpr int SilentChunkSize = 64;
constexpr float MaxClipSeconds = 60.0f;

// Borrowed, not owned. The destructor clears it when the current object goes away.
Audio* s_current = nullptr;

// Clamps first, then scales to the mixer's 0 to 128, so 0.5 gives 64 and 1.7 gives 128.
int ToMixVolume(float v01) {
    return static_cast<int>(std::lround(std::clamp(v01, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Content paths stay inside the content folder.
bool SafeRelativePath(const std::string& text) {
    // Judges the text alone and does not touch the disk. The root name test also catches a Windows
    // path like "C:x", which has a drive but is not absolute.
    const std::filesystem::path p(text);
    if (text.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p) {
        // Compares whole components: "a/../b" is refused while "a..b" passes.
        if (part == "..") return false;
    }
    return true;
}

// What a clip of the file is made from: a description synthesised when first needed, or a sound
// file decoded then.
struct ClipSource {
    SoundDesc desc;
    // When set, the clip comes from this file and desc stays unused.
    std::string file;
    // For file clips only. A synthesised clip carries its volume inside desc.
    float volume = 1.0f;
};

// One clip of the file; false after its problem was reported.
bool ReadClip(const ContentNode& j, const std::filesystem::path& folder, int sampleRate, ClipSource& out) {
    if (!j.RequireObject()) return false;
    // The presence of "file" decides the kind of clip; synthesis fields beside it only draw a
    // warning.
    if (ContentNode file = j["file"]; file.Exists()) {
        j.WarnUnknownMembers({"file", "volume"});
        if (!file.IsString() || !SafeRelativePath(file.String(""))) {
            file.ErrorExpected("a relative path inside the content folder");
            return false;
        }
        if (!ReadNumber(j["volume"], out.volume, 0.0f, 1.0f)) return false;
        // Relative to the folder of the JSON file, not to the working directory.
        out.file = (folder / file.String("")).string();
        std::error_code ec;
        // Existence is checked at load, although decoding waits until the first play. The
        // error_code overload keeps a failed lookup from throwing.
        if (!std::filesystem::is_regular_file(out.file, ec)) {
            file.Error("no such file " + Quoted(out.file));
            return false;
        }
        return true;
    }
    SoundDesc desc;
    if (ContentNode layers = j["layers"]; layers.Exists()) {
        j.WarnUnknownMembers({"layers", "repeat", "gap", "volume", "seed"});
        if (!ReadNumber(j["volume"], desc.volume, 0.0f, 1.0f)) return false;
        if (!layers.IsArray() || layers.Size() == 0) {
            layers.ErrorExpected("a non-empty list of layers");
            return false;
        }
        for (const ContentNode& l : layers.Elements()) {
            SoundLayer layer;
            if (!l.RequireObject()) return false;
            l.WarnUnknownMembers({"wave", "freq", "sweep", "duration", "delay", "volume", "envelope",
                                  "noiseMix", "vibrato", "duty", "lowpass"});
            if (!ReadSoundLayer(l, sampleRate, layer)) return false;
            desc.layers.push_back(layer);
        }
    } else {
        // A single-layer clip may give the layer's fields directly.
        j.WarnUnknownMembers({"wave", "freq", "sweep", "duration", "delay", "volume", "envelope", "noiseMix",
                              "vibrato", "duty", "lowpass", "repeat", "gap", "seed"});
        // Layer and clip fields sit side by side here, so "volume" is the layer's and desc.volume
        // keeps its default.
        SoundLayer layer;
        if (!ReadSoundLayer(j, sampleRate, layer)) return false;
        desc.layers.push_back(layer);
    }
    // Held in long long because the seed may go up to 4294967295, beyond a signed 32-bit int.
    // After the range checks the narrowing below loses nothing.
    long long repeat = desc.repeat;
    long long seed = desc.seed;
    if (!ReadInteger(j["repeat"], repeat, 1, 16) || !ReadNumber(j["gap"], desc.gap, 0.0f, 10.0f) ||
        !ReadInteger(j["seed"], seed, 0, 0xffffffffLL))
        return false;
    desc.repeat = static_cast<int>(repeat);
    desc.seed = static_cast<std::uint32_t>(seed);
    // Measured from the description before anything is rendered. At 44100 Hz the limit is 2646000
    // samples.
    if (SoundSynth::SampleCount(desc, sampleRate) > static_cast<std::size_t>(MaxClipSeconds * sampleRate)) {
        j.Error("longer than " + NumberText(MaxClipSeconds) + " s");
        return false;
    }
    out.desc = std::move(desc);
    return true;
}

}  // namespace

Audio::~Audio() {
    Shutdown();
    // Another object may have become current in the meantime, and its registration must stay.
    if (s_current == this) s_current = nullptr;
}

// Gives callers an object in every case, so they need no null check. The fallback has no device
// unless someone calls Init on it.
Audio& Audio::Current() {
    static Audio silent;
    return s_current ? *s_current : silent;
}

void Audio::SetCurrent(Audio* audio) {
    s_current = audio;
}

// Returns true at once when the device is already open. A failure is logged as a warning and
// leaves the object usable without sound.
bool Audio::Init() {
    if (_deviceOpen) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: no audio device (") + SDL_GetError() + "), sound is off");
            return false;
        }
        // Remembers who started SDL audio, so Shutdown does not pull it away from other code that
        // had it running.
        _ownsSdlAudio = true;
    }
    // The dummy driver (headless runs, tests) hears nothing: its clips are never synthesised. SDL
    // sleeps two buffers' length when a device closes, so its buffers are short: a quick exit.
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool silent = driver && std::strcmp(driver, "dummy") == 0;
    if (Mix_OpenAudioDevice(DeviceRate, AUDIO_S16SYS, 2, silent ? SilentChunkSize : DeviceChunkSize, nullptr,
                            0) != 0) {
        Log::Warning(std::string("Audio: no audio device (") + Mix_GetError() + "), sound is off");
        // Undoes the start made above, so a failed Init leaves nothing behind and may be tried
        // again.
        if (_ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsSdlAudio = false;
        return false;
    }
    _deviceOpen = true;
    _silentDriver = silent;
    Mix_AllocateChannels(FirstOneShotChannel + OneShotChannels);
    Mix_ReserveChannels(FirstOneShotChannel);  // music and the source are never picked for a one-shot
    // The last channel is inclusive, hence the minus one.
    Mix_GroupChannels(FirstOneShotChannel, FirstOneShotChannel + OneShotChannels - 1, OneShotGroup);
    // Volumes set before the device was open have not reached the mixer yet.
    ApplyMasterVolume();
    return true;
}

// Goes from users to resources: the stream and channels stop, then the chunks are freed, then the
// device closes, then SDL audio ends. Clips are forgotten but themes stay, so after another Init
// only LoadClips has to be repeated. A second call finds the flags down and skips the device
// steps.
void Audio::Shutdown() {
    _stream.Detach();
    _stream.Clear();
    _rendering.reset();
    _rendered.clear();
    // Channel -1 means all of them.
    if (_deviceOpen) Mix_HaltChannel(-1);
    FreeChunks(_clips);
    _clips.clear();
    _warned.clear();
    _musicClip.clear();
    _sourceClip.clear();
    if (_deviceOpen) {
        Mix_CloseAudio();
        _deviceOpen = false;
    }
    _silentDriver = false;
    if (_ownsSdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsSdlAudio = false;
    }
}

// Builds the new set aside. A file that is unreadable or wrongly structured returns false with the
// old clips still in use; a bad single clip also gives false in the end, but the remaining ones
// replace the old set.
bool Audio::LoadClips(const std::string& soundsJsonPath) {
    std::optional<ContentFile> file = ContentFile::Load(soundsJsonPath);
    if (!file) return false;
    const ContentNode root = file->Root();
    if (!root.RequireObject()) return false;
    root.WarnUnknownMembers({"sampleRate", "clips"});
    long long rate = SoundSynth::DefaultSampleRate;
    if (!ReadInteger(root["sampleRate"], rate, 8000, 96000)) return false;
    const ContentNode clips = root["clips"];
    if (!clips.RequireObject()) return false;

    const int sampleRate = static_cast<int>(rate);
    const std::filesystem::path folder = std::filesystem::path(soundsJsonPath).parent_path();
    ClipMap loaded;
    // A bad clip is left out; the file's first problem is its one error line.
    for (const auto& [name, j] : clips.Members()) {
        ClipSource source;
        if (!ReadClip(j, folder, sampleRate, source)) continue;
        Clip clip;
        clip.desc = std::move(source.desc);
        clip.file = std::move(source.file);
        clip.volume = source.volume;
        clip.name = name;
        loaded.emplace(name, std::move(clip));
    }
    const bool allFine = file->Ok();

    // Mixer channels may still point into the old buffers.
    if (_deviceOpen) Mix_HaltChannel(-1);
    FreeChunks(_clips);
    _clips = std::move(loaded);
    _warned.clear();
    // A clip playing as music was halted just now, so its name is dropped. A theme plays from the
    // stream and is not affected.
    if (!HasTheme(_musicClip)) _musicClip.clear();
    _sourceClip.clear();
    // Synthesis happens later and needs the rate that belongs to these descriptions.
    _sampleRate = sampleRate;
    return allFine;
}

// Themes that could be read are used even when others had errors; false then only says that
// something was wrong. The old themes stay only if the read failed and brought none.
bool Audio::LoadMusic(const std::string& musicJsonPath) {
    MusicThemes themes;
    const bool ok = MusicScore::ReadFile(musicJsonPath, themes);
    if (!ok && themes.empty()) return false;
    // Rendered loops may be of the old notes.
    const bool playing = HasTheme(_musicClip);
    _themes = std::move(themes);
    _rendering.reset();
    _rendered.clear();
    if (playing) {
        _stream.Stop();
        // The same question now goes to the new table. A theme that still exists is rendered again
        // from its new notes, otherwise the music ends.
        if (HasTheme(_musicClip)) {
            if (Streaming()) StartTheme(_musicClip);
        } else {
            _musicClip.clear();
        }
    }
    return ok;
}

bool Audio::HasTheme(std::string_view theme) const {
    return Theme(theme) != nullptr;
}

// The pointer is good only until LoadMusic replaces the table, so it should not be kept.
const MusicTheme* Audio::Theme(std::string_view theme) const {
    auto it = _themes.find(theme);
    return it == _themes.end() ? nullptr : it->second.get();
}

std::size_t Audio::MusicBytes() const {
    std::size_t bytes = 0;
    // Counts the cached loops only, at two bytes a sample, so a million samples are 2000000 bytes.
    // A render in progress is not included.
    for (const RenderedTheme& r : _rendered) bytes += r.loop->samples.size() * sizeof(std::int16_t);
    return bytes;
}

// The dummy driver counts as no output unless _mixOnDummy asks for mixing all the same.
bool Audio::Streaming() const {
    return _deviceOpen && (!_silentDriver || _mixOnDummy);
}

// Plays a cached loop at once or starts rendering one, which Update then carries on. The name must
// be in _themes, because the lookup result is used unchecked; both callers ask HasTheme first.
void Audio::StartTheme(const std::string& name) {
    for (auto it = _rendered.begin(); it != _rendered.end(); ++it) {
        if (it->name != name) continue;
        // With A and B cached, starting A gives the order B, A. The front is what ThemeRendered
        // drops, so the longest unused loop goes first.
        std::rotate(it, it + 1, _rendered.end());  // the most recent goes last
        _rendering.reset();
        if (_stream.Attach()) _stream.Play(_rendered.back().loop);
        return;
    }
    // Already being rendered: keep the progress instead of starting over.
    if (_rendering && _renderingName == name) return;
    _rendering = std::make_unique<MusicSynth>(_themes.find(name)->second);
    _renderingName = name;
}

// Moves the finished samples into a shared loop, caches it and plays it if it is wanted. Call it
// only when _rendering is done, since the samples are taken from it before it is released.
void Audio::ThemeRendered() {
    const MusicTheme* theme = Theme(_renderingName);
    auto loop = std::make_shared<MusicLoop>();
    loop->samples = _rendering->TakeSamples();
    loop->sampleRate = theme ? theme->sampleRate : 22050;
    _rendering.reset();
    // Keeps one entry per name, so StartTheme cannot find an outdated loop.
    std::erase_if(_rendered, [&](const RenderedTheme& r) { return r.name == _renderingName; });
    _rendered.push_back({_renderingName, loop});
    // With A and B cached, adding C leaves B and C.
    constexpr std::size_t Kept = 2;
    if (_rendered.size() > Kept) _rendered.erase(_rendered.begin());  // the stream keeps its own hold
    // The loop is started only if its theme is still the chosen music.
    if (_musicClip == _renderingName && _stream.Attach()) _stream.Play(loop);
}

// Call once per frame with real time, not game time. It moves the ducking, spends up to the budget
// on rendering and passes the resulting level to the stream.
void Audio::Update(float unscaledDt, double renderBudgetMs) {
    // A negative or non-finite step counts as zero, so _duck can neither run backwards nor turn
    // into NaN.
    const float dt = std::isfinite(unscaledDt) ? std::max(unscaledDt, 0.0f) : 0.0f;
    // Speed that covers the whole way down in DuckSeconds. With a DuckLevel of 0.5 and DuckSeconds
    // of 0.25, a frame of 0.1 s would move it by 0.2.
    const float down = (1.0f - DuckLevel) / DuckSeconds * dt;
    const float up = (1.0f - DuckLevel) / RiseSeconds * dt;
    // The target bounds the step in both directions, so a long frame lands on it and does not
    // overshoot.
    _duck = _duck > _duckTarget ? std::max(_duck - down, _duckTarget) : std::min(_duck + up, _duckTarget);
    if (_rendering) {
        const auto start = std::chrono::steady_clock::now();
        const auto budget = std::chrono::duration<double, std::milli>(renderBudgetMs);
        constexpr std::size_t Slice = 1024;
        // Step runs before the clock is read, so even a budget of zero makes progress. The budget
        // can be exceeded by the last slice.
        while (!_rendering->Step(Slice) && std::chrono::steady_clock::now() - start < budget) {
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        _longestSliceMs = std::max(_longestSliceMs, spent.count());
        if (_rendering->Done()) ThemeRendered();
    }
    _stream.SetLevel(MusicLevel());
    _stream.Collect();
}

void Audio::SetMusicVolume(float v01) {
    // Clamp would let NaN through, so it is turned into silence first.
    _musicVolume = std::isnan(v01) ? 0.0f : std::clamp(v01, 0.0f, 1.0f);
    _stream.SetLevel(MusicLevel());
}

void Audio::DuckMusic(bool duck) {
    // Sets only the goal; Update glides towards it, which avoids a jump in loudness.
    _duckTarget = duck ? DuckLevel : 1.0f;
}

float Audio::MusicLevel() const {
    // Plain product: master 0.8, music 0.5 and no ducking give 0.4. _playerVolume takes no part;
    // it acts on the mixer's master volume.
    return (_muted ? 0.0f : _masterVolume) * _musicVolume * _duck * _musicPlayVolume;
}

std::vector<std::string> Audio::ClipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : _clips) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Audio::ThemeNames() const {
    std::vector<std::string> names;
    for (const auto& [name, theme] : _themes) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool Audio::HasClip(std::string_view clip) const {
    return Find(clip) != nullptr;
}

// Works without a device, since it synthesises on demand. The span looks into the clip's own
// buffer and ends with the next LoadClips or Shutdown. A clip from a file gives an empty span, as
// its samples never reach pcm.
std::span<const std::int16_t> Audio::ClipSamples(std::string_view clip) const {
    const Clip* c = Find(clip);
    if (!c) return {};
    Synthesise(*c);
    return c->pcm;
}

void Audio::Synthesise(const Clip& clip) const {
    // Renders once per clip: a filled pcm, a file clip or an empty description is skipped.
    // ClipSamples and BuildChunk share the result.
    if (clip.file.empty() && clip.pcm.empty() && !clip.desc.layers.empty()) {
        clip.pcm = SoundSynth::Render(clip.desc, _sampleRate);
        ++_synthesised;
    }
}

bool Audio::Audible(const std::string& name, Clip& clip) {
    if (!_deviceOpen || (_silentDriver && !_mixOnDummy)) return false;
    // Builds the chunk on first use. A failure is remembered, so a broken clip is logged once and
    // not on each play.
    if (!clip.chunk && !clip.failed) clip.failed = !BuildChunk(name, clip);
    return clip.chunk != nullptr;
}

int Audio::PlayCount(std::string_view clip) const {
    const Clip* c = Find(clip);
    return c ? c->plays : 0;
}

// Common entry for effects. It counts a request before anyone knows whether it will be heard, so
// the counts are the same with and without a device.
Audio::Clip* Audio::Request(std::string_view clip) {
    Clip* c = Find(clip);
    if (!c) {
        WarnUnknown(clip);
        return nullptr;
    }
    ++_playCount;
    ++c->plays;
    return c;
}

void Audio::PlayOneShot(std::string_view clip, float volume) {
    Clip* c = Request(clip);
    if (!c) return;
    // Counts by volume settings alone, so it also rises when there is no device or when the voice
    // limit below drops the sound.
    if (!_muted && _masterVolume > 0 && _playerVolume > 0 && volume > 0.0f) ++_audibleCount;
    // Written as a negated comparison so that a NaN volume is refused too.
    if (_muted || !(volume > 0.0f) || !Audible(c->name, *c)) return;

    int voices = 0;
    for (int ch = FirstOneShotChannel; ch < FirstOneShotChannel + OneShotChannels; ++ch) {
        // Each clip has its own chunk, so equal pointers mean the same clip.
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == c->chunk) ++voices;
    }
    if (voices >= MaxVoicesPerClip) return;
    // Gives -1 when no channel of the group is free.
    int channel = Mix_GroupAvailable(OneShotGroup);
    if (channel < 0) channel = Mix_GroupOldest(OneShotGroup);  // all busy: the oldest sound gives way
    if (channel < 0) return;
    // Volume first, so the first mixed block already has it.
    Mix_Volume(channel, ToMixVolume(volume));
    Mix_PlayChannel(channel, c->chunk, 0);
}

void Audio::PlayMusic(std::string_view clip, bool loop, float volume) {
    // A theme wins over a clip of the same name.
    if (HasTheme(clip)) {
        const bool same = _musicClip == clip;
        if (!same) {
            if (_deviceOpen) Mix_HaltChannel(MusicChannel);  // a clip's music
            _musicClip.assign(clip);
        }
        _musicPlayVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
        // A theme already chosen is started again only if nothing is being rendered and the stream
        // has no loop, for instance when it was requested before Init. On a change of theme the
        // old loop is not stopped here; it is replaced once the new one is ready.
        if (Streaming() && (!same || (!_rendering && !_stream.Current()))) StartTheme(_musicClip);
        _stream.SetLevel(MusicLevel());
        return;
    }
    // Uses Find rather than Request, so music does not enter the play counts.
    Clip* c = Find(clip);
    if (!c) {
        WarnUnknown(clip, true);
        return;
    }
    const bool same = _musicClip == clip;
    if (!same) {
        if (HasTheme(_musicClip)) {
            _stream.Stop();
            // Otherwise Update would go on rendering a theme that is no longer wanted.
            _rendering.reset();
        }
        _musicClip.assign(clip);
    }
    if (!Audible(c->name, *c)) return;
    Mix_Volume(MusicChannel, ToMixVolume(volume));
    // Asking again for music that is still running changes its volume but does not restart it.
    if (same && Mix_Playing(MusicChannel)) return;
    // In the mixer -1 repeats for ever and 0 plays once.
    Mix_PlayChannel(MusicChannel, c->chunk, loop ? -1 : 0);
}

void Audio::PlaySource(std::string_view clip, float volume) {
    Clip* c = Request(clip);
    if (!c) return;
    if (!_muted && _masterVolume > 0 && _playerVolume > 0 && volume > 0.0f) ++_audibleCount;
    _sourceClip.assign(clip);
    if (!Audible(c->name, *c)) return;
    // Halts before the mute test, so a muted request still ends the previous source sound.
    Mix_HaltChannel(SourceChannel);
    if (_muted || !(volume > 0.0f)) return;
    Mix_Volume(SourceChannel, ToMixVolume(volume));
    Mix_PlayChannel(SourceChannel, c->chunk, 0);
}

bool Audio::SourcePlaying() const {
    return _deviceOpen && Mix_Playing(SourceChannel) != 0;
}

int Audio::Voices(std::string_view clip) const {
    const Clip* c = Find(clip);
    if (!_deviceOpen || !c || !c->chunk) return 0;
    int voices = 0;
    // Starts at the source channel, so a clip playing as music is not counted.
    for (int ch = SourceChannel; ch < FirstOneShotChannel + OneShotChannels; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == c->chunk) ++voices;
    return voices;
}

// Clearing the name and the render keeps a half-finished theme from starting later. Finished loops
// stay cached, so playing one again needs no new render.
void Audio::StopMusic() {
    _musicClip.clear();
    _rendering.reset();
    _stream.Stop();
    if (_deviceOpen) Mix_HaltChannel(MusicChannel);
}

void Audio::SetMasterVolume(float v01) {
    _masterVolume = std::isnan(v01) ? 0.0f : std::clamp(v01, 0.0f, 1.0f);
    ApplyMasterVolume();
}

void Audio::SetPlayerVolume(float v01) {
    _playerVolume = std::isnan(v01) ? 0.0f : std::clamp(v01, 0.0f, 1.0f);
    ApplyMasterVolume();
}

void Audio::SetMuted(bool muted) {
    // The volumes are left as they are, so unmuting restores them.
    _muted = muted;
    ApplyMasterVolume();
}

// Music from the stream and sounds from the mixer have separate levels, so both are refreshed.
// With master and player volume at 0.5 each, the mixer gets 32 of 128.
void Audio::ApplyMasterVolume() {
    _stream.SetLevel(MusicLevel());
    if (_deviceOpen) Mix_MasterVolume(_muted ? 0 : ToMixVolume(_masterVolume * _playerVolume));
}

Audio::Clip* Audio::Find(std::string_view clip) {
    auto it = _clips.find(clip);
    return it == _clips.end() ? nullptr : &it->second;
}

const Audio::Clip* Audio::Find(std::string_view clip) const {
    auto it = _clips.find(clip);
    return it == _clips.end() ? nullptr : &it->second;
}

void Audio::WarnUnknown(std::string_view clip, bool music) {
    // One warning per name, shared by effects and music, until LoadClips or Shutdown clears the
    // list.
    if (_warned.find(clip) != _warned.end()) return;
    _warned.emplace(clip);
    Log::Warning(std::string(music ? "Audio: no music theme or clip \"" : "Audio: unknown clip \"") +
                 std::string(clip) + "\"");
}

// Needs an open device, because both branches bring the sound into the device's format. False
// means there is no chunk, and Audible will not try again.
bool Audio::BuildChunk(const std::string& name, Clip& clip) {
    if (!clip.file.empty()) {
        clip.chunk = Mix_LoadWAV(clip.file.c_str());
        if (!clip.chunk) {
            Log::Error("Audio: clip \"" + name + "\": cannot decode \"" + clip.file +
                       "\": " + Mix_GetError());
            return false;
        }
        // The chunk's own volume multiplies with the channel volume set at play time.
        Mix_VolumeChunk(clip.chunk, ToMixVolume(clip.volume));
        return true;
    }
    Synthesise(clip);
    if (clip.pcm.empty()) return false;

    int freq = 0;
    int channels = 0;
    Uint16 format = 0;
    // Asks for the format actually in use instead of assuming the one requested in Init.
    Mix_QuerySpec(&freq, &format, &channels);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, _sampleRate, format, channels, freq) < 0) {
        Log::Error("Audio: clip \"" + name + "\": cannot convert to the device format: " + SDL_GetError());
        return false;
    }
    const std::size_t bytes = clip.pcm.size() * sizeof(std::int16_t);
    // SDL converts in place, so the buffer needs room for the largest stage. A 22050 Hz mono clip
    // on a 44100 Hz stereo device with 16-bit samples grows to four times its size.
    clip.deviceData.assign(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)), 0);
    std::memcpy(clip.deviceData.data(), clip.pcm.data(), bytes);
    std::size_t converted = bytes;
    if (cvt.needed) {
        cvt.buf = clip.deviceData.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error("Audio: clip \"" + name +
                       "\": cannot convert to the device format: " + SDL_GetError());
            clip.deviceData = {};
            return false;
        }
        converted = static_cast<std::size_t>(cvt.len_cvt);
    }
    // Has to be finished before the chunk is made: shrinking may move the data, and the chunk
    // keeps the bare pointer.
    clip.deviceData.resize(converted);
    clip.deviceData.shrink_to_fit();
    // The chunk borrows deviceData; FreeChunks releases the chunk before the buffer goes.
    clip.chunk = Mix_QuickLoad_RAW(clip.deviceData.data(), static_cast<Uint32>(clip.deviceData.size()));
    return clip.chunk != nullptr;
}

// Both callers halt all channels first when the device is open, then clear or replace the map. The
// chunk goes before deviceData, and failed is reset so that a clip could be built afresh.
void Audio::FreeChunks(ClipMap& clips) {
    for (auto& entry : clips) {
        Clip& clip = entry.second;
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
        clip.chunk = nullptr;
        clip.failed = false;
        clip.deviceData = {};
    }
}

}  // namespace platform
