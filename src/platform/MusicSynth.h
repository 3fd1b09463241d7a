#pragma once
// Renders a theme's loop (MusicScore.h) to mono 16-bit PCM, a slice at a time, so a theme can be
// made between frames without one long frame: Step(work) does about `work` samples of synthesis.
// The mix is scaled to the theme's peak volume; notes ringing past the loop's end wrap to its start.
// While it works it holds a float mix of the loop (4 bytes a sample) besides the result (2).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/MusicScore.h"

namespace platform {

class MusicSynth {
public:
    explicit MusicSynth(std::shared_ptr<const MusicTheme> theme);

    // True once the loop is finished.
    bool Step(std::size_t work);
    bool Done() const { return _phase == Phase::Done; }
    // The finished loop at the theme's sample rate (empty before Done); moves it out.
    std::vector<std::int16_t> TakeSamples();

    // The whole loop at once.
    static std::vector<std::int16_t> Render(const MusicTheme& theme);

private:
    enum class Phase { Clear, Notes, Peak, Convert, Done };
    // Starts the current layer of the current note; false when that layer is silent.
    bool BeginLayer();
    // The finished layer into the mix, with its echoes; the work that took.
    std::size_t EndLayer();
    void NextLayer();
    void AddWrapped(const float* src, std::size_t n, std::size_t at, float gain);

    std::shared_ptr<const MusicTheme> _theme;
    std::vector<float> _mix;
    std::vector<float> _scratch;
    std::vector<std::int16_t> _out;
    Phase _phase = Phase::Clear;
    std::size_t _note = 0;
    std::size_t _layer = 0;
    std::optional<LayerVoice> _voice;  // the layer being rendered into _scratch
    std::size_t _voiceAt = 0;          // where it starts in the loop
    std::size_t _at = 0;
    float _peak = 0.0f;
};

}  // namespace platform
