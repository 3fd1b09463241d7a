#pragma once
// A level's economy without the battle: an in-memory store, the "GameData" resource, a game
// manager with its base values and the coin account.
#include <memory>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "support/TestWorld.h"

namespace economy_tests {

class EconomyWorld : public testing_support::TestWorld {
protected:
    EconomyWorld() {
        store.Open(":memory:");
        platform::SettingsStore::SetCurrent(&store);
        platform::Resources::Register<game::GameData>("GameData",
                                                      std::make_shared<game::GameData>(game::GameData{0, 6}));
        platform::GameObject* managers = Make("Managers");
        gm = managers->AddComponent<game::GameManager>();
        gm->baseCastleHealth = 150;
        gm->baseMeatRate = 1;
        gm->baseMGridIndex = 4;
        coins = managers->AddComponent<game::CoinsManager>();
    }
    ~EconomyWorld() override {
        platform::Resources::Unregister("GameData");
        platform::SettingsStore::SetCurrent(nullptr);
    }

    platform::SettingsStore store;
    game::GameManager* gm = nullptr;
    game::CoinsManager* coins = nullptr;
};

}  // namespace economy_tests
