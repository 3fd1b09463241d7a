#pragma once
// A free spawner for trying things out: while the primary pointer is held during the battle it
// places a copy of its template under the pointer every spawnInterval seconds, charging nothing.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace game {

class ContinuousTroopSpawnerUsingMouseEvents : public platform::Component {
    PLATFORM_COMPONENT(ContinuousTroopSpawnerUsingMouseEvents)
public:
    platform::Ref<platform::GameObject> troopTemplate;
    float spawnInterval = 0.5f;
    float spawnZOffset = 10;  // depth in front of the camera for the screen-to-world conversion
    float spawnTimer = 0;
    bool isSpawning = false;

protected:
    void OnUpdate() override;

private:
    void PlaceTroop();
};

}  // namespace game
