/*
 * Mixes two looping voices into the device's 16-bit output, slot 0 current and slot 1 on its way
 * out. Play and Stop set fade steps and SetLevel a target, while Mix, called from the SDL_mixer
 * music hook, moves the fades, the level and the read positions frame by frame. A voice that has
 * faded to zero is skipped but keeps its loop until Collect, Clear or a later Play takes it out.
 */
#include "platform/MusicStream.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace platform {

MusicStream::~MusicStream() {
    // The hook holds a raw pointer to this object, so it has to go before the members do.
    Detach();
}

void MusicStream::SetDevice(int sampleRate, int channels) {
    std::lock_guard lock(_mutex);
    _deviceRate = std::max(sampleRate, 0);
    _channels = std::clamp(channels, 1, 8);
}

bool MusicStream::Attach() {
    if (_attached) return true;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix writes native signed 16-bit samples straight into the stream, so other formats are
    // refused.
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS) return false;
    SetDevice(rate, channels);
    Mix_HookMusic(&MusicStream::Hook, this);
    _attached = true;
    return true;
}

void MusicStream::Detach() {
    if (!_attached) return;
    Mix_HookMusic(nullptr, nullptr);  // returns with the callback no longer running
    _attached = false;
}

void MusicStream::Hook(void* self, std::uint8_t* stream, int bytes) {
    auto* music = static_cast<MusicStream*>(self);
    const int frameBytes = static_cast<int>(sizeof(std::int16_t)) * music->_channels;
    music->Mix(reinterpret_cast<std::int16_t*>(stream), bytes / frameBytes);
}

float MusicStream::FadeStep() const {
    // At 48000 Hz this is 1/28800 a frame. Without a rate the step is 1, a full fade in one frame.
    // Callers hold _mutex.
    return _deviceRate > 0 ? 1.0f / (CrossfadeSeconds * _deviceRate) : 1.0f;
}

void MusicStream::Play(std::shared_ptr<const MusicLoop> loop) {
    // Outlives the lock's block, so freeing the oldest loop never makes the callback wait.
    std::shared_ptr<const MusicLoop> dropped;
    {
        std::lock_guard lock(_mutex);
        Voice& current = _voices[0];
        // Only slot 0 is compared. A null loop goes on to the code below: it empties slot 0 and
        // fades out what played.
        if (current.loop == loop && loop) {
            current.fadeStep = FadeStep();  // coming back while it faded out
            return;
        }
        // A third loop cuts the oldest: by now it is most of the way out.
        dropped = std::move(_voices[1].loop);
        // Position and fade move along, so a voice only 0.4 faded in goes down from 0.4 without a
        // jump.
        _voices[1] = std::move(current);
        _voices[1].fadeStep = -FadeStep();
        current = Voice{std::move(loop), 0.0, 0.0f, FadeStep()};
    }
}

void MusicStream::Stop() {
    std::lock_guard lock(_mutex);
    for (Voice& v : _voices) v.fadeStep = -FadeStep();
}

void MusicStream::Clear() {
    // Declared before the lock, so the loops are freed after it is released.
    Voice dropped[2];
    std::lock_guard lock(_mutex);
    for (int i = 0; i < 2; ++i) std::swap(dropped[i], _voices[i]);
}

void MusicStream::SetLevel(float v01) {
    std::lock_guard lock(_mutex);
    // std::clamp would let NaN through, and _level could then never recover from it.
    _target = std::isnan(v01) ? 0.0f : std::clamp(v01, 0.0f, 1.0f);
}

void MusicStream::Collect() {
    std::shared_ptr<const MusicLoop> done[2];
    std::lock_guard lock(_mutex);
    for (int i = 0; i < 2; ++i) {
        Voice& v = _voices[i];
        // A loop just started also has fade 0; its positive step keeps it from being collected.
        if (v.loop && v.fadeStep < 0 && v.fade <= 0.0f) done[i] = std::move(v.loop);
    }
    // `done` is destroyed after the lock is released: declared before it.
}

const MusicLoop* MusicStream::Current() const {
    std::lock_guard lock(_mutex);
    const Voice& v = _voices[0];
    return v.loop && (v.fadeStep > 0 || v.fade > 0) ? v.loop.get() : nullptr;
}

void MusicStream::Mix(std::int16_t* out, int frames) {
    std::lock_guard lock(_mutex);
    if (_deviceRate <= 0) return;
    const float glide = 1.0f / (GlideSeconds * _deviceRate);
    for (int f = 0; f < frames; ++f) {
        _level += std::clamp(_target - _level, -glide, glide);
        float sum = 0.0f;
        for (Voice& v : _voices) {
            if (!v.loop || v.loop->samples.empty() || (v.fade <= 0.0f && v.fadeStep <= 0.0f)) continue;
            const std::vector<std::int16_t>& s = v.loop->samples;
            const std::size_t n = s.size();
            const auto i = static_cast<std::size_t>(v.pos);
            const float frac = static_cast<float>(v.pos - static_cast<double>(i));
            const float a = s[i];
            const float b = s[i + 1 < n ? i + 1 : 0];  // the loop's last sample leads into its first
            v.fade = std::clamp(v.fade + v.fadeStep, 0.0f, 1.0f);
            sum += (a + (b - a) * frac) * v.fade;
            // A 22050 Hz loop on a 44100 Hz device moves half a sample a frame. Wrapping subtracts
            // n to keep the fraction, and repeats because one step can exceed a very short loop;
            // this keeps index i in range.
            v.pos += static_cast<double>(v.loop->sampleRate) / _deviceRate;
            while (v.pos >= static_cast<double>(n)) v.pos -= static_cast<double>(n);
        }
        const float value = sum * _level;
        for (int c = 0; c < _channels; ++c) {
            std::int16_t& o = out[f * _channels + c];
            o = static_cast<std::int16_t>(std::clamp(static_cast<float>(o) + value, -32768.0f, 32767.0f));
        }
    }
}

}  // namespace platform
