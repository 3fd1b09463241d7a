/*
 * Reads a chapter's skins, resolving each skin's data name to a shared unit definition as it goes,
 * so the unit table has to be filled first. ReadChapterSkins walks a fixed list of slots, calls
 * ReadSkin for those present, then walks the file's own keys to refuse unknown ones. SkinForKind
 * is the lookup on the finished table.
 */
#include "content/SkinContent.h"

#include "core/Enums.h"
#include "platform/SpriteCache.h"

namespace game {

using platform::ContentNode;

namespace {

// Parts are optional, so an empty name passes without an error. A refused name is still returned;
// the error on the node is what marks it as bad.
std::string ArtName(const ContentNode& node) {
    std::string name = node.String("");
    if (!name.empty() && !platform::SpriteCache::IsSafeName(name))
        node.ErrorExpected("an art name (letters, digits, _ - . and / between parts)");
    return name;
}

}  // namespace

// An absent key writes an empty name, so a part already set in `into` is cleared, not kept.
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

// Null comes back only when the node is not an object. After any other error the skin is returned
// partly filled, so the caller has to test the file as well.
SkinRef ReadSkin(const ContentNode& node, const UnitDataTable& units) {
    if (!node.RequireObject()) return nullptr;
    auto skin = std::make_shared<SkinData>();
    skin->name = node["name"].String("");
    ReadSkinParts(node, *skin);
    skin->combatType = node["combatType"].Enum(CombatTypeNames, CombatType::Melee);
    skin->shootableType = node["shootableType"].Enum(WeaponTypeNames, WeaponType::Pistol);
    skin->scale = node["scale"].Range(0.1f, 10.f, 1.f);
    ContentNode data = node["data"];
    const std::string dataName = data.RequiredString();
    // An empty name leaves the skin without data and skips the lookup, which could only add a
    // second message.
    if (!dataName.empty()) {
        auto it = units.find(dataName);
        if (it == units.end())
            data.Error("no unit definition named \"" + dataName + "\" (content/units/" + dataName + ".json)");
        else
            skin->data = it->second;
    }
    return skin;
}

// A null result has two meanings, told apart by hasSlot: a chapter that leaves FlyingTroop out
// gives null with true, while Healer gives null with false.
SkinRef SkinForKind(const LevelSkinData& c, CharacterType kind, bool& hasSlot) {
    hasSlot = true;
    switch (kind) {
        case CharacterType::Melee:
            return c.Melee;
        case CharacterType::Shooter:
            return c.Shooter;
        case CharacterType::MeleeMid:
            return c.MeleeMid;
        case CharacterType::ShooterMid:
            return c.ShooterMid;
        case CharacterType::BossMeelee:
            return c.BossMelee;
        case CharacterType::BossArcher:
            return c.BossArcher;
        case CharacterType::MegaBoss:
            return c.MegaBoss;
        case CharacterType::MegaBossArcher:
            return c.MegaBossArcher;
        case CharacterType::FlyingTroop:
            return c.FlyingTroop;
        default:
            break;
    }
    hasSlot = false;
    return nullptr;
}

LevelSkinRef ReadChapterSkins(const platform::ContentFile& file, const UnitDataTable& units) {
    ContentNode root = file.Root();
    if (!root.RequireObject()) return nullptr;
    auto chapter = std::make_shared<LevelSkinData>();
    chapter->name = root["name"].String("");
    // One row ties a JSON key to the field it fills, and both loops below use the rows. A new slot
    // needs a row here, a case in SkinForKind and its name in the error text.
    struct Slot {
        const char* key;
        SkinRef LevelSkinData::*field;
    };
    static constexpr Slot slots[] = {{"Melee", &LevelSkinData::Melee},
                                     {"Shooter", &LevelSkinData::Shooter},
                                     {"MeleeMid", &LevelSkinData::MeleeMid},
                                     {"ShooterMid", &LevelSkinData::ShooterMid},
                                     {"BossMelee", &LevelSkinData::BossMelee},
                                     {"BossArcher", &LevelSkinData::BossArcher},
                                     {"MegaBoss", &LevelSkinData::MegaBoss},
                                     {"MegaBossArcher", &LevelSkinData::MegaBossArcher},
                                     {"FlyingTroop", &LevelSkinData::FlyingTroop}};
    for (const Slot& s : slots) {
        ContentNode node = root[s.key];
        // A missing or null slot stays a null reference, so a chapter need not dress every kind.
        if (node.Exists() && !node.IsNull()) (*chapter).*(s.field) = ReadSkin(node, units);
    }
    // This second pass catches misspelt slots, which the first would silently take as absent. Keys
    // starting with an underscore, such as "_note", are let through.
    for (const auto& [key, node] : root.Members()) {
        // The chapter's scenery is the battle's to read.
        bool known = key == "name" || key == "scenery" || (!key.empty() && key[0] == '_');
        for (const Slot& s : slots) known = known || key == s.key;
        if (!known)
            node.Error(
                "not a skin slot (Melee, Shooter, MeleeMid, ShooterMid, BossMelee, BossArcher, "
                "MegaBoss, MegaBossArcher, FlyingTroop)");
    }
    // One bad skin drops the whole chapter, so no partly read table gets out.
    return file.Ok() ? chapter : nullptr;
}

}  // namespace game
