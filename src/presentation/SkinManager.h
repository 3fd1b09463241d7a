#pragma once
// Puts a skin's sprites on a unit's part renderers and looks skins up by chapter and unit kind.
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SpriteRenderer.h"
#include "presentation/LevelSkinData.h"
#include "presentation/SkinData.h"

namespace game {

class SkinManager : public platform::Component {
    PLATFORM_COMPONENT(SkinManager)
public:
    // Every unit has these five.
    platform::Ref<platform::SpriteRenderer> head;
    platform::Ref<platform::SpriteRenderer> hand;
    platform::Ref<platform::SpriteRenderer> body;
    platform::Ref<platform::SpriteRenderer> behindHand;
    platform::Ref<platform::SpriteRenderer> headArmor;
    // A unit may lack these.
    platform::Ref<platform::SpriteRenderer> bodyArmor;
    platform::Ref<platform::SpriteRenderer> weaponBehind;
    platform::Ref<platform::SpriteRenderer> weaponFront;

    std::vector<SkinRef> skins;
    // Element i is chapter i.
    std::vector<LevelSkinRef> chapterSkins;

    void InitializeSkin(const SkinData& skinData);
    void SwitchSkin(int index);
    // The chapter's skin for the kind, possibly empty; none (with a warning) for a bad chapter or kind.
    SkinRef GetSkinFromChapter(int chapterId, CharacterType characterType) const;
    void ApplySkinFromChapter(int chapterId, CharacterType characterType);

private:
    // Sets `found` false (after its warning) when the chapter or the kind has no slot.
    SkinRef Lookup(int chapterId, CharacterType characterType, bool& found) const;
    void ClearParts();
};

}  // namespace game
