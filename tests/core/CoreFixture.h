#pragma once
// A fresh engine with an in-memory settings store and a private events file per test.
#include <unistd.h>

#include <string>

#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "support/TestWorld.h"

namespace core_tests {

class CoreWorld : public testing_support::TestWorld {
protected:
    CoreWorld() {
        store.Open(":memory:");
        platform::SettingsStore::SetCurrent(&store);
        platform::Services::SetEventsPath(::testing::TempDir() + "core_events_" + std::to_string(::getpid()) +
                                          ".jsonl");
        platform::Services::ClearRecentEvents();
    }
    ~CoreWorld() override {
        platform::SettingsStore::SetCurrent(nullptr);
        platform::Services::SetEventsPath({});
    }

    platform::SettingsStore store;
};

}  // namespace core_tests
