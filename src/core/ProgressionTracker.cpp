/*
 * Adds up frame time and, each time the interval is reached, moves the stored level on by one and
 * reports it to the publisher. FireStartEvents reports the current level as started without
 * changing it.
 */
#include "core/ProgressionTracker.h"

#include "platform/Engine.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"

namespace game {

using platform::SettingsStore;

int ProgressionTracker::Level() const {
    // The ceiling keeps the level-ups' additions from overflowing.
    return SettingsStore::Current().GetInt(LevelKey, 1, 1, 1000000);
}

void ProgressionTracker::SetLevel(int value) {
    SettingsStore::Current().SetInt(LevelKey, value);
    // Read back through Level(), so the field holds the value after its limits are applied.
    _Level = Level();
}

void ProgressionTracker::OnCreate() {
    if (platform::Engine* e = platform::Engine::Current()) e->DontDestroyOnLoad(gameObject());
    _progressionTracker = this;
}

void ProgressionTracker::OnStart() {
    _Level = Level();
    PassedLevelone = _Level > 1;
}

void ProgressionTracker::OnUpdate() {
    timer += platform::Time::deltaTime();
    // A timer of 299.99 plus a 0.02 frame levels up once and restarts from 0.
    if (timer >= static_cast<float>(executionInterval)) {
        LevelUp();
        timer = 0;  // what ran past the interval is dropped
    }
}

void ProgressionTracker::LevelUp() {
    // Read once, before storing: at level 4 it reports 4 completed, stores 5, then reports 5
    // started.
    const int level = Level();
    parameters = {{"Level", level}};
    platform::Publishing::MissionComplete(parameters);
    SetLevel(level + 1);
    parameters = {{"Level", level + 1}};
    platform::Publishing::MissionStarted(level + 1, parameters);
}

void ProgressionTracker::FireStartEvents() {
    const int level = Level();
    parameters = {{"Level", level}};
    platform::Publishing::MissionStarted(level, parameters);
}

bool ProgressionTracker::CallMethod(std::string_view name) {
    if (name == "LevelUp") return LevelUp(), true;
    if (name == "FireStartEvents") return FireStartEvents(), true;
    return Component::CallMethod(name);
}

}  // namespace game
