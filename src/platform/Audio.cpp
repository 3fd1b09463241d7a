#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/ContentFile.h"
#include "platform/Log.h"
#include "platform/SoundSynth.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;  // what ContentFile parses into: members in file order

constexpr int MusicChannel = 0;
constexpr int SourceChannel = 1;
constexpr int FirstOneShotChannel = 2;
constexpr int OneShotGroup = 1;
constexpr int DeviceRate = 44100;
constexpr int DeviceChunkSize = 1024;
constexpr float MaxClipSeconds = 60.0f;
constexpr float Infinity = std::numeric_limits<float>::infinity();

Audio* s_current = nullptr;

int ToMixVolume(float v01) {
    return static_cast<int>(std::lround(std::clamp(v01, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

std::string FloatText(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The offending value as the author wrote it, cut short so one line stays one line.
std::string Got(const json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Reads one content file, turning every refusal into "file: json.path: problem".
class SoundsReader {
public:
    explicit SoundsReader(std::string file) : _file(std::move(file)) {}

    void Error(const std::string& path, std::string_view problem) {
        Log::Error(_file + ": " + path + ": " + std::string(problem));
    }
    void WarnUnknownKeys(const json& obj, const std::string& path,
                         std::initializer_list<std::string_view> known) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
                Log::Warning(_file + ": " + Join(path, it.key()) + ": unknown field, ignored");
            }
        }
    }

    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    // Optional number in [lo, hi] (lo excluded when loOpen); keeps `out` when the key is absent.
    bool Number(const json& obj, std::string_view key, const std::string& path, float& out, float lo,
                float hi, bool loOpen = false) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        return Value(*it, Join(path, key), out, lo, hi, loOpen);
    }

    bool Value(const json& v, const std::string& path, float& out, float lo, float hi, bool loOpen) {
        if (v.is_number()) {
            const double d = v.get<double>();
            const bool aboveLo = loOpen ? d > lo : d >= lo;
            if (std::isfinite(d) && aboveLo && d <= hi) {
                out = static_cast<float>(d);
                return true;
            }
        }
        Error(path, "expected " + Expected(lo, hi, loOpen) + ", got " + Got(v));
        return false;
    }

    bool Integer(const json& obj, std::string_view key, const std::string& path, long long& out, long long lo,
                 long long hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (it->is_number_integer() && it->get<long long>() >= lo && it->get<long long>() <= hi) {
            out = it->get<long long>();
            return true;
        }
        Error(Join(path, key), "expected an integer in " + std::to_string(lo) + ".." + std::to_string(hi) +
                                   ", got " + Got(*it));
        return false;
    }

    bool Object(const json& v, const std::string& path) {
        if (v.is_object()) return true;
        Error(path, "expected an object, got " + Got(v));
        return false;
    }

private:
    static std::string Expected(float lo, float hi, bool loOpen) {
        if (lo == 0.0f && hi == Infinity) return loOpen ? "a positive number" : "a non-negative number";
        if (lo == 0.0f && loOpen) return "a positive number up to " + FloatText(hi);
        return "a number in " + FloatText(lo) + ".." + FloatText(hi);
    }

    std::string _file;
};

bool ParseLayer(SoundsReader& r, const json& j, const std::string& path, int sampleRate, SoundLayer& layer) {
    const float nyquist = static_cast<float>(sampleRate) / 2.0f;
    if (auto it = j.find("wave"); it != j.end()) {
        if (!it->is_string() || !SoundSynth::ParseWaveform(it->get<std::string>(), layer.wave)) {
            r.Error(SoundsReader::Join(path, "wave"),
                    "expected one of sine, square, triangle, saw, noise, got " + Got(*it));
            return false;
        }
    }
    if (auto it = j.find("freq"); it != j.end()) {
        const std::string fpath = SoundsReader::Join(path, "freq");
        if (it->is_array()) {
            if (it->size() != 2) {
                r.Error(fpath, "expected a frequency or [start, end], got " + Got(*it));
                return false;
            }
            if (!r.Value((*it)[0], fpath + "[0]", layer.freqStart, 0.0f, nyquist, true) ||
                !r.Value((*it)[1], fpath + "[1]", layer.freqEnd, 0.0f, nyquist, true)) {
                return false;
            }
        } else {
            if (!r.Value(*it, fpath, layer.freqStart, 0.0f, nyquist, true)) return false;
            layer.freqEnd = layer.freqStart;
        }
    }
    if (auto it = j.find("sweep"); it != j.end()) {
        if (!it->is_string() || !SoundSynth::ParseSweep(it->get<std::string>(), layer.sweep)) {
            r.Error(SoundsReader::Join(path, "sweep"), "expected \"exp\" or \"linear\", got " + Got(*it));
            return false;
        }
    }
    if (!r.Number(j, "duration", path, layer.duration, 0.0f, MaxClipSeconds, true) ||
        !r.Number(j, "delay", path, layer.delay, 0.0f, MaxClipSeconds) ||
        !r.Number(j, "volume", path, layer.volume, 0.0f, 1.0f) ||
        !r.Number(j, "noiseMix", path, layer.noiseMix, 0.0f, 1.0f) ||
        !r.Number(j, "duty", path, layer.duty, 0.01f, 0.99f) ||
        !r.Number(j, "lowpass", path, layer.lowpass, 0.0f, nyquist)) {
        return false;
    }
    if (auto it = j.find("envelope"); it != j.end()) {
        const std::string epath = SoundsReader::Join(path, "envelope");
        if (!r.Object(*it, epath)) return false;
        r.WarnUnknownKeys(*it, epath, {"attack", "decay", "sustain", "release"});
        Envelope& e = layer.envelope;
        if (!r.Number(*it, "attack", epath, e.attack, 0.0f, MaxClipSeconds) ||
            !r.Number(*it, "decay", epath, e.decay, 0.0f, MaxClipSeconds) ||
            !r.Number(*it, "sustain", epath, e.sustain, 0.0f, 1.0f) ||
            !r.Number(*it, "release", epath, e.release, 0.0f, MaxClipSeconds)) {
            return false;
        }
    }
    if (auto it = j.find("vibrato"); it != j.end()) {
        const std::string vpath = SoundsReader::Join(path, "vibrato");
        if (!r.Object(*it, vpath)) return false;
        r.WarnUnknownKeys(*it, vpath, {"rate", "depth"});
        if (!r.Number(*it, "rate", vpath, layer.vibratoRate, 0.0f, 100.0f) ||
            !r.Number(*it, "depth", vpath, layer.vibratoDepth, 0.0f, 12.0f)) {
            return false;
        }
    }
    return true;
}

// Content paths stay inside the content folder.
bool SafeRelativePath(const std::string& text) {
    const std::filesystem::path p(text);
    if (text.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

Audio::~Audio() {
    Shutdown();
    if (s_current == this) s_current = nullptr;
}

Audio& Audio::Current() {
    static Audio silent;
    return s_current ? *s_current : silent;
}

void Audio::SetCurrent(Audio* audio) {
    s_current = audio;
}

bool Audio::Init() {
    if (_deviceOpen) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: no audio device (") + SDL_GetError() + "), sound is off");
            return false;
        }
        _ownsSdlAudio = true;
    }
    if (Mix_OpenAudioDevice(DeviceRate, AUDIO_S16SYS, 2, DeviceChunkSize, nullptr, 0) != 0) {
        Log::Warning(std::string("Audio: no audio device (") + Mix_GetError() + "), sound is off");
        if (_ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsSdlAudio = false;
        return false;
    }
    _deviceOpen = true;
    Mix_AllocateChannels(FirstOneShotChannel + OneShotChannels);
    Mix_ReserveChannels(FirstOneShotChannel);  // music and the source are never picked for a one-shot
    Mix_GroupChannels(FirstOneShotChannel, FirstOneShotChannel + OneShotChannels - 1, OneShotGroup);
    ApplyMasterVolume();
    BuildChunks();
    return true;
}

void Audio::Shutdown() {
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
    if (_ownsSdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsSdlAudio = false;
    }
}

bool Audio::LoadClips(const std::string& soundsJsonPath) {
    SoundsReader r(soundsJsonPath);
    // Reading and syntax errors are ContentFile's one line; each bad clip gets its own line below.
    std::optional<ContentFile> file = ContentFile::Load(soundsJsonPath);
    if (!file) return false;
    const json& root = *file->Root().Json();
    if (!root.is_object()) {
        Log::Error(soundsJsonPath + ": expected an object at the top, got " + Got(root));
        return false;
    }
    r.WarnUnknownKeys(root, "", {"sampleRate", "clips"});
    long long rate = SoundSynth::DefaultSampleRate;
    if (!r.Integer(root, "sampleRate", "", rate, 8000, 96000)) return false;
    auto clipsIt = root.find("clips");
    if (clipsIt == root.end()) {
        Log::Error(soundsJsonPath + ": clips: missing");
        return false;
    }
    if (!r.Object(*clipsIt, "clips")) return false;

    const int sampleRate = static_cast<int>(rate);
    const std::filesystem::path folder = std::filesystem::path(soundsJsonPath).parent_path();
    ClipMap loaded;
    bool allFine = true;
    for (auto it = clipsIt->begin(); it != clipsIt->end(); ++it) {
        const std::string path = "clips." + it.key();
        const json& j = *it;
        if (!r.Object(j, path)) {
            allFine = false;
            continue;
        }
        Clip clip;
        if (auto file = j.find("file"); file != j.end()) {
            r.WarnUnknownKeys(j, path, {"file", "volume"});
            if (!file->is_string() || !SafeRelativePath(file->get<std::string>())) {
                r.Error(path + ".file",
                        "expected a relative path inside the content folder, got " + Got(*file));
                allFine = false;
                continue;
            }
            if (!r.Number(j, "volume", path, clip.volume, 0.0f, 1.0f)) {
                allFine = false;
                continue;
            }
            clip.file = (folder / file->get<std::string>()).string();
            std::error_code ec;
            if (!std::filesystem::is_regular_file(clip.file, ec)) {
                r.Error(path + ".file", "no such file \"" + clip.file + "\"");
                allFine = false;
                continue;
            }
        } else {
            SoundDesc desc;
            bool ok = true;
            if (auto layers = j.find("layers"); layers != j.end()) {
                r.WarnUnknownKeys(j, path, {"layers", "repeat", "gap", "volume", "seed"});
                ok = r.Number(j, "volume", path, desc.volume, 0.0f, 1.0f);
                if (ok && (!layers->is_array() || layers->empty())) {
                    r.Error(path + ".layers", "expected a non-empty list of layers, got " + Got(*layers));
                    ok = false;
                }
                for (std::size_t i = 0; ok && i < layers->size(); ++i) {
                    const std::string lpath = path + ".layers[" + std::to_string(i) + "]";
                    SoundLayer layer;
                    ok = r.Object((*layers)[i], lpath);
                    if (ok) {
                        r.WarnUnknownKeys((*layers)[i], lpath,
                                          {"wave", "freq", "sweep", "duration", "delay", "volume", "envelope",
                                           "noiseMix", "vibrato", "duty", "lowpass"});
                        ok = ParseLayer(r, (*layers)[i], lpath, sampleRate, layer);
                    }
                    if (ok) desc.layers.push_back(layer);
                }
            } else {
                // A single-layer clip may give the layer's fields directly.
                r.WarnUnknownKeys(j, path,
                                  {"wave", "freq", "sweep", "duration", "delay", "volume", "envelope",
                                   "noiseMix", "vibrato", "duty", "lowpass", "repeat", "gap", "seed"});
                SoundLayer layer;
                ok = ParseLayer(r, j, path, sampleRate, layer);
                if (ok) desc.layers.push_back(layer);
            }
            long long repeat = desc.repeat;
            long long seed = desc.seed;
            ok = ok && r.Integer(j, "repeat", path, repeat, 1, 16) &&
                 r.Number(j, "gap", path, desc.gap, 0.0f, 10.0f) &&
                 r.Integer(j, "seed", path, seed, 0, 0xffffffffLL);
            if (!ok) {
                allFine = false;
                continue;
            }
            desc.repeat = static_cast<int>(repeat);
            desc.seed = static_cast<std::uint32_t>(seed);
            if (SoundSynth::SampleCount(desc, sampleRate) >
                static_cast<std::size_t>(MaxClipSeconds * sampleRate)) {
                r.Error(path, "longer than " + FloatText(MaxClipSeconds) + " s");
                allFine = false;
                continue;
            }
            clip.pcm = SoundSynth::Render(desc, sampleRate);
        }
        loaded.emplace(it.key(), std::move(clip));
    }

    // Mixer channels may still point into the old buffers.
    if (_deviceOpen) Mix_HaltChannel(-1);
    FreeChunks(_clips);
    _clips = std::move(loaded);
    _warned.clear();
    _musicClip.clear();
    _sourceClip.clear();
    _sampleRate = sampleRate;
    if (_deviceOpen) BuildChunks();
    return allFine;
}

bool Audio::HasClip(std::string_view clip) const {
    return Find(clip) != nullptr;
}

std::span<const std::int16_t> Audio::ClipSamples(std::string_view clip) const {
    const Clip* c = Find(clip);
    if (!c) return {};
    return c->pcm;
}

int Audio::PlayCount(std::string_view clip) const {
    const Clip* c = Find(clip);
    return c ? c->plays : 0;
}

void Audio::PlayOneShot(std::string_view clip, float volume) {
    Clip* c = Find(clip);
    if (!c) {
        WarnUnknown(clip);
        return;
    }
    ++_playCount;
    ++c->plays;
    if (!_deviceOpen || _muted || !c->chunk || !(volume > 0.0f)) return;

    int voices = 0;
    for (int ch = FirstOneShotChannel; ch < FirstOneShotChannel + OneShotChannels; ++ch) {
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == c->chunk) ++voices;
    }
    if (voices >= MaxVoicesPerClip) return;
    int channel = Mix_GroupAvailable(OneShotGroup);
    if (channel < 0) channel = Mix_GroupOldest(OneShotGroup);  // all busy: the oldest sound gives way
    if (channel < 0) return;
    // Volume first, so the first mixed block already has it.
    Mix_Volume(channel, ToMixVolume(volume));
    Mix_PlayChannel(channel, c->chunk, 0);
}

void Audio::PlayMusic(std::string_view clip, bool loop, float volume) {
    Clip* c = Find(clip);
    if (!c) {
        WarnUnknown(clip);
        return;
    }
    const bool same = _musicClip == clip;
    if (!same) _musicClip.assign(clip);
    if (!_deviceOpen || !c->chunk) return;
    Mix_Volume(MusicChannel, ToMixVolume(volume));
    if (same && Mix_Playing(MusicChannel)) return;
    Mix_PlayChannel(MusicChannel, c->chunk, loop ? -1 : 0);
}

void Audio::PlaySource(std::string_view clip, float volume) {
    Clip* c = Find(clip);
    if (!c) {
        WarnUnknown(clip);
        return;
    }
    ++_playCount;
    ++c->plays;
    _sourceClip.assign(clip);
    if (!_deviceOpen || !c->chunk) return;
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
    for (int ch = SourceChannel; ch < FirstOneShotChannel + OneShotChannels; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == c->chunk) ++voices;
    return voices;
}

void Audio::StopMusic() {
    _musicClip.clear();
    if (_deviceOpen) Mix_HaltChannel(MusicChannel);
}

void Audio::SetMasterVolume(float v01) {
    _masterVolume = std::isnan(v01) ? 0.0f : std::clamp(v01, 0.0f, 1.0f);
    ApplyMasterVolume();
}

void Audio::SetMuted(bool muted) {
    _muted = muted;
    ApplyMasterVolume();
}

void Audio::ApplyMasterVolume() {
    if (_deviceOpen) Mix_MasterVolume(_muted ? 0 : ToMixVolume(_masterVolume));
}

Audio::Clip* Audio::Find(std::string_view clip) {
    auto it = _clips.find(clip);
    return it == _clips.end() ? nullptr : &it->second;
}

const Audio::Clip* Audio::Find(std::string_view clip) const {
    auto it = _clips.find(clip);
    return it == _clips.end() ? nullptr : &it->second;
}

void Audio::WarnUnknown(std::string_view clip) {
    if (_warned.find(clip) != _warned.end()) return;
    _warned.emplace(clip);
    Log::Warning("Audio: unknown clip \"" + std::string(clip) + "\"");
}

bool Audio::BuildChunk(const std::string& name, Clip& clip) {
    if (!clip.file.empty()) {
        clip.chunk = Mix_LoadWAV(clip.file.c_str());
        if (!clip.chunk) {
            Log::Error("Audio: clip \"" + name + "\": cannot decode \"" + clip.file +
                       "\": " + Mix_GetError());
            return false;
        }
        Mix_VolumeChunk(clip.chunk, ToMixVolume(clip.volume));
        return true;
    }
    if (clip.pcm.empty()) return false;

    int freq = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, _sampleRate, format, channels, freq) < 0) {
        Log::Error("Audio: clip \"" + name + "\": cannot convert to the device format: " + SDL_GetError());
        return false;
    }
    const std::size_t bytes = clip.pcm.size() * sizeof(std::int16_t);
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
    clip.deviceData.resize(converted);
    clip.deviceData.shrink_to_fit();
    // The chunk borrows deviceData; FreeChunks releases the chunk before the buffer goes.
    clip.chunk = Mix_QuickLoad_RAW(clip.deviceData.data(), static_cast<Uint32>(clip.deviceData.size()));
    return clip.chunk != nullptr;
}

void Audio::BuildChunks() {
    for (auto& [name, clip] : _clips) {
        if (!clip.chunk) BuildChunk(name, clip);
    }
}

void Audio::FreeChunks(ClipMap& clips) {
    for (auto& entry : clips) {
        Clip& clip = entry.second;
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
        clip.chunk = nullptr;
        clip.deviceData = {};
    }
}

}  // namespace platform
