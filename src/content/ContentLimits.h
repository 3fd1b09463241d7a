#pragma once
// What content may size, place and count. A number past these is a typo or a damaged file: it is
// refused with one line naming the file and the JSON path, never built (a level of 100,000 zombies
// ends in Box2D running out of memory, a castle off the field is a level nobody can play).
#include <cstddef>

#include "core/Enums.h"
#include "platform/ContentFile.h"
#include "platform/Vector.h"

namespace game {

constexpr float MaxFieldSize = 200;  // world units, each way; the field is centred on the origin
constexpr float MaxPartSize = 50;    // a castle, a projectile, a gate, an art piece, an offset
constexpr float MinPartSize = 0.01f;
constexpr std::size_t MaxPlacedZombies = 256;  // placed in a level's battle section
constexpr std::size_t MaxWaves = 100;
constexpr int MaxZombiesPerWave = 1000;
constexpr float MinSpawnDelta = 0.1f;  // seconds between two spawns of a wave the loop has grown
constexpr std::size_t MaxGates = 32;
constexpr std::size_t MaxPools = 64;
constexpr std::size_t MaxFiles = 64;  // units or chapters battle.json names, each a file to read
constexpr std::size_t MaxNames = 64;  // projectiles, sound clips of one list
constexpr std::size_t MaxScenes = 1000;

// Half the field's size: from battle.json's root, or the loaded battle's (the widest field allowed
// before one is loaded).
platform::Vector2 FieldHalf(const platform::ContentNode& battleRoot);
platform::Vector2 FieldHalf();

// [x, y] inside the field of `half`; [x, y, z] also with z from -MaxFieldSize to MaxFieldSize.
platform::Vector2 RequiredFieldPosition(const platform::ContentNode& node, platform::Vector2 half);
platform::Vector3 RequiredFieldPosition3(const platform::ContentNode& node, platform::Vector2 half);
// A width and height from MinPartSize to MaxPartSize.
platform::Vector2 RequiredSize(const platform::ContentNode& node);
// An offset from a part's centre, each way within MaxPartSize.
platform::Vector2 Offset(const platform::ContentNode& node, platform::Vector2 def);
platform::Vector2 RequiredOffset(const platform::ContentNode& node);

// A pool's kind: an ObjectPoolTypes name or number, or a name of its own (a letter, then letters,
// digits and _, 32 at most) that gives a new unit or projectile kind a pool (core/PoolTypes.h).
ObjectPoolTypes RequiredPoolType(const platform::ContentNode& node);

// False after "expected at most N entries, got M" for a list (or object) longer than `max`.
bool AtMost(const platform::ContentNode& list, std::size_t max);

}  // namespace game
