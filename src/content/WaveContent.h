#pragma once
// The battle's rhythm from content: the look of the spawn line, the gates and the player-area line
// from battle.json, and each level's wave table and gate placements from its own file.
//
//   battle.json  "spawnLine": {"center": [0, 5.2], "halfLength": 3.2, "sprite": "spawn_line", "size":
//   [8, 1.2]},
//                "playerAreaLine": {"center": [0, -5], "size": [14.5, 0.4], "sprite": "area_line", "artSize":
//                [14.5, 0.7]}, "gates": {"size": [2.4, 0.5], "animator": "gate", "art": {"MultiplyGate":
//                "gate_multiply",
//                          "SubtractGate": "gate_subtract"}, "artSize": [2.6, 1.4], "label": {...},
//                          "spawnBounds": {"offset": [0, 1.5], "size": [5, 1.8]}}
//   level file   "waves": [{"numberOfZombies": 6, "zombieLevel": 0, "spawnDelta": 1.5,
//                           "difficultyMultiplier": 1, "delayBeforeStart": 3, "unit": "zombie_brute"}],
//                (a row without "unit" spawns the unified zombie in the chapter's Melee skin; with one,
//                that enemy kind: its own template, or the unified one, in the chapter's dress for it;
//                "mix": {"unit": "zombie_hurler", "every": 4} makes every 4th zombie of the row that kind)
//                "gates": [{"gateType": "MultiplyGate", "gateLevel": 2, "at": [-1.3, -1.5]}]
#include <optional>
#include <string>
#include <vector>

#include "core/Campaign.h"
#include "core/Enums.h"
#include "platform/ContentFile.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Vector.h"
#include "presentation/SkinData.h"
#include "waves/Wave.h"

namespace game {

struct GatePlacement {
    GateType gateType = GateType::MultiplyGate;
    int gateLevel = 0;
    platform::Vector2 at{0, 0};
};

// An enemy kind a wave row names ("unit"): the template its zombies are copied from (the unit's
// own, or the unified zombie's) and the chapter's dress for it (none: the template's own look).
struct EnemyKindContent {
    std::string unit;
    platform::Ref<platform::GameObject> templ;
    SkinRef dress;
};

struct LevelWaveContent {
    std::vector<Wave> waves;
    std::vector<EnemyKindContent> enemyKinds;  // by Wave::enemyKind
    std::vector<GatePlacement> gates;
    int chapter = 0;  // the level's chapter: its wave zombies wear that chapter's skins
};

// Reads battle.json's three sections; problems are reported on the file, and the sections are kept
// for the levels only while the file is still without problems. Call before any level file is read.
// Positions must lie inside the field, whose half size is `fieldHalf`.
void ReadSharedWaveContent(const platform::ContentFile& battle, platform::Vector2 fieldHalf);

// A level's "waves" (at least one row) and optional "gates", in the level's chapter. Zombie levels are
// checked against the levels of the kind each row spawns. nullopt after the file's one error line, or without
// the shared content.
std::optional<LevelWaveContent> ReadLevelWaveContent(const platform::ContentNode& levelRoot, int chapter = 0);

// Every zombie the waves spawn, their health added up: what the levels' difficulty is measured by.
float ZombieHealth(const LevelWaveContent& content);

// What a loop level plays: the last level's waves and kinds on the drawn level's field (its gates,
// and its chapter, which dresses the wave zombies).
LevelWaveContent LoopWaves(const LevelWaveContent& last, const LevelWaveContent& drawn);

// A level drawn by the loop and shown `pastLast` levels past the campaign's last, made as hard as
// the rule says from the last level's zombie health and enemy castle: its waves' zombies a level
// higher every `zombieLevelEvery` (as far as their kind goes), then as many of them as makes the
// health asked for (one a wave at least, at most a wave's limit), spawned as much closer together as
// keeps each wave as long as it was (never closer than MinSpawnDelta).
void RaiseForLoop(LevelWaveContent& content, int& enemyCastleHealth, const LoopRule& rule, int pastLast,
                  float lastHealth, int lastCastle);

// The spawn line, the wave manager with its table, the enemy pool with the level's own copy of the
// zombie template, the gates and the player-area line; the game manager is pointed at the wave
// manager. False after one error line (no shared content, no GameManager, missing physics layers).
bool BuildWaves(platform::Scene& level, const LevelWaveContent& content);

}  // namespace game
