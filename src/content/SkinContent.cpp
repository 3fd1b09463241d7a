/*
 * Reads skins, the art and combat settings a unit wears, and looks them up for a given unit.
 * ReadChapterSkins fills a LevelSkinData from one chapter file, calling ReadSkin for the fixed
 * slots and for the units dressed by name. SkinForKind and DressFor later pick from that data. The
 * SkinSlots table ties each slot's key to its field and drives both the reading and the lookups,
 * so they stay in step.
 */
#include "content/SkinContent.h"

#include "core/Enums.h"
#include "platform/SpriteCache.h"

namespace game {

using platform::ContentNode;

namespace {

// An absent part is allowed and gives "". A badly formed name is reported but still returned, so
// it is the check on the file that keeps it out of use.
std::string ArtName(const ContentNode& node) {
    std::string name = node.String("");
    if (!name.empty() && !platform::SpriteCache::IsSafeName(name))
        node.ErrorExpected("an art name (letters, digits, _ - . and / between parts)");
    return name;
}

}  // namespace

// Overwrites each part, so one that is missing from the node becomes empty and does not keep its
// earlier value.
void ReadSkinParts(const ContentNode& node, SkinData& into) {
    into.head = ArtName(node["head"]);
    into.hand = ArtName(node["hand"]);
    into.body = ArtName(node["body"]);
    into.behindHand = ArtName(node["behindHand"]);
    into.headArmor = ArtName(node["headArmor"]);
    into.bodyArmor = ArtName(node["bodyArmor"]);
    into.weaponBehind = ArtName(node["weaponBehind"]);
    into.weaponFront = ArtName(node["weaponFront"]);
}

SkinRef ReadSkin(const ContentNode& node, const UnitDataTable& units, std::string_view dataName) {
    if (!node.RequireObject()) return nullptr;
    auto skin = std::make_shared<SkinData>();
    skin->name = node["name"].String("");
    ReadSkinParts(node, *skin);
    skin->combatType = node["combatType"].Enum(CombatType::Melee);
    skin->shootableType = node["shootableType"].Enum(WeaponType::Pistol);
    skin->scale = node["scale"].Range(0.1f, 10.f, 1.f);
    ContentNode data = node["data"];
    // A skin listed under a unit's name uses that unit's data unless it says otherwise: "archer"
    // with no "data" looks up "archer". A slot's skin has no such name and must give one.
    const std::string name = dataName.empty() ? data.RequiredString() : data.String(dataName);
    if (!name.empty()) {
        // An unknown unit is reported and the skin returned with null data.
        auto it = units.find(name);
        if (it == units.end())
            data.Error("no unit definition named \"" + name + "\" (content/units/" + name + ".json)");
        else
            skin->data = it->second;
    }
    return skin;
}

// Null can mean an empty slot or a kind that has none; `hasSlot` tells the two apart.
SkinRef SkinForKind(const LevelSkinData& c, CharacterType kind, bool& hasSlot) {
    const SkinSlot* slot = SlotOf(kind);
    hasSlot = slot != nullptr;
    return slot ? c.*slot->field : nullptr;
}

// An entry under the unit's own name wins, even if it holds null. Failing that, the first slot
// whose skin points to the very same ItemData object is taken; equal contents are not enough.
SkinRef DressFor(const LevelSkinData& chapter, std::string_view unit, const ItemData* data) {
    if (auto it = chapter.units.find(unit); it != chapter.units.end()) return it->second;
    for (const SkinSlot& s : SkinSlots)
        if (const SkinRef& skin = chapter.*s.field; skin && data && skin->data.get() == data) return skin;
    return nullptr;
}

LevelSkinRef ReadChapterSkins(const platform::ContentFile& file, const UnitDataTable& units) {
    ContentNode root = file.Root();
    if (!root.RequireObject()) return nullptr;
    auto chapter = std::make_shared<LevelSkinData>();
    chapter->name = root["name"].String("");
    for (const SkinSlot& s : SkinSlots) {
        ContentNode node = root[s.key];
        // A slot that is absent or null stays empty without an error.
        if (node.Exists() && !node.IsNull()) (*chapter).*(s.field) = ReadSkin(node, units);
    }
    ContentNode dresses = root["units"];
    if (dresses.Exists() && dresses.RequireObject())
        for (const auto& [unit, node] : dresses.Members())
            if (unit.empty() || unit[0] != '_') chapter->units[unit] = ReadSkin(node, units, unit);
    for (const auto& [key, node] : root.Members()) {
        // The chapter's scenery and music are the battle's to read.
        bool known = key == "name" || key == "scenery" || key == "music" || key == "units" ||
                     (!key.empty() && key[0] == '_');
        for (const SkinSlot& s : SkinSlots) known = known || key == s.key;
        if (!known) {
            std::string slots;
            for (const SkinSlot& s : SkinSlots) slots += (slots.empty() ? "" : ", ") + std::string(s.key);
            node.Error("not a skin slot (" + slots + ")");
        }
    }
    // One error anywhere in the file discards the whole chapter.
    return file.Ok() ? chapter : nullptr;
}

}  // namespace game
