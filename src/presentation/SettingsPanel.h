#pragma once
// The settings screen: a sound switch that mutes the whole game, a haptics switch, and the privacy
// policy and terms of use, shipped with the game and read in a card of their own (the game sends
// nothing anywhere, so no page has to be fetched to say so). Both preferences live in the settings
// store and are read on every access. A switch that is on means its feature is off.
//
// Beside them, the player's volume of the sound effects and of the music (sliders, 0..1, each heard
// under the sound switch's 0 or 1: switched off, the music is silent too) and the large interface (a
// switch that is on when it is: the interface grows 1.25 times where it fits), stored under keys of
// their own.
//
// The component sits on an object that stays active for the whole level, so the stored sound
// preference reaches the volume at the level's first frame; `screen` is the modal it opens.
#include <string>
#include <string_view>

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/Toggle.h"

namespace game {

class SettingsPanel : public platform::Component {
    PLATFORM_COMPONENT(SettingsPanel)
public:
    static constexpr std::string_view SoundKey = "SoundSettings";
    static constexpr std::string_view HapticsKey = "VibrationsHaptics";
    static constexpr std::string_view VolumeKey = "Volume";
    static constexpr std::string_view MusicVolumeKey = "MusicVolume";
    static constexpr std::string_view LargeInterfaceKey = "LargeInterface";

    struct Rumble {
        float strength;
        int milliseconds;
    };
    static constexpr Rumble BattleOverRumble{0.7f, 350};
    static constexpr Rumble SwitchedOnRumble{0.5f, 120};

    platform::Ref<platform::Toggle> soundToggle;
    platform::Ref<platform::Toggle> hapticsToggle;
    platform::Ref<platform::Slider> volumeSlider;
    platform::Ref<platform::Slider> musicVolumeSlider;
    platform::Ref<platform::Toggle> largeInterfaceToggle;
    platform::Ref<platform::Button> PrivacySettingsbutton;
    platform::Ref<platform::GameObject> Otherbuttonset;
    // The modal settings screen, and its card of switches.
    platform::Ref<platform::GameObject> screen;
    platform::Ref<platform::GameObject> settingsCard;

    // A page the two buttons show in the card's place, until its Back.
    struct Page {
        std::string title;
        std::string body;
    };
    Page privacyPolicy, termsOfUse;
    platform::Ref<platform::GameObject> pageCard;
    platform::Ref<platform::Text> pageTitle, pageBody;

    // Any stored value but 0 means on; nothing stored means on.
    static bool ShouldPlaySound();
    static void SetShouldPlaySound(bool on);
    static bool ShouldVibrate();
    static void SetShouldVibrate(bool on);
    // 1 when nothing (or something unreadable) is stored.
    static float Volume();
    static void SetVolume(float v01);
    static float MusicVolume();
    static void SetMusicVolume(float v01);
    static bool LargeInterface();
    static void SetLargeInterface(bool on);
    // A rumble, only while haptics are on.
    static void Vibrate(Rumble rumble);

    void initSettings();
    void updateSound();
    void UpdateHaptics();
    void TurnOffHapticsCustom(bool k);
    void updateVolume(float v01);       // bound to the slider
    void updateMusicVolume(float v01);  // bound to the music slider
    void UpdateLargeInterface();        // bound to the large interface switch
    void PrivacyPolicyButton();
    void TermsOfUsageButton();
    void ShowPage(const Page& page);
    void ClosePage();  // back to the switches
    bool PageShown() const;

    void Open();
    void Close();
    bool IsOpen() const;

    bool CallMethod(std::string_view name) override;

protected:
    void OnStart() override;
};

}  // namespace game
