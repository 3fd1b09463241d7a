/*
 * Runs an audiomanager against a local Audio object and reads back what it played by clip name.
 * The fixture makes that Audio current before creating the component and fills the clip lists the
 * tests pick from. One-shots are checked through play counts, the zombie sound also through the
 * shared source, and music through the current music clip. Warnings are counted in Log, which
 * separates a call that does nothing quietly from one that reports a problem.
 */
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "presentation/audiomanager.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

class Sounds : public testing_support::TestWorld {
protected:
    Sounds() {
        audio.LoadClips(testing_support::ContentDir() + "/sounds.json");
        Audio::SetCurrent(&audio);
        manager = Make("Audio")->AddComponent<audiomanager>();
        manager->FireSound = {"pistol", "sniper"};
        manager->BowSound = {"bow"};
        manager->RocketLauncher = {"rocket"};
        manager->BlastSound = {};
        manager->Upgrade = "upgrade";
        manager->DestroyClip = "castleDestroyed";
        manager->PickObject = "pick";
        manager->ZombieSounds = {"zombieDie"};
    }
    // The current pointer refers to a member of this fixture, so it is cleared here, before the
    // members are destroyed.
    ~Sounds() override { Audio::SetCurrent(nullptr); }

    Audio audio;
    audiomanager* manager = nullptr;
};

TEST_F(Sounds, WeaponFamiliesPickTheirLists) {
    manager->PlayWeaponSound(WeaponType::Sniper);
    // Either clip of the two may be picked, so only the sum of their counts is fixed.
    EXPECT_EQ(audio.PlayCount("pistol") + audio.PlayCount("sniper"), 1) << "a gun shot";
    for (int i = 0; i < 5; ++i) manager->PlayWeaponSound(WeaponType::CrossBow);
    EXPECT_EQ(audio.PlayCount("bow"), 5) << "a list of one always plays that clip";
    manager->PlayWeaponSound(WeaponType::RocketLauncher);
    EXPECT_EQ(audio.PlayCount("rocket"), 1);
    // Total taken before the two calls that must only warn; comparing it afterwards catches a play
    // of any clip.
    const int before = audio.PlayCount();

    manager->PlayWeaponSound(static_cast<WeaponType>(99));  // a number no weapon row has
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Weapon sound not defined for this type."), 1);
    manager->PlayWeaponSound(WeaponType::Grenade);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Sound array is empty or not assigned."), 1);
    EXPECT_EQ(audio.PlayCount(), before);

    manager->ThrowSound = {"stoneThrow"};
    manager->PlayWeaponSound(WeaponType::Stone);
    EXPECT_EQ(audio.PlayCount("stoneThrow"), 1) << "what a zombie throws";
}

TEST_F(Sounds, FixedClips) {
    manager->PlayUpgradeSound();
    manager->PlayDestroySound();
    manager->PlayPickSound();
    manager->PlayZombieSound();
    EXPECT_EQ(audio.PlayCount("upgrade"), 1);
    EXPECT_EQ(audio.PlayCount("castleDestroyed"), 1);
    EXPECT_EQ(audio.PlayCount("pick"), 1);
    EXPECT_EQ(manager->AudioSource, "zombieDie");
    EXPECT_EQ(audio.SourceClip(), "zombieDie") << "on the shared source, not as a one-shot";
    manager->ZombieSounds.clear();
    manager->PlayZombieSound();
    EXPECT_EQ(audio.PlayCount("zombieDie"), 1) << "an empty list does nothing, silently";
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
}

TEST_F(Sounds, TheScenesMusicStartsWhenItFirstRunsAndTheMapHasItsOwn) {
    ASSERT_TRUE(audio.LoadMusic(testing_support::ContentDir() + "/music.json"));
    // StartGameSound has to be set before the first Step, because that step is what starts it.
    auto* level = Make("Level audio")->AddComponent<audiomanager>();
    level->StartGameSound = "crypt";
    EXPECT_EQ(audio.MusicClip(), "");
    Step();
    EXPECT_EQ(audio.MusicClip(), "crypt");
    audiomanager::PlayMapMusic();
    EXPECT_EQ(audio.MusicClip(), audiomanager::MapTheme);
    EXPECT_TRUE(audio.HasTheme(audiomanager::MapTheme));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
}

}  // namespace
