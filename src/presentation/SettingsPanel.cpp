#include "presentation/SettingsPanel.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

namespace game {

using platform::SettingsStore;

namespace {

const char* TrueFalse(bool v) {
    return v ? "True" : "False";
}

void SetVolume(bool on) {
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

void SettingsPanel::Vibrate(Rumble rumble) {
    if (ShouldVibrate()) platform::Haptics::Rumble(rumble.strength, rumble.milliseconds);
}

void SettingsPanel::OnStart() {
    initSettings();
}

void SettingsPanel::initSettings() {
    const bool sound = ShouldPlaySound();
    const bool haptics = ShouldVibrate();
    if (soundToggle) soundToggle->SetIsOnWithoutNotify(!sound);
    if (hapticsToggle) hapticsToggle->SetIsOnWithoutNotify(!haptics);
    platform::Log::Info(TrueFalse(sound));
    platform::Log::Info(TrueFalse(haptics));
    SetVolume(sound);
}

void SettingsPanel::updateSound() {
    SetShouldPlaySound(!ShouldPlaySound());
    SetVolume(ShouldPlaySound());
}

void SettingsPanel::UpdateHaptics() {
    SetShouldVibrate(!ShouldVibrate());
    // Switching haptics on is the one moment a player wants to feel that they work.
    Vibrate(SwitchedOnRumble);
}

void SettingsPanel::TurnOffHapticsCustom(bool k) {
    if (ShouldPlaySound()) SetVolume(!k);
}

void SettingsPanel::OpenPage(const std::string& url, std::string_view what) {
    // The address comes from content; only a secure web page is handed to the system.
    if (url.rfind("https://", 0) != 0) {
        platform::Log::Warning("settings: the " + std::string(what) + " address is not an https:// page: \"" +
                               url + "\"");
        return;
    }
    platform::OpenWebPage(url);
}

void SettingsPanel::PrivacyPolicyButton() {
    OpenPage(privacyPolicyUrl, "privacy policy");
}

void SettingsPanel::TermsOfUsageButton() {
    OpenPage(termsOfUseUrl, "terms of use");
}

void SettingsPanel::Open() {
    initSettings();
    if (screen) screen->SetActive(true);
}

void SettingsPanel::Close() {
    if (screen) screen->SetActive(false);
}

bool SettingsPanel::CallMethod(std::string_view name) {
    if (name == "initSettings") return initSettings(), true;
    if (name == "updateSound") return updateSound(), true;
    if (name == "UpdateHaptics") return UpdateHaptics(), true;
    if (name == "PrivacyPolicyButton") return PrivacyPolicyButton(), true;
    if (name == "TermsOfUsageButton") return TermsOfUsageButton(), true;
    if (name == "Open") return Open(), true;
    if (name == "Close") return Close(), true;
    return Component::CallMethod(name);
}

}  // namespace game
