/*
 * Rotates through the bonus labels loaded at creation and has the one whose turn it is play the
 * amount.
 */
#include "presentation/MoneyCountPanel.h"

namespace game {

void MoneyCountPanel::bonusQueue::init() {
    bonusUIs.assign(bonuses.begin(), bonuses.end());
}

Bonus* MoneyCountPanel::bonusQueue::Next() {
    // Labels gone with their scene are dropped, not counted.
    while (!bonusUIs.empty() && !bonusUIs.front()) bonusUIs.pop_front();
    if (bonusUIs.empty()) return nullptr;
    platform::Ref<Bonus> b = bonusUIs.front();
    bonusUIs.pop_front();
    // Back in line at once, even while showing: with three labels, the fourth request gets the
    // first again.
    bonusUIs.push_back(b);
    return b.get();
}

void MoneyCountPanel::bonusQueue::playbonus(float moneyvalue, const platform::Vector3& pos) {
    if (Bonus* b = Next()) b->playbonus(pos, moneyvalue);
}

void MoneyCountPanel::bonusQueue::playbonus(float moneyvalue, const platform::Vector3& pos, bool /*m*/) {
    // The third argument only picks the overload without the random spread.
    if (Bonus* b = Next()) b->playbonus(pos, moneyvalue, true);
}

void MoneyCountPanel::OnCreate() {
    BonusQueue.init();
}

}  // namespace game
