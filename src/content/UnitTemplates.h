#pragma once
// Unit definitions and unit templates from content/units/NAME.json: the ItemData (three levels of
// Params) and, for kinds that have one, the template every unit of that kind is copied from: body,
// agent, sight, health bar, skin parts, animator and, for ranged units, the gun.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/BattleLayers.h"
#include "core/Data.h"
#include "core/Enums.h"
#include "platform/ContentFile.h"
#include "platform/Scene.h"
#include "platform/Vector.h"
#include "presentation/SkinData.h"
#include "units/CharacterHandler.h"
#include "units/TierBadge.h"

namespace game {

struct UnitTemplateSpec {
    std::string name;
    std::string handler = "MeleeHandler";  // a row of UnitBehaviours()
    CharacterTeam team = CharacterTeam::PlayerTeam;
    CombatType combatType = CombatType::Melee;
    WeaponType shootableType = WeaponType::Pistol;
    WeaponType gunType = WeaponType::Pistol;
    ObjectPoolTypes objectPoolType = ObjectPoolTypes::Shooter;
    std::string animator;
    float radius = 0.3f;
    float mass = 1;
    platform::Vector2 muzzle{0.5f, 0.06f};  // from the shoulder, where shots leave
    bool weaponRenderer = false;            // enemy units show their level's WeaponIcon
    bool moveable = true;                   // false: it stands where it is put and cannot be pushed
    SkinData look;                          // the parts it wears until a skin says otherwise
    // "armour" (the share of a shot's hit it shrugs off) and "sounds" ({"death", "attack", "armour"}).
    CharacterHandler::KindTraits traits;
};

struct UnitDefinition {
    std::string fileName;
    std::shared_ptr<ItemData> data;
    std::optional<UnitTemplateSpec> templ;
};

// Levels a unit can reach: 0 and 1 merge, 2 is the top.
inline constexpr int UnitLevels = 3;

// nullopt after the file's one error line.
std::optional<UnitDefinition> ReadUnitDefinition(const platform::ContentFile& file, std::string fileName);

// Builds the inactive template into `templates` and points the data's characterTemplate at it.
// `tiers`: how each level looks (TierBadge.h); null or empty: every level alike.
platform::GameObject* BuildUnitTemplate(platform::Scene& templates, const UnitTemplateSpec& spec,
                                        const std::shared_ptr<ItemData>& data, const BattleLayers& layers,
                                        std::shared_ptr<const std::vector<TierLook>> tiers = nullptr);

}  // namespace game
