#pragma once
// Runs timed routines for plain objects, which cannot own one. Made on first use, kept across
// scene loads; its routines keep running after the scene that started them is gone.
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace game {

class RoutineRunner : public platform::Component {
    PLATFORM_COMPONENT(RoutineRunner)
public:
    // Creates the runner when there is none (never made, or destroyed). nullptr without an engine.
    static RoutineRunner* Instance();

    platform::RoutineId RunRoutine(platform::Routine routine) { return StartRoutine(std::move(routine)); }

private:
    static inline platform::Ref<RoutineRunner> _instance;
};

}  // namespace game
