#pragma once
// Plays looping mono PCM as the mixer's music: read at its own sample rate and resampled to the
// device's, on every device channel. A new loop crossfades with the one before; the level glides to
// each new value instead of jumping, so a volume change or a duck never clicks.
//
// Threads: Mix runs on the audio thread; everything else is the main thread's. They share the
// voices under one mutex, held by the main thread only to swap pointers. A loop is released only on
// the main thread (Collect), never inside the callback.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct MusicLoop {
    std::vector<std::int16_t> samples;  // mono
    int sampleRate = 22050;
};

class MusicStream {
public:
    static constexpr float CrossfadeSeconds = 0.6f;
    static constexpr float GlideSeconds = 0.05f;  // the level's slowest move from 0 to 1

    MusicStream() = default;
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;
    ~MusicStream();

    // The device's rate and channels (16-bit samples); before this, Mix writes silence.
    void SetDevice(int sampleRate, int channels);
    // Hooks Mix into SDL_mixer's music; false without an open mixer.
    bool Attach();
    void Detach();

    // Fades `loop` in from its start, and what played before out. The loop already playing goes on.
    void Play(std::shared_ptr<const MusicLoop> loop);
    void Stop();   // fades out
    void Clear();  // at once
    void SetLevel(float v01);
    // Lets go of loops that have faded out.
    void Collect();
    // The loop fading in or playing, if any.
    const MusicLoop* Current() const;

    // Adds `frames` device frames of music onto `out` (interleaved, saturating).
    void Mix(std::int16_t* out, int frames);

private:
    struct Voice {
        std::shared_ptr<const MusicLoop> loop;
        double pos = 0.0;       // in the loop's samples
        float fade = 0.0f;      // 0..1
        float fadeStep = 0.0f;  // per device frame; negative while fading out
    };
    static void Hook(void* self, std::uint8_t* stream, int bytes);
    float FadeStep() const;

    mutable std::mutex _mutex;
    Voice _voices[2];  // [0] the current loop, [1] the one fading out
    float _level = 0.0f;
    float _target = 0.0f;
    int _deviceRate = 0;
    int _channels = 2;
    bool _attached = false;
};

}  // namespace platform
