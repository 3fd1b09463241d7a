/*
 * Keeps the player's preferences in the settings store and carries them to the audio layer, the
 * interface scale and the controls. The static getters and setters touch the store, so other
 * panels can use them without an instance. initSettings pushes the stored state outwards at start
 * and at each Open, while the update handlers change one preference and then apply it. The policy
 * and terms pages take turns with the card of switches inside the same screen.
 */
#include "presentation/SettingsPanel.h"

#include <algorithm>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "presentation/InterfaceScale.h"

namespace game {

using platform::SettingsStore;

namespace {

const char* TrueFalse(bool v) {
    return v ? "True" : "False";
}

void SetMasterOn(bool on) {
    platform::Audio::Current().SetMasterVolume(on ? 1.f : 0.f);
}

}  // namespace

bool SettingsPanel::ShouldPlaySound() {
    return SettingsStore::Current().GetInt(SoundKey, 1) != 0;
}
void SettingsPanel::SetShouldPlaySound(bool on) {
    SettingsStore::Current().SetInt(SoundKey, on ? 1 : 0);
}
bool SettingsPanel::ShouldVibrate() {
    return SettingsStore::Current().GetInt(HapticsKey, 1) != 0;
}
void SettingsPanel::SetShouldVibrate(bool on) {
    SettingsStore::Current().SetInt(HapticsKey, on ? 1 : 0);
}

float SettingsPanel::Volume() {
    return SettingsStore::Current().GetFloat(VolumeKey, 1, 0, 1);
}
void SettingsPanel::SetVolume(float v01) {
    // Values outside the slider's range are pulled in before they are stored: 1.4 becomes 1 and
    // -0.2 becomes 0.
    SettingsStore::Current().SetFloat(VolumeKey, std::clamp(v01, 0.f, 1.f));
}
float SettingsPanel::MusicVolume() {
    return SettingsStore::Current().GetFloat(MusicVolumeKey, 1, 0, 1);
}
void SettingsPanel::SetMusicVolume(float v01) {
    SettingsStore::Current().SetFloat(MusicVolumeKey, std::clamp(v01, 0.f, 1.f));
}
bool SettingsPanel::LargeInterface() {
    return SettingsStore::Current().GetInt(LargeInterfaceKey, 0) != 0;
}
void SettingsPanel::SetLargeInterface(bool on) {
    SettingsStore::Current().SetInt(LargeInterfaceKey, on ? 1 : 0);
    // Comes after the write, so a refresh that reads the preference finds the new value.
    InterfaceScale::Refresh();
}

void SettingsPanel::Vibrate(Rumble rumble) {
    // The preference is checked here, so callers such as ResultPanel::Initialize can ask for a
    // rumble unconditionally.
    if (ShouldVibrate()) platform::Haptics::Rumble(rumble.strength, rumble.milliseconds);
}

void SettingsPanel::OnStart() {
    initSettings();
}

void SettingsPanel::initSettings() {
    const bool sound = ShouldPlaySound();
    const bool haptics = ShouldVibrate();
    // Inverted: with sound on, the switch shows off. The setters without notify matter because
    // updateSound and UpdateHaptics flip what is stored; a notification reaching them from here
    // would reverse the preference just read.
    if (soundToggle) soundToggle->SetIsOnWithoutNotify(!sound);
    if (hapticsToggle) hapticsToggle->SetIsOnWithoutNotify(!haptics);
    platform::Log::Detail(TrueFalse(sound));
    platform::Log::Detail(TrueFalse(haptics));
    // The master level is only ever 0 or 1 and separate from the player's volume. With sound off
    // and a volume of 0.6 the game is silent, yet 0.6 is still handed over below and is heard
    // again once sound returns.
    SetMasterOn(sound);
    const float volume = Volume();
    if (volumeSlider) volumeSlider->SetValueWithoutNotify(volume);
    if (largeInterfaceToggle) largeInterfaceToggle->SetIsOnWithoutNotify(LargeInterface());
    platform::Audio::Current().SetPlayerVolume(volume);
    const float music = MusicVolume();
    if (musicVolumeSlider) musicVolumeSlider->SetValueWithoutNotify(music);
    platform::Audio::Current().SetMusicVolume(music);
}

void SettingsPanel::updateSound() {
    // Flips the stored value instead of taking the switch's state, so it has to run exactly once
    // per change of the switch or the two drift apart.
    SetShouldPlaySound(!ShouldPlaySound());
    SetMasterOn(ShouldPlaySound());
}

void SettingsPanel::UpdateHaptics() {
    // The new state is stored first because Vibrate reads it back: turning haptics off therefore
    // gives no rumble.
    SetShouldVibrate(!ShouldVibrate());
    // Switching haptics on is the one moment a player wants to feel that they work.
    Vibrate(SwitchedOnRumble);
}

void SettingsPanel::TurnOffHapticsCustom(bool k) {
    // Works on the master volume, not on haptics: true mutes and false restores, with nothing
    // stored. When the sound preference is off the call does nothing, so false cannot unmute a
    // game the player has silenced.
    if (ShouldPlaySound()) SetMasterOn(!k);
}

void SettingsPanel::updateVolume(float v01) {
    SetVolume(v01);
    // Reads the volume back instead of passing v01 on, so the audio layer gets the clamped value
    // that was stored.
    platform::Audio::Current().SetPlayerVolume(Volume());
}

void SettingsPanel::updateMusicVolume(float v01) {
    SetMusicVolume(v01);
    platform::Audio::Current().SetMusicVolume(MusicVolume());
}

void SettingsPanel::UpdateLargeInterface() {
    SetLargeInterface(!LargeInterface());
}

void SettingsPanel::PrivacyPolicyButton() {
    ShowPage(privacyPolicy);
}

void SettingsPanel::TermsOfUsageButton() {
    ShowPage(termsOfUse);
}

void SettingsPanel::ShowPage(const Page& page) {
    // Leaves before the switches are hidden; otherwise a panel without a page card would be left
    // with nothing to show.
    if (!pageCard) return;
    if (pageTitle) pageTitle->text = page.title;
    if (pageBody) pageBody->text = page.body;
    if (settingsCard) settingsCard->SetActive(false);
    pageCard->SetActive(true);
}

void SettingsPanel::ClosePage() {
    if (pageCard) pageCard->SetActive(false);
    if (settingsCard) settingsCard->SetActive(true);
}

bool SettingsPanel::PageShown() const {
    return pageCard && pageCard->activeSelf();
}

void SettingsPanel::Open() {
    // Controls are refreshed and a page left open is put away before the screen appears, so it
    // opens on the switches with current values.
    initSettings();
    ClosePage();
    if (screen) screen->SetActive(true);
}

void SettingsPanel::Close() {
    if (screen) screen->SetActive(false);
}

bool SettingsPanel::IsOpen() const {
    return screen && screen->activeSelf();
}

bool SettingsPanel::CallMethod(std::string_view name) {
    if (name == "initSettings") return initSettings(), true;
    if (name == "updateSound") return updateSound(), true;
    if (name == "UpdateHaptics") return UpdateHaptics(), true;
    if (name == "UpdateLargeInterface") return UpdateLargeInterface(), true;
    if (name == "PrivacyPolicyButton") return PrivacyPolicyButton(), true;
    if (name == "TermsOfUsageButton") return TermsOfUsageButton(), true;
    if (name == "Open") return Open(), true;
    if (name == "Close") return Close(), true;
    return Component::CallMethod(name);
}

}  // namespace game
