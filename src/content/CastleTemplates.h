#pragma once
// The two castle templates from content/battle.json: body, health bar with its number, hit and
// collapse effects, and for the player's castle the cannon whose throw animation puts troops on
// the field.
#include <optional>
#include <string>

#include "content/BattleLayers.h"
#include "core/Enums.h"
#include "platform/Color.h"
#include "platform/ContentFile.h"
#include "platform/Scene.h"
#include "platform/Vector.h"

namespace game {

struct CannonSpec {
    platform::Vector2 at{0, 1.5f};
    std::string barrel, base;
    platform::Vector2 barrelSize{0.75f, 1.2f}, baseSize{1.3f, 0.75f};
    platform::Vector2 spawnPoint{0, 1};  // in the cannon's frame
    int maxTroopsOnField = 0;            // the cannon waits at this many troops; 0: never
};

struct CastleSpec {
    std::string name;
    std::string sprite;
    platform::Vector2 size{6, 3.75f};
    platform::Vector2 collider{5.5f, 2.5f};
    platform::Vector2 colliderOffset{0, 0};
    platform::Vector2 barAt{0, 2.3f};
    float barWidth = 3;
    platform::Color barFill = platform::Color::White();
    float dragHalfRange = 0;
    std::optional<CannonSpec> cannon;
};

// Reads one castle of battle.json's "castles"; problems are reported at their paths.
CastleSpec ReadCastleSpec(const platform::ContentNode& node);

platform::GameObject* BuildCastleTemplate(platform::Scene& templates, const CastleSpec& spec,
                                          CharacterTeam team, const BattleLayers& layers);

}  // namespace game
