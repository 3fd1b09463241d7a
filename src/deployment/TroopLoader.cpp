#include "deployment/TroopLoader.h"

#include <string>

#include "core/GameManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/TroopCardInteractable.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace game {

TroopLoader::TroopLoader(const TroopLoader&) = default;

void TroopLoader::OnStart() {
    GameManager* gm = GameManager::Instance();
    if (GameData* data = gm ? gm->gameData() : nullptr) MeatCount = data->DefaultMeat;
    RefreshMeatRate(false);
    const std::vector<TroopData>* deck = troopsDataHandler ? &troopsDataHandler->allTroopsData : nullptr;
    if (!deck || deck->empty()) {
        platform::Log::Error(gameObject()->name + ": no troop records to deal to the cards");
    } else {
        // The cursor is an editor value: one outside the deck starts from the top.
        if (currentTroopIndex < 0 || currentTroopIndex >= static_cast<int>(deck->size()))
            currentTroopIndex = 0;
        for (const auto& card : troopsCards) {
            if (!card) continue;
            const auto record = static_cast<std::size_t>(currentTroopIndex);
            if (record < ghosts.size()) card->ghost = ghosts[record];
            card->InitializeThis(this, (*deck)[record]);
            activeTroopsIndex.push_back(currentTroopIndex);
            if (++currentTroopIndex == static_cast<int>(deck->size())) currentTroopIndex = 0;
        }
    }
    UpdateMeatText();
    UpdateProgressBar();
}

void TroopLoader::OnUpdate() {
    const GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameStarted) return;
    // At a rate of 0.5 a unit takes about two seconds; nothing accrues before the game has
    // started.
    elapsedTime += platform::Time::deltaTime() * meatrate;
    if (elapsedTime >= 1) {
        MeatCount += 1;
        OnMeatModified.Raise(MeatCount);
        // What went past 1 is dropped, not carried: at most one unit a frame.
        elapsedTime = 0;
        UpdateMeatText();
    }
    UpdateProgressBar();
}

bool TroopLoader::ConsumeMeat(int amount) {
    // Meat never goes below zero: a spend that cannot be paid takes nothing.
    if (amount < 0 || amount > MeatCount) return false;
    MeatCount -= amount;
    UpdateMeatText();
    OnMeatModified.Raise(MeatCount);
    return true;
}

void TroopLoader::IncreaseMeat(int a_increasedValue) {
    MeatCount += a_increasedValue;
    UpdateMeatText();
    // A crate that makes a card affordable lights it at once, not at the next unit of meat.
    OnMeatModified.Raise(MeatCount);
}

void TroopLoader::RefreshMeatRate(bool /*upgraded*/) {
    if (GameManager* gm = GameManager::Instance()) meatrate = gm->MeatRate();
}

void TroopLoader::UpdateMeatText() {
    if (MeatText) MeatText->text = std::to_string(MeatCount);
}

void TroopLoader::UpdateProgressBar() {
    if (MeatProgressBar) MeatProgressBar->SetFillAmount(elapsedTime);
}

}  // namespace game
