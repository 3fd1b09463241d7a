#pragma once
// Projectile templates from content/battle.json: a straight bullet, a plain arcing arrow and an
// explosive arcing shell, each filed under its pool type.
#include <string>

#include "content/BattleLayers.h"
#include "core/Enums.h"
#include "platform/Color.h"
#include "platform/ContentFile.h"
#include "platform/Scene.h"
#include "platform/Vector.h"

namespace game {

struct ProjectileSpec {
    std::string name;
    bool arcing = false;
    bool explosive = false;
    ObjectPoolTypes objectPoolType = ObjectPoolTypes::Bullet;
    // Whose shot it is: the player's hit zombies and the enemy castle, the zombies' hit troops and
    // the player's castle.
    CharacterTeam team = CharacterTeam::PlayerTeam;
    std::string sprite;
    platform::Vector2 size{0.3f, 0.15f};
    float radius = 0.08f;
    float speed = 10;
    float arcHeight = 1;
    float explosionRadius = 1;
    // What a burst looks like: a shell's sparks, or the dust of a stone landing.
    std::string blastSprite = "fx_spark";
    platform::Color blastColor{1, 0.85f, 0.4f, 1};
    bool trail = false;
    platform::Color trailColor = platform::Color::White();
};

ProjectileSpec ReadProjectileSpec(const platform::ContentNode& node, std::string name);
platform::GameObject* BuildProjectileTemplate(platform::Scene& templates, const ProjectileSpec& spec,
                                              const BattleLayers& layers);

}  // namespace game
