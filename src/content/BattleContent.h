#pragma once
// The battle every level shares, from content/battle.json and the unit and skin files it names:
// load it once (it builds the unit, castle and projectile templates into Engine::Templates()), then
// BuildBattle fills each level scene with its castles, camera, ground, managers and the zombies the
// level places itself.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/CastleTemplates.h"
#include "content/SceneFiles.h"
#include "content/SkinContent.h"
#include "content/UnitTemplates.h"
#include "core/Enums.h"
#include "platform/Color.h"
#include "platform/ContentFile.h"
#include "platform/Engine.h"
#include "platform/Ref.h"
#include "platform/Vector.h"

namespace game {

// A zombie the level puts on the field itself; it joins the battle when the battle starts.
// Like every unit waiting for the battle, it starts at level 0.
struct ZombiePlacement {
    CharacterType kind = CharacterType::Melee;  // the chapter's skin slot it wears
    platform::Vector2 at{0, 0};
};

struct LevelBattleContent {
    platform::Vector3 playerCastle{0, -8, 0};
    platform::Vector3 enemyCastle{0, 8, 0};
    int enemyCastleHealth = 0;  // 0: the persisted castle health, as the player's castle
    int chapter = 0;
    std::vector<ZombiePlacement> zombies;
};

struct FloatingTextSettings {
    int count = 6;
    float fontSize = 0.7f;
    platform::Color color = platform::Color::White();
    platform::Color outlineColor = platform::Color::Black();
    float screenTop = 0;  // canvas height the texts stay under (the HUD's top bar); 0: anywhere
};

struct AudioSettings {
    std::vector<std::string> ZombieSounds;
    std::map<std::string, std::vector<std::string>, std::less<>> weaponSounds;  // by audiomanager's field
    std::string PickObject, DropSound, Upgrade, DestroyClip, StartGameSound;
};

// What a chapter's skin file may add to the battle's look: its own field, sky and enemy castle, the
// music theme its levels play (content/music.json), and its art on the level map. Left out, each is
// the battle's own (the map draws a plain band).
struct ChapterScenery {
    std::string field;
    std::optional<platform::Color> background;
    std::string enemyCastle;
    std::string music;
    std::string map;  // the chapter's band on the level map
};

// What LoadBattleContent read and built.
struct BattleAssets {
    float orthographicSize = 12.5f;
    platform::Vector2 cameraAt{0, 0};
    platform::Color background{0.35f, 0.62f, 0.25f};
    std::string fieldSprite;
    platform::Vector2 fieldSize{14, 26};
    UnitDataTable units;
    std::map<std::string, UnitDefinition, std::less<>> kinds;  // every unit file, by name
    std::vector<LevelSkinRef> chapters;
    std::vector<ChapterScenery> scenery;  // one per chapter, in the same order
    AudioSettings audio;
    FloatingTextSettings texts;
    // What every level has unless its file says otherwise (battle.json's "levels"), with a pool of
    // every unit and projectile template.
    LevelContent levelDefaults;
    platform::Ref<platform::GameObject> playerCastle, enemyCastle, zombie, poolManager;
};

// Reads CONTENT/battle.json and what it names, and builds the templates. Call once per engine,
// before the level files are read (their pools name these templates). False after one error line.
bool LoadBattleContent(platform::Engine& engine, const std::string& contentDir);
// The assets of the last successful load, or nullptr.
const BattleAssets* LoadedBattle();

// A level file's optional "battle" section: {"chapter": 0, "zombies": [{"kind": "Melee", "at": [x, y]}]}.
// Absent, it is chapter 0 with no zombies of its own. Castle positions are the caller's. Problems (a
// chapter the skins do not have, a placement whose kind has no skin in it) are reported on the
// node's file: refuse the level when it is not Ok(). nullopt only when the section is not an object
// or the battle content is not loaded.
std::optional<LevelBattleContent> ReadLevelBattleContent(const platform::ContentNode& battle);

// Places castles, camera, ground, PoolManager, audio manager, coin account and floating texts, and
// the level's own zombies, and points the level's GameManager at the castles and the camera.
// False (one error line, nothing built) without loaded battle content or without a GameManager.
bool BuildBattle(platform::Scene& level, const LevelBattleContent& content);

}  // namespace game
