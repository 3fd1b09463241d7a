#pragma once
// Floating texts of the scene (the castle's damage numbers): a fixed set prepared with the scene,
// reused through a queue; a request while every text is showing is dropped.
#include <string>
#include <vector>

#include "core/CharacterEvent.h"
#include "core/Enums.h"
#include "core/Singleton.h"
#include "platform/Ref.h"
#include "platform/Vector.h"
#include "pooling/RingQueue.h"
#include "presentation/FloatingTet.h"

namespace game {

class FloatingTextManager : public Singleton<FloatingTextManager> {
    PLATFORM_COMPONENT(FloatingTextManager)
public:
    std::vector<platform::Ref<FloatingTet>> floatingtextsDefined;
    RingQueue<platform::Ref<FloatingTet>> floatingTets;
    CharacterEvent OnZombiesKilled;
    // Texts stand under this height of the screen canvas, clear of the HUD's top bar; 0: anywhere.
    float screenTop = 0;

    void SpawnText(const platform::Vector3& pos, const std::string& text);

protected:
    void OnStart() override;
};

}  // namespace game
