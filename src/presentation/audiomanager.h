#pragma once
// The scene's one sound player: fixed clips for picking, upgrading and destruction, and a random
// clip out of a list for each weapon family. Clips are names in content/sounds.json.
//
// StartGameSound is the scene's music (a theme of content/music.json, or a clip), started when the
// scene first runs: a level plays its chapter's theme from the start panel on.
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "core/Singleton.h"
#include "core/WeaponKinds.h"

namespace game {

class audiomanager : public Singleton<audiomanager> {
    PLATFORM_COMPONENT(audiomanager)
public:
    std::vector<std::string> ZombieSounds;
    std::string PickObject;
    std::string DropSound;
    std::string Upgrade;
    std::string DestroyClip;
    std::string StartGameSound;  // the background music
    // The clip PlayZombieSound last put on the audio layer's shared source (Audio::PlaySource);
    // one-shots do not change it.
    std::string AudioSource;
    std::vector<std::string> FireSound;
    std::vector<std::string> BowSound;
    std::vector<std::string> RocketLauncher;
    std::vector<std::string> BlastSound;
    std::vector<std::string> ThrowSound;  // what a zombie throws

    // One row per weapon sound list: the field content fills (battle.json's "audio") and the list.
    struct WeaponSoundList {
        WeaponSound sound;
        const char* field;
        std::vector<std::string> audiomanager::*clips;
    };
    static const WeaponSoundList WeaponSoundLists[5];

    void PlayPickSound();
    void PlayUpgradeSound();
    void PlayDestroySound();
    void PlayWeaponSound(WeaponType gunType);
    void PlayBackgroundSound();
    void PlayZombieSound();

    // A unit kind's clip (its death, its attack): at most one of each name every KindSoundGap seconds,
    // so a crowd that dies together is heard as one. Empty plays nothing.
    static constexpr float KindSoundGap = 0.09f;
    static void PlayKindSound(const std::string& clip);

    // The theme of the screen between levels.
    static constexpr std::string_view MapTheme = "map";
    static void PlayMapMusic();

    bool CallMethod(std::string_view name) override;

protected:
    void OnStart() override;

private:
    static void PlayOnce(const std::string& clip);
};

}  // namespace game
