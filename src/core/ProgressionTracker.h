#pragma once
// Progress as the publisher sees it: a tracking level ends after every 300 s of game time, whatever
// the battles do, and is reported as completed with the next one as started. The tracking level is
// stored; the time towards the next one is not. One tracker lives for the whole run.
#include <string_view>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Services.h"

namespace game {

class ProgressionTracker : public platform::Component {
    PLATFORM_COMPONENT(ProgressionTracker)
public:
    static constexpr std::string_view LevelKey = "LevelBasedOnCharacter";

    static ProgressionTracker* progressionTracker() { return _progressionTracker.get(); }

    platform::EventParams parameters;
    int _Level = 0;
    platform::Event<int> OnLevelUp;
    bool PassedLevelone = false;
    int executionInterval = 300;
    float timer = 0;

    // "LevelBasedOnCharacter", 1 when absent. Setting stores it and refreshes `_Level`.
    int Level() const;
    void SetLevel(int value);

    void LevelUp();
    void FireStartEvents();

    bool CallMethod(std::string_view name) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    static inline platform::Ref<ProgressionTracker> _progressionTracker;
};

}  // namespace game
