#pragma once
// Reading synthesiser settings from content: the fields of one tone or noise layer, and the number
// checks their readers share (sounds.json clips, music.json voices). Each reader returns false after
// reporting its problem at the node's path; an absent optional field keeps the value given.
#include <string>

#include "platform/ContentFile.h"
#include "platform/SoundSynth.h"

namespace platform {

// The layer's fields present in `j` (wave, freq, sweep, duration, delay, volume, envelope, noiseMix,
// vibrato, duty, lowpass); frequencies up to half the sample rate. Unknown members are the caller's.
bool ReadSoundLayer(const ContentNode& j, int sampleRate, SoundLayer& layer);

// An optional number in [lo, hi] (lo excluded when loOpen).
bool ReadNumber(const ContentNode& n, float& out, float lo, float hi, bool loOpen = false);
// An optional whole number in [lo, hi].
bool ReadInteger(const ContentNode& n, long long& out, long long lo, long long hi);
// Shortest text of a number ("60", "0.5") for error lines.
std::string NumberText(float v);

}  // namespace platform
