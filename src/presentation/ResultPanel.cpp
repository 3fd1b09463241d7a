/*
 * Fills in and opens the panel shown when a battle ends, and carries out its reload press.
 * Initialize wires the controls on its first call, writes the texts, activates the object and asks
 * SettingsPanel for a rumble. A control's handler goes through TakePress before it acts; nothing
 * here resets that latch, so one panel instance accepts a single press.
 */
#include "presentation/ResultPanel.h"

#include <string>

#include "core/GameManager.h"
#include "core/init.h"
#include "platform/Audio.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "presentation/SettingsPanel.h"

namespace game {

void ResultPanel::Initialize(int zombiesCount) {
    if (!_wired) {
        _wired = true;
        WireControls();
    }
    if (CoinsCollectedText) CoinsCollectedText->text = std::to_string(zombiesCount * 2);
    if (BonusCoinsText) {
        const GameManager* gm = GameManager::Instance();
        // Without a GameManager the bonus counts as 0 and its line is hidden. With 12 kills and a
        // bonus of 24 the panel shows "24" and "+24 from double coins".
        const int bonus = gm ? gm->bonusCoins : 0;
        BonusCoinsText->text = platform::Joined({"+", std::to_string(bonus), " from double coins"});
        BonusCoinsText->gameObject()->SetActive(bonus > 0);
    }
    gameObject()->SetActive(true);
    SettingsPanel::Vibrate(SettingsPanel::BattleOverRumble);
}

void ResultPanel::OnEnable() {
    platform::Audio::Current().DuckMusic(true);
}

void ResultPanel::OnDisable() {
    platform::Audio::Current().DuckMusic(false);
}

void ResultPanel::WireControls() {
    if (ReloadLevelButton) ReloadLevelButton->onClick.Add<&ResultPanel::ReloadLevel>(this);
}

bool ResultPanel::TakePress() {
    if (_pressed) return false;
    _pressed = true;
    platform::Audio::Current().PlayOneShot("button");
    return true;
}

void ResultPanel::ReloadLevel() {
    if (!TakePress()) return;
    if (init* start = init::instance()) start->retrylevel();
}

bool ResultPanel::CallMethod(std::string_view name) {
    if (name == "ReloadLevel") return ReloadLevel(), true;
    return Component::CallMethod(name);
}

}  // namespace game
