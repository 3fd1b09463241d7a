// What the music themes cost: per theme of content/music.json, its length, the bytes its loop keeps
// (mono 16-bit), the time to render it whole, and how the game's slices spread it over frames (the
// frames it takes at Audio's budget and the longest slice). --wav DIR also writes each loop, twice
// over so the join can be heard, as DIR/NAME.wav.
//
//   music_bench [--content DIR] [--wav DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/MusicScore.h"
#include "platform/MusicSynth.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& loop, int rate) {
    std::vector<std::int16_t> twice(loop);
    twice.insert(twice.end(), loop.begin(), loop.end());
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(twice.size() * 2);
    o.write("RIFF", 4);
    u32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, static_cast<std::uint32_t>(rate));
    u32(o, static_cast<std::uint32_t>(rate * 2));
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, bytes);
    o.write(reinterpret_cast<const char*>(twice.data()), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = CD_SOURCE_CONTENT;
    std::string wavDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--content")) content = argv[i + 1];
        if (!std::strcmp(argv[i], "--wav")) wavDir = argv[i + 1];
    }
    MusicThemes themes;
    if (!MusicScore::ReadFile(content + "/music.json", themes)) return 1;
    std::printf("%-10s %7s %6s %9s %10s %7s %11s\n", "theme", "seconds", "notes", "bytes", "render ms",
                "frames", "longest ms");
    for (const auto& [name, theme] : themes) {
        const auto t0 = Clock::now();
        std::vector<std::int16_t> whole = MusicSynth::Render(*theme);
        const double total = Ms(Clock::now() - t0);

        // The way Audio::Update spends a frame's budget.
        MusicSynth synth(theme);
        int frames = 0;
        double longest = 0;
        for (bool done = false; !done; ++frames) {
            const auto start = Clock::now();
            while (!(done = synth.Step(1024)) && Ms(Clock::now() - start) < Audio::RenderBudgetMs) {
            }
            longest = std::max(longest, Ms(Clock::now() - start));
        }
        std::printf("%-10s %7.1f %6zu %9zu %10.1f %7d %11.2f\n", name.c_str(), theme->Seconds(),
                    theme->notes.size(), theme->PcmBytes(), total, frames, longest);
        if (!wavDir.empty()) WriteWav(wavDir + "/" + name + ".wav", whole, theme->sampleRate);
    }
    return 0;
}
