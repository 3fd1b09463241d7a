#pragma once
// Chapter skin tables from content/skins/*.json: one skin per unit kind, each naming its sprite parts,
// its combat settings and the unit definition (content/units/NAME.json) it goes with.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Data.h"
#include "platform/ContentFile.h"
#include "presentation/LevelSkinData.h"
#include "presentation/SkinData.h"

namespace game {

// Unit definitions by file name ("zombie_walker").
using UnitDataTable = std::map<std::string, std::shared_ptr<const ItemData>, std::less<>>;

// The eight sprite parts, as unit templates and skins name them.
void ReadSkinParts(const platform::ContentNode& node, SkinData& into);
// A skin; a "data" name not in `units` is reported at its path. Without "data" it is the unit
// `dataName` (required when that is empty).
SkinRef ReadSkin(const platform::ContentNode& node, const UnitDataTable& units,
                 std::string_view dataName = {});
// The chapter's skin for a unit kind, as SkinManager looks it up; `hasSlot` is false for kinds no
// chapter dresses (Archer, RocketLauncher, Healer).
SkinRef SkinForKind(const LevelSkinData& chapter, CharacterType kind, bool& hasSlot);

// What the chapter dresses the unit kind `unit` (a unit file name) in: its entry of "units", else
// the first slot whose skin is that unit's. nullptr when the chapter dresses it in nothing.
SkinRef DressFor(const LevelSkinData& chapter, std::string_view unit, const ItemData* data);

// nullptr after the file's one error line.
LevelSkinRef ReadChapterSkins(const platform::ContentFile& file, const UnitDataTable& units);

}  // namespace game
