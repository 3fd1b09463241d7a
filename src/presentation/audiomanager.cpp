/*
 * Chooses clips and passes their names to the audio layer. Fixed sounds go through PlayOnce, which
 * ignores an empty name; weapon and zombie sounds are drawn at random from lists. Music starts
 * with the component through OnStart, or through PlayMapMusic. PlayKindSound is static and limits
 * how often a clip repeats, using times shared by the whole process.
 */
#include "presentation/audiomanager.h"

#include <map>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"

namespace game {

void audiomanager::PlayOnce(const std::string& clip) {
    if (!clip.empty()) platform::Audio::Current().PlayOneShot(clip);
}

void audiomanager::PlayPickSound() {
    PlayOnce(PickObject);
}
void audiomanager::PlayUpgradeSound() {
    PlayOnce(Upgrade);
}
void audiomanager::PlayDestroySound() {
    PlayOnce(DestroyClip);
}

// Ties each weapon sound to the member list holding its clips. A new WeaponSound needs a row here
// and a larger array size, or PlayWeaponSound only logs a warning for it.
const audiomanager::WeaponSoundList audiomanager::WeaponSoundLists[5] = {
    {WeaponSound::Fire, "FireSound", &audiomanager::FireSound},
    {WeaponSound::Bow, "BowSound", &audiomanager::BowSound},
    {WeaponSound::Rocket, "RocketLauncher", &audiomanager::RocketLauncher},
    {WeaponSound::Blast, "BlastSound", &audiomanager::BlastSound},
    {WeaponSound::Throw, "ThrowSound", &audiomanager::ThrowSound},
};

void audiomanager::PlayWeaponSound(WeaponType gunType) {
    const std::vector<std::string>* list = nullptr;
    // Weapons are matched by the sound of their kind, so different weapon types can share one
    // list.
    for (const WeaponSoundList& row : WeaponSoundLists)
        if (row.sound == KindOf(gunType).sound) list = &(this->*row.clips);
    if (!list) {
        platform::Log::Warning("Weapon sound not defined for this type.");
        return;
    }
    if (list->empty()) {
        platform::Log::Warning("Sound array is empty or not assigned.");
        return;
    }
    // The result is used as an index unchecked, so the upper bound has to be exclusive: three
    // clips need 0 to 2.
    const int index = platform::Random::Range(0, static_cast<int>(list->size()));
    PlayOnce((*list)[static_cast<std::size_t>(index)]);
}

void audiomanager::PlayBackgroundSound() {
    if (!StartGameSound.empty()) platform::Audio::Current().PlayMusic(StartGameSound);
}

void audiomanager::PlayKindSound(const std::string& clip) {
    if (clip.empty()) return;
    // Static so that all callers share the times and they outlast a scene; it holds one entry per
    // clip name.
    static std::map<std::string, double, std::less<>> last;
    const double now = platform::Time::unscaledTimeAsDouble();
    // A name heard for the first time is recorded with the current time and plays at once.
    auto [it, fresh] = last.try_emplace(clip, now);
    if (!fresh) {
        // A clock that went back (a new run in the same process) starts over.
        if (now - it->second < KindSoundGap && now >= it->second) return;
        // Only a clip that plays moves the time. After a play at 10.00 a call at 10.05 is dropped,
        // and one at 10.10 plays because the gap still counts from 10.00; counting dropped calls
        // would let a steady stream silence itself.
        it->second = now;
    }
    platform::Audio::Current().PlayOneShot(clip);
}

void audiomanager::PlayMapMusic() {
    platform::Audio::Current().PlayMusic(MapTheme);
}

void audiomanager::OnStart() {
    PlayBackgroundSound();
}

void audiomanager::PlayZombieSound() {
    if (ZombieSounds.empty()) return;
    const int index = platform::Random::Range(0, static_cast<int>(ZombieSounds.size()));
    // The chosen name is kept even when it is empty, in which case nothing new is played.
    AudioSource = ZombieSounds[static_cast<std::size_t>(index)];
    if (!AudioSource.empty()) platform::Audio::Current().PlaySource(AudioSource);
}

bool audiomanager::CallMethod(std::string_view name) {
    // The comma runs the method and then returns true for "handled"; other names go to the base
    // class. PlayWeaponSound is not offered, as a bare name cannot carry its weapon type.
    if (name == "PlayPickSound") return PlayPickSound(), true;
    if (name == "PlayUpgradeSound") return PlayUpgradeSound(), true;
    if (name == "PlayDestroySound") return PlayDestroySound(), true;
    if (name == "PlayBackgroundSound") return PlayBackgroundSound(), true;
    if (name == "PlayZombieSound") return PlayZombieSound(), true;
    return Singleton::CallMethod(name);
}

}  // namespace game
