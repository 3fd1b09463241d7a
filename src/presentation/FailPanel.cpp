/*
 * Writes why the battle was lost, the castle's fall unless the manager reports AreaLine, then
 * hands the count to ResultPanel.
 */
#include "presentation/FailPanel.h"

#include <string>

#include "core/GameManager.h"

namespace game {

void FailPanel::Initialize(int zombiesCount) {
    if (ReasonText) {
        const GameManager* gm = GameManager::Instance();
        const bool brokeThrough = gm && gm->endedBy == BattleEnd::AreaLine;
        ReasonText->text = std::string(brokeThrough ? BrokeThroughText : CastleFellText);
    }
    ResultPanel::Initialize(zombiesCount);
}

}  // namespace game
