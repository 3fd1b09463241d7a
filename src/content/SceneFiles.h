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

// A level's settings. What every level shares is battle.json's "levels" section, read into the
// loaded battle's defaults; a level file says only what differs from them.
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
// `section` holds "gameManager", "castles" and "pools" objects; each setting it gives replaces the
// one of `base`, and one `base` does not have is refused. With `everySetting`, the game manager's
// and the castles' settings must all be there. Pools are named by their kind, each one of `base`'s:
// "Shooter": 150, or "Shooter": {"count": 150, "poolParent": "Troops"}. nullopt only when `section`
// is not an object; the problems are reported on its file.
// Castles must stand inside the field of half size `fieldHalf`.
std::optional<LevelContent> ReadLevelSettings(const platform::ContentNode& section, LevelContent base,
                                              bool everySetting, platform::Vector2 fieldHalf);
// A level file's settings over the loaded battle's (ReadLevelSettings).
std::optional<LevelContent> ReadLevelContent(const platform::ContentFile& file);

void BuildStartupScene(platform::Scene& scene, const StartupContent& content);
void BuildLevelScene(platform::Scene& scene, const LevelContent& content);

}  // namespace game
