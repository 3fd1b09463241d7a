#pragma once
#include "core/Singleton.h"

namespace game {

// Completed by the canvas and tutorial work.
class TutorialManager : public Singleton<TutorialManager> {
    PLATFORM_COMPONENT(TutorialManager)
public:
    // Settings-store integer "TutorialIndex", 0 until the tutorial has been shown. Static: it is
    // store-backed only, so it reads the same with or without a manager in the scene.
    static int TutorialIndex();
    static void SetTutorialIndex(int value);
};

}  // namespace game
