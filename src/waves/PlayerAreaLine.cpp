#include "waves/PlayerAreaLine.h"

#include "core/GameManager.h"

namespace game {

void PlayerAreaLine::OnTriggerEnter(platform::Collider2D* /*other*/) {
    GameManager* gm = GameManager::Instance();
    // Once: a crowd crossing together must not open the fail panel (and wire its button) again and
    // again, nor end a battle that is already decided (a castle fell) or not yet begun.
    if (gm && gm->gameStarted && gm->Decide(BattleEnd::AreaLine)) gm->BattleOver(true);
}

}  // namespace game
