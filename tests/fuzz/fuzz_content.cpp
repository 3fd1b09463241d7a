// Fuzz target: the content reader on any bytes, then the readers built on it. The first byte
// picks the reader: 0 every getter over whatever tree came out, 1 the physics layers, 2 the
// animations, 3 the sounds; the rest is the file. Whatever it holds, a reader may refuse it with
// error lines, never crash.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/ContentFile.h"
#include "platform/Log.h"
#include "platform/Physics.h"

namespace {

namespace fs = std::filesystem;
using platform::ContentNode;

enum class Kind { A, B, C };
constexpr platform::EnumName<Kind> Kinds[] = {{"A", Kind::A}, {"B", Kind::B}, {"C", Kind::C}};

void Walk(const ContentNode& n) {
    (void)n.Int(0);
    (void)n.NonNegativeInt(0);
    (void)n.IntRange(-3, 3, 0);
    (void)n.Float(0);
    (void)n.Range(-1, 1, 0);
    (void)n.Bool(false);
    (void)n.String("");
    (void)n.ColorValue(platform::Color::White());
    (void)n.Vec2({0, 0});
    (void)n.Vec3(platform::Vector3(0));
    (void)n.Enum(Kinds, Kind::A);
    (void)n["key"].Exists();
    (void)n[std::size_t{0}].Exists();
    for (const ContentNode& e : n.Elements()) Walk(e);
    for (const auto& [key, member] : n.Members()) Walk(member);
}

std::string File(const std::string& text) {
    const fs::path& dir = ScratchFolder("cd-fuzz-content");
    const fs::path p = dir / "content.json";
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::SetEcho(std::getenv("CD_FUZZ_LOG") != nullptr), true);
    (void)quiet;
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            if (auto file = platform::ContentFile::Parse(std::move(text), "content/fuzz.json"))
                Walk(file->Root());
            break;
        case 1: {
            platform::PhysicsSystem physics;
            physics.LoadLayers(File(text));
            break;
        }
        case 2: {
            platform::AnimatorSystem animators;
            animators.LoadAnimationsText(std::move(text), "content/animations.json");
            break;
        }
        case 3: {
            platform::Audio audio;  // never opened: clips are only synthesised
            audio.LoadClips(File(text));
            break;
        }
    }
    platform::Log::Clear();
    return 0;
}
