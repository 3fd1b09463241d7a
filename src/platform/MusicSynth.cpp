/*
 * Renders a theme as a resumable state machine: zero the mix, synthesise the notes layer by layer,
 * find the peak, convert to 16 bits. Step picks up from the stored phase and position and works
 * until its allowance is spent, so it is called until it returns true, after which TakeSamples
 * hands over the result. A layer is built in _scratch over as many steps as it takes and reaches
 * the mix, with its echoes, only when complete.
 */
#include "platform/MusicSynth.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// A sample of the passes over the whole loop (clearing, finding the peak, converting) costs about a
// quarter of a synthesised one.
constexpr std::size_t PassSpeed = 4;
constexpr float QuietEcho = 0.01f;  // echoes below this are not worth their time

std::size_t ToSamples(float seconds, int rate) {
    return seconds > 0 ? static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * rate)) : 0;
}

}  // namespace

MusicSynth::MusicSynth(std::shared_ptr<const MusicTheme> theme) : _theme(std::move(theme)) {
    // An empty loop must not get further: AddWrapped would take a remainder by zero.
    if (!_theme || _theme->loopSamples == 0) {
        _phase = Phase::Done;
        return;
    }
    // Only room here: the mix is zeroed a stretch a step, so no frame clears megabytes.
    _mix.reserve(_theme->loopSamples);
}

void MusicSynth::AddWrapped(const float* src, std::size_t n, std::size_t at, float gain) {
    const std::size_t loop = _mix.size();
    // With a loop of 1000, 250 samples at 2900 start at 900: 100 go to the end and 150 to the
    // start. A longer source goes round again.
    at %= loop;
    while (n > 0) {
        const std::size_t run = std::min(n, loop - at);
        float* dst = _mix.data() + at;
        for (std::size_t i = 0; i < run; ++i) dst[i] += src[i] * gain;
        src += run;
        n -= run;
        at = 0;
    }
}

bool MusicSynth::BeginLayer() {
    const MusicTheme& theme = *_theme;
    const MusicNote& note = theme.notes[_note];
    const MusicLayer& layer = theme.voices[note.voice].layers[_layer];
    const int rate = theme.sampleRate;
    SoundLayer sound = layer.sound;
    if (!layer.ownPitch) sound.freqStart = sound.freqEnd = note.freq * layer.ratio;
    // The release comes after the note's own length: 11025 samples at 22050 Hz with a 0.2 s
    // release last 0.7 s.
    if (!layer.ownLength) sound.duration = static_cast<float>(note.length) / rate + sound.envelope.release;
    // A sound is cut at one loop's length. The mix has its full size here because Clear runs
    // before Notes.
    const std::size_t n = std::min(ToSamples(sound.duration, rate), _mix.size());
    if (n == 0) return false;
    _scratch.assign(n, 0.0f);
    // Every note its own noise, so a hi-hat does not repeat the same hiss.
    const auto seed = static_cast<std::uint32_t>(_note * 2654435761u + _layer * 40503u + 1u);
    _voice.emplace(sound, seed, rate, note.gain, n);
    // May lie past the loop's end; AddWrapped brings it back.
    _voiceAt = note.start + ToSamples(sound.delay, rate);
    return true;
}

std::size_t MusicSynth::EndLayer() {
    const MusicTheme& theme = *_theme;
    const std::size_t n = _scratch.size();
    AddWrapped(_scratch.data(), n, _voiceAt, 1.0f);
    std::size_t work = n;
    float echo = theme.notes[_note].echo;
    // The feedback applies before the first echo too: echo 0.5 with feedback 0.5 gives 0.25, 0.125
    // and so on to about 0.016, five echoes, and stops at 0.008. Ending relies on a feedback below
    // 1.
    for (std::size_t k = 1; theme.echoDelay > 0 && echo > 0; ++k) {
        echo *= theme.echoFeedback;
        if (echo < QuietEcho) break;
        AddWrapped(_scratch.data(), n, _voiceAt + k * theme.echoDelay, echo);
        work += n;
    }
    // With no voice left, the next round in Step begins another layer.
    _voice.reset();
    return work / 4;  // adding is far cheaper than synthesis
}

void MusicSynth::NextLayer() {
    if (++_layer >= _theme->voices[_theme->notes[_note].voice].layers.size()) {
        _layer = 0;
        ++_note;
    }
}

bool MusicSynth::Step(std::size_t work) {
    const std::size_t loop = _theme ? _theme->loopSamples : 0;
    std::size_t done = 0;
    while (_phase != Phase::Done && done < work) {
        // How far a pass over the loop may go with the work left.
        const std::size_t passEnd = std::min(loop, _at + std::max<std::size_t>(work - done, 1) * PassSpeed);
        switch (_phase) {
            case Phase::Clear:
                // Zeroes just the new stretch, and stays within the reserved room, so nothing is
                // moved.
                _mix.resize(passEnd, 0.0f);
                break;
            case Phase::Notes:
                if (_voice) {
                    done += _voice->Add(_scratch.data() + _voice->Position(), work - done);
                    if (_voice->Done()) {
                        done += EndLayer();
                        NextLayer();
                    }
                } else if (_note < _theme->notes.size()) {
                    if (!BeginLayer()) NextLayer();
                    // Silent layers cost a unit too, so a long run of them cannot overrun the
                    // step.
                    ++done;
                } else {
                    // The last layer is in the mix, so its buffer can go. Reserving the output
                    // keeps push_back from reallocating during Convert.
                    _scratch = {};
                    _out.reserve(loop);
                    _phase = Phase::Peak;
                }
                // Notes tracks its progress by note and voice, not _at; the bookkeeping below
                // would move it to the wrong phase.
                continue;
            case Phase::Peak:
                for (std::size_t i = _at; i < passEnd; ++i) _peak = std::max(_peak, std::abs(_mix[i]));
                break;
            case Phase::Convert: {
                // A silent mix gets scale 0 instead of a division by zero. With peak 2.0 and
                // volume 0.8 the scale is 0.4, and the loudest sample becomes 0.8, or 26214.
                const float scale = _peak > 0 ? _theme->volume / _peak : 0.0f;
                for (std::size_t i = _at; i < passEnd; ++i)
                    _out.push_back(static_cast<std::int16_t>(
                        std::lround(std::clamp(_mix[i] * scale, -1.0f, 1.0f) * 32767.0f)));
                break;
            }
            case Phase::Done:
                break;
        }
        // A pass over 4000 samples counts as 1001 units. The extra one makes even a stretch under
        // four samples count.
        done += (passEnd - _at) / PassSpeed + 1;
        _at = passEnd;
        if (_at < loop) continue;
        _at = 0;
        if (_phase == Phase::Clear) {
            _phase = Phase::Notes;
        } else if (_phase == Phase::Peak) {
            _phase = Phase::Convert;
        } else {
            _phase = Phase::Done;
            _mix = {};
        }
    }
    return _phase == Phase::Done;
}

std::vector<std::int16_t> MusicSynth::TakeSamples() {
    // Moving leaves _out empty, so a second call returns nothing although Done() stays true.
    return _phase == Phase::Done ? std::move(_out) : std::vector<std::int16_t>{};
}

std::vector<std::int16_t> MusicSynth::Render(const MusicTheme& theme) {
    // The theme outlives this call: borrow it.
    MusicSynth synth(std::shared_ptr<const MusicTheme>(&theme, [](const MusicTheme*) {}));
    while (!synth.Step(1u << 20)) {
    }
    return synth.TakeSamples();
}

}  // namespace platform
