/*
 * Dresses a unit by handing a skin's art names to its part renderers. A skin comes directly from
 * the caller, from the unit's own list by index, or from a chapter's table by character type.
 * Lookup serves both chapter methods and reports through `found` whether a slot exists, which lets
 * ApplySkinFromChapter tell a bad request from a slot that is merely empty.
 */
#include "presentation/SkinManager.h"

#include "platform/Log.h"

namespace game {

using platform::Log;
using platform::SpriteRenderer;

namespace {

// An empty part draws nothing (a renderer without art would draw a plain rectangle).
void Put(SpriteRenderer* renderer, const std::string& sprite) {
    if (!renderer) return;
    renderer->SetSprite(sprite);
    renderer->SetEnabled(!sprite.empty());
}

}  // namespace

void SkinManager::InitializeSkin(const SkinData& skinData) {
    // All eight parts are written even when a name is empty, so no piece of the previous skin
    // stays visible. The skin's combat type, weapon type, data and scale are not applied here.
    Put(head, skinData.head);
    Put(hand, skinData.hand);
    Put(body, skinData.body);
    Put(behindHand, skinData.behindHand);
    Put(headArmor, skinData.headArmor);
    Put(bodyArmor, skinData.bodyArmor);
    Put(weaponBehind, skinData.weaponBehind);
    Put(weaponFront, skinData.weaponFront);
}

void SkinManager::SwitchSkin(int index) {
    // The bounds are tested before the element is read. With three skins, 0 to 2 pass if their
    // entry is set; a refused index leaves the current look as it is.
    if (index < 0 || index >= static_cast<int>(skins.size()) || !skins[static_cast<std::size_t>(index)]) {
        Log::Warning("Invalid skin index or missing SkinData in array.");
        return;
    }
    InitializeSkin(*skins[static_cast<std::size_t>(index)]);
}

SkinRef SkinManager::Lookup(int chapterId, CharacterType characterType, bool& found) const {
    found = false;
    if (chapterId < 0 || chapterId >= static_cast<int>(chapterSkins.size())) {
        Log::Warning("Invalid chapter ID.");
        return nullptr;
    }
    const LevelSkinData* chapter = chapterSkins[static_cast<std::size_t>(chapterId)].get();
    if (!chapter) {
        // Every chapter must have a table; a hole is a content fault, not a missing skin.
        Log::Error("Chapter " + std::to_string(chapterId) + " has no skin table.");
        return nullptr;
    }
    if (const SkinSlot* slot = SlotOf(characterType)) {
        // Set even if the field holds no skin: `found` speaks of the slot, not of its content.
        found = true;
        // The slot carries a pointer to a member of the chapter table, so one lookup by character
        // type picks the field without a switch.
        return chapter->*slot->field;
    }
    found = false;
    Log::Warning("Invalid CharacterType.");
    return nullptr;
}

SkinRef SkinManager::GetSkinFromChapter(int chapterId, CharacterType characterType) const {
    bool found = false;
    return Lookup(chapterId, characterType, found);
}

void SkinManager::ApplySkinFromChapter(int chapterId, CharacterType characterType) {
    bool found = false;
    SkinRef skin = Lookup(chapterId, characterType, found);
    // A bad chapter or kind keeps the sprites the unit already wears, whereas an existing but
    // empty slot goes on to strip them.
    if (!found) return;
    if (skin) {
        InitializeSkin(*skin);
        return;
    }
    Log::Warning("Selected SkinData is null for the given CharacterType.");
    ClearParts();
}

void SkinManager::ClearParts() {
    for (SpriteRenderer* r : {head.get(), hand.get(), body.get(), behindHand.get(), headArmor.get(),
                              bodyArmor.get(), weaponBehind.get(), weaponFront.get()})
        Put(r, std::string());
}

}  // namespace game
