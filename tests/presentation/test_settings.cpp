// The settings screen's switches, their stored preferences, the volume, haptics and the two pages.
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Toggle.h"
#include "presentation/SettingsPanel.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

// Opens the store in memory, so each test begins without stored keys and leaves no file. The store
// and audio are made current before the panel is created. Both switches report to the same
// counter, which lets one check cover them both.
class Settings : public testing_support::TestWorld {
protected:
    Settings() {
        store.Open(":memory:");
        SettingsStore::SetCurrent(&store);
        Audio::SetCurrent(&audio);
        Services::SetBrowserEnabled(false);
        // The rumble count is shared by the whole process, so counts from earlier tests have to be
        // dropped.
        Haptics::ResetCount();
        GameObject* o = Make("Settings");
        panel = o->AddComponent<SettingsPanel>();
        panel->soundToggle = Make("Sound")->AddComponent<Toggle>();
        panel->hapticsToggle = Make("Haptics")->AddComponent<Toggle>();
        panel->soundToggle->onValueChanged.AddListener([this](bool) { ++notified; });
        panel->hapticsToggle->onValueChanged.AddListener([this](bool) { ++notified; });
    }
    ~Settings() override {
        // Browser use is a process-wide setting and would stay off for later tests; the two
        // current pointers refer to members about to be destroyed.
        Services::SetBrowserEnabled(true);
        Audio::SetCurrent(nullptr);
        SettingsStore::SetCurrent(nullptr);
    }

    SettingsStore store;
    Audio audio;
    SettingsPanel* panel = nullptr;
    int notified = 0;
};

TEST_F(Settings, AFreshStoreHasSoundAndHapticsOnAndFullVolume) {
    // Starts away from full volume, so that reading 1 later proves the first step set it.
    audio.SetMasterVolume(0.3f);
    Step();  // first run brings the screen and the volume in line
    EXPECT_TRUE(SettingsPanel::ShouldPlaySound());
    EXPECT_TRUE(SettingsPanel::ShouldVibrate());
    EXPECT_FALSE(panel->soundToggle->isOn());
    EXPECT_FALSE(panel->hapticsToggle->isOn());
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 1);
    EXPECT_TRUE(Log::Contains("True"));
    EXPECT_FALSE(store.HasKey("SoundSettings")) << "reading stores nothing";
}

TEST_F(Settings, StoredPreferencesShowAsSwitchesOnWithoutNotifying) {
    // Both values are written before the first Step, since that is when the panel reads them.
    store.SetInt("SoundSettings", 0);
    store.SetInt("VibrationsHaptics", 7);  // any value but 0 is on
    Step();
    EXPECT_TRUE(panel->soundToggle->isOn()) << "a switch that is on means its feature is off";
    EXPECT_FALSE(panel->hapticsToggle->isOn());
    EXPECT_EQ(notified, 0);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0);
}

TEST_F(Settings, TheSoundSwitchFlipsThePreferenceAndTheVolume) {
    Step();
    panel->updateSound();
    // The default of -1 tells a missing key from a stored 0. The first flip goes from the unset
    // preference, which counts as on, to 0, and the second goes back to 1.
    EXPECT_EQ(store.GetInt("SoundSettings", -1), 0);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0);
    panel->updateSound();
    EXPECT_EQ(store.GetInt("SoundSettings", -1), 1);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 1);
}

TEST_F(Settings, TurningOffCustomMutesOnlyWhileSoundIsOn) {
    Step();
    // True mutes at once; false brings the volume back only as far as the sound preference allows,
    // so it gives 1 here and 0 after updateSound has turned sound off.
    panel->TurnOffHapticsCustom(true);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0);
    panel->TurnOffHapticsCustom(false);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 1);
    panel->updateSound();  // sound off
    panel->TurnOffHapticsCustom(true);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0);
    panel->TurnOffHapticsCustom(false);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0) << "does not unmute a player who turned sound off";
}

TEST_F(Settings, HapticsRumbleOnlyWhileOn) {
    Step();
    SettingsPanel::Vibrate(SettingsPanel::BattleOverRumble);
    // The count goes to 1 here, stays there through switching off and the refused request, and
    // reaches 2 on switching on, with no further call to Vibrate from the test.
    EXPECT_EQ(Haptics::RumbleCount(), 1);
    panel->UpdateHaptics();  // off: no buzz
    EXPECT_EQ(store.GetInt("VibrationsHaptics", -1), 0);
    SettingsPanel::Vibrate(SettingsPanel::BattleOverRumble);
    EXPECT_EQ(Haptics::RumbleCount(), 1);
    panel->UpdateHaptics();  // on again: one buzz to feel it
    EXPECT_EQ(store.GetInt("VibrationsHaptics", -1), 1);
    EXPECT_EQ(Haptics::RumbleCount(), 2);
}

}  // namespace
