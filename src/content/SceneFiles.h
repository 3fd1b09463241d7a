#pragma once
// Content of the start-up scene and of a level scene, read from their files, and the builders that
// turn it into scene objects.
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/Color.h"
#include "platform/ContentFile.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Vector.h"

namespace game {

struct StartupContent {
    platform::Color fadecolor = platform::Color::Black();
};

struct PoolContent {
    ObjectPoolTypes objectPoolType = ObjectPoolTypes::Shooter;
    platform::Ref<platform::GameObject> objectTemplate;
    int count = 0;
    std::string poolParent;  // a root object of the level made to hold the pool; "" for none
};

struct LevelContent {
    int baseCastleHealth = 0;
    float baseMeatRate = 0;
    int baseMGridIndex = 0;
    platform::Vector3 playerCastle{0, 0, 0};
    platform::Vector3 enemyCastle{0, 0, 0};
    int enemyCastleHealth = 0;  // 0: the enemy castle takes the persisted castle health
    std::vector<PoolContent> pools;
};

// nullopt after the file's one error line.
std::optional<StartupContent> ReadStartupContent(const platform::ContentFile& file);
// Pool templates are looked up by name among `templates`' root objects.
std::optional<LevelContent> ReadLevelContent(const platform::ContentFile& file,
                                             const platform::Scene& templates);

void BuildStartupScene(platform::Scene& scene, const StartupContent& content);
void BuildLevelScene(platform::Scene& scene, const LevelContent& content);

}  // namespace game
