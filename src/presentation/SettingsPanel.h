#pragma once
// The settings screen: a sound switch that mutes the whole game, a haptics switch, and the privacy
// policy and terms of use in the system browser. Both preferences live in the settings store and
// are read on every access. A switch that is on means its feature is off.
//
// The component sits on an object that stays active for the whole level, so the stored sound
// preference reaches the volume at the level's first frame; `screen` is the modal it opens.
#include <string>
#include <string_view>

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Toggle.h"

namespace game {

class SettingsPanel : public platform::Component {
    PLATFORM_COMPONENT(SettingsPanel)
public:
    static constexpr std::string_view SoundKey = "SoundSettings";
    static constexpr std::string_view HapticsKey = "VibrationsHaptics";

    struct Rumble {
        float strength;
        int milliseconds;
    };
    static constexpr Rumble BattleOverRumble{0.7f, 350};
    static constexpr Rumble SwitchedOnRumble{0.5f, 120};

    platform::Ref<platform::Toggle> soundToggle;
    platform::Ref<platform::Toggle> hapticsToggle;
    platform::Ref<platform::Button> PrivacySettingsbutton;
    platform::Ref<platform::GameObject> Otherbuttonset;
    // The modal settings screen, and the addresses its two buttons open (https only).
    platform::Ref<platform::GameObject> screen;
    std::string privacyPolicyUrl;
    std::string termsOfUseUrl;

    // Any stored value but 0 means on; nothing stored means on.
    static bool ShouldPlaySound();
    static void SetShouldPlaySound(bool on);
    static bool ShouldVibrate();
    static void SetShouldVibrate(bool on);
    // A rumble, only while haptics are on.
    static void Vibrate(Rumble rumble);

    void initSettings();
    void updateSound();
    void UpdateHaptics();
    void TurnOffHapticsCustom(bool k);
    void PrivacyPolicyButton();
    void TermsOfUsageButton();

    void Open();
    void Close();

    bool CallMethod(std::string_view name) override;

protected:
    void OnStart() override;

private:
    static void OpenPage(const std::string& url, std::string_view what);
};

}  // namespace game
