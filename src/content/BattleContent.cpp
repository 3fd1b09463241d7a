/*
 * Turns the content directory into templates and settings a level can be filled from, then fills
 * levels from them. LoadBattleContent reads battle.json and the unit and chapter files it needs,
 * gathering errors on each file, and builds templates only once battle.json has passed its last
 * check. The result is a BattleAssets held in one static pointer, which the other entry points
 * reach through LoadedBattle. ReadLevelBattleContent checks a level's battle section against those
 * assets, and BuildBattle copies the templates into the level's scene. The load must therefore
 * have succeeded before a level with a battle section is read or built.
 */
#include "content/BattleContent.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "content/BattleLayers.h"
#include "content/ContentLimits.h"
#include "content/DeploymentContent.h"
#include "content/ProjectileTemplates.h"
#include "content/WaveContent.h"
#include "core/GameManager.h"
#include "core/PoolTypes.h"
#include "economy/CoinsManager.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/SpriteCache.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "pooling/PoolManager.h"
#include "presentation/DepthSorter.h"
#include "presentation/FloatingTet.h"
#include "presentation/FloatingTextManager.h"
#include "presentation/SkinManager.h"
#include "presentation/audiomanager.h"
#include "units/CastleHandler.h"
#include "units/CharacterHandler.h"
#include "weapons/BulletBaseClass.h"

namespace game {

namespace fs = std::filesystem;
using platform::ContentFile;
using platform::ContentNode;
using platform::GameObject;
using platform::Log;
using platform::Vector2;
using platform::Vector3;

namespace {

// Holds the one loaded battle for the whole process. It is null until a load reaches its end, and
// a load that fails earlier leaves the previous battle in place.
std::shared_ptr<BattleAssets>& Loaded() {
    static std::shared_ptr<BattleAssets> assets;
    return assets;
}

// File names come from content: plain names only, no paths.
bool PlainName(const std::string& name) {
    // Neither a dot nor a slash passes, so a name such as "../x" cannot lead out of the folder it
    // is joined to. The cast to unsigned char is needed because std::isalnum is undefined for
    // negative values, which bytes above 127 are where char is signed.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// The file is opened under dir but labelled "content/..." so messages read the same wherever the
// content directory lies.
std::optional<ContentFile> Open(const std::string& dir, const std::string& relative) {
    return ContentFile::Load((fs::path(dir) / relative).string(), "content/" + relative);
}

// A badly formed name is reported and dropped, so after an error the result can be shorter than
// the list and its indices no longer match the node's. Callers must see the file still Ok before
// they pair the two by index.
std::vector<std::string> Names(const ContentNode& list) {
    std::vector<std::string> out;
    if (!list.RequireArray() || !AtMost(list, MaxFiles)) return out;
    for (ContentNode n : list.Elements()) {
        std::string name = n.RequiredString();
        if (!name.empty() && !PlainName(name)) {
            n.ErrorExpected("a plain file name (letters, digits, _ and -)");
            continue;
        }
        out.push_back(std::move(name));
    }
    return out;
}

// The kinds: every .json file of CONTENT/units, by name. nullopt after one error line.
std::optional<std::vector<std::string>> UnitFiles(const std::string& contentDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms are used so that a missing folder or a failing step does not throw.
    // Either one sets ec and ends the loop, which is why ec is looked at again after it: names
    // gathered before the failure are not returned as if they were the full list.
    for (fs::directory_iterator it(fs::path(contentDir) / "units", ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json") continue;
        const std::string name = p.stem().string();
        if (!PlainName(name)) {
            Log::Error("content/units/" + p.filename().string() +
                       ": not a plain file name (letters, digits, _ and -)");
            return std::nullopt;
        }
        names.push_back(name);
    }
    if (ec) {
        Log::Error("content/units: cannot list the unit files (" + ec.message() + ")");
        return std::nullopt;
    }
    if (names.size() > MaxFiles) {
        Log::Error("content/units: expected at most " + std::to_string(MaxFiles) + " unit files, got " +
                   std::to_string(names.size()));
        return std::nullopt;
    }
    // Directory order is unspecified. Sorting gives the units, and so their pools, the same order
    // on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// A list over the limit gives no clips at all, not its first MaxNames.
std::vector<std::string> Clips(const ContentNode& list) {
    std::vector<std::string> out;
    if (!AtMost(list, MaxNames)) return out;
    for (ContentNode n : list.Elements()) out.push_back(n.RequiredString());
    return out;
}

// The kinds a chapter has skin slots for (troop-only kinds are refused), in the slots' order.
constexpr auto SlotKinds = [] {
    // Built at compile time from SkinSlots, so a slot added there becomes an accepted kind here
    // with no second list to keep in step.
    CharacterType kinds[std::size(SkinSlots)]{};
    for (std::size_t i = 0; i < std::size(SkinSlots); ++i) kinds[i] = SkinSlots[i].kind;
    return platform::NamesFor(kinds);
}();

// A chapter's own field, sky and enemy castle; what it leaves out is the battle's.
ChapterScenery ReadScenery(const ContentNode& node) {
    // Starts with nothing set, which is also the answer for a chapter without scenery. BuildBattle
    // tests each part by itself, so a chapter may replace its field and keep the battle's castle.
    ChapterScenery look;
    if (!node.Exists() || !node.RequireObject()) return look;
    // A refused name is still returned. It is the error noted on the node that stops the load, at
    // the Ok() check after the chapter's file is read.
    auto art = [](const ContentNode& n) {
        std::string name = n.String("");
        if (!name.empty() && !platform::SpriteCache::IsSafeName(name))
            n.ErrorExpected("an art name (letters, digits, _ - . and / between parts)");
        return name;
    };
    look.field = art(node["field"]);
    look.enemyCastle = art(node["enemyCastle"]);
    look.map = art(node["map"]);
    // Set only when the key is there, since ColorValue gives a colour in either case. Without this
    // test a chapter that names no background would turn black in place of taking the battle's.
    if (node["background"].Exists())
        look.background = node["background"].ColorValue(platform::Color::Black());
    return look;
}

}  // namespace

// The pointer does not own the assets. The next successful load replaces them, so don't keep it
// across a call to LoadBattleContent.
const BattleAssets* LoadedBattle() {
    return Loaded().get();
}

// Runs in three stages: read and check, build the templates, publish. Files that cannot be used
// end it at once, while many errors inside battle.json are left to add up so one run reports
// several. The engine must already have its physics system, as the templates are built with its
// layers.
bool LoadBattleContent(platform::Engine& engine, const std::string& contentDir) {
    platform::PhysicsSystem* physics = engine.GetSystem<platform::PhysicsSystem>();
    if (!physics) {
        Log::Error("battle content: no physics system to take the layers from");
        return false;
    }
    const BattleLayers layers = FindBattleLayers(*physics);
    if (!layers.Complete()) return false;

    auto file = Open(contentDir, "battle.json");
    if (!file) return false;
    ContentNode root = file->Root();
    if (!root.RequireObject()) return false;

    auto assets = std::make_shared<BattleAssets>();
    // Half the field's extents, read first because they bound the camera here and go on to the
    // wave and level readers below.
    const Vector2 half = FieldHalf(root);
    ContentNode camera = root["camera"];
    if (camera.RequireObject()) {
        assets->orthographicSize = camera["orthographicSize"].RequiredRange(1, 200);
        assets->cameraAt = camera["position"].Vec2In(-half, half, {0, 0});
        assets->background = camera["background"].ColorValue(assets->background);
    }
    ContentNode field = root["field"];
    if (field.RequireObject()) {
        assets->fieldSprite = field["sprite"].RequiredString();
        assets->fieldSize = field["size"].RequiredVec2In({1, 1}, {MaxFieldSize, MaxFieldSize});
    }

    // Every unit and projectile template has a pool: the units' in their files' order, then the
    // projectiles' in battle.json's. Its "levels" section gives their counts.
    struct PoolOwner {
        std::string unit, projectile;  // one of them: the unit file's name, or the projectile's
    };
    // Runs parallel to defaults.pools: owners[i] says whose template pool i copies. The deck check
    // and the step that fills objectTemplate both rely on this, so add pools only through addPool
    // and keep their order.
    std::vector<PoolOwner> owners;
    LevelContent& defaults = assets->levelDefaults;
    // A second claim on a pool type is reported at the claimant's own node and adds to neither
    // list. If units a and b both ask for the Archer pool, a keeps it and the error at b names a.
    auto addPool = [&](ObjectPoolTypes type, PoolOwner owner, const ContentNode& at) {
        for (std::size_t i = 0; i < defaults.pools.size(); ++i)
            if (defaults.pools[i].objectPoolType == type) {
                const PoolOwner& first = owners[i];
                at.Error("its pool " + platform::Quoted(PoolTypeName(type)) + " is already " +
                         platform::Quoted(first.unit.empty() ? first.projectile : first.unit) +
                         "'s: a pool copies one template");
                return;
            }
        defaults.pools.emplace_back().objectPoolType = type;
        owners.push_back(std::move(owner));
    };
    // Unit definitions first: skins point at them. Every file of units/ is a kind.
    std::map<std::string, UnitDefinition, std::less<>> definitions;
    std::optional<std::vector<std::string>> unitNames = UnitFiles(contentDir);
    if (!unitNames) return false;
    for (const std::string& name : *unitNames) {
        auto unitFile = Open(contentDir, "units/" + name + ".json");
        if (!unitFile) return false;
        auto def = ReadUnitDefinition(*unitFile, name);
        if (!def) return false;
        // A unit without a template is still a kind that skins can refer to, but it gets no pool
        // and no template is built for it.
        if (def->templ)
            addPool(def->templ->objectPoolType, {name, {}}, unitFile->Root()["template"]["objectPoolType"]);
        if (!unitFile->Ok()) return false;
        // The data has to be taken before the next line moves the definition away.
        assets->units[name] = def->data;
        definitions.emplace(name, std::move(*def));
    }
    if (!file->Ok()) return false;  // a refused list: the files that depend on it would only add lines
    ContentNode zombieNode = root["zombieTemplate"];
    const std::string zombieName = zombieNode.RequiredString();
    auto zombieDef = definitions.find(zombieName);
    // A template is required, not just a known unit, because the zombie's handler is used without
    // a null check once the templates are built. Testing Ok() first avoids a second error for a
    // name that was already refused.
    if (file->Ok() && (zombieDef == definitions.end() || !zombieDef->second.templ))
        zombieNode.Error("expected a unit of units/ with a template, got \"" + zombieName + "\"");

    ContentNode chapters = root["chapters"];
    for (const std::string& name : Names(chapters)) {
        auto skinFile = Open(contentDir, "skins/" + name + ".json");
        if (!skinFile) return false;
        LevelSkinRef chapter = ReadChapterSkins(*skinFile, assets->units);
        if (!chapter) return false;
        ChapterScenery look = ReadScenery(skinFile->Root()["scenery"]);
        look.music = skinFile->Root()["music"].String("");
        // A misspelt theme only leaves the chapter silent: a warning, once there is music to look in.
        const platform::Audio& audio = platform::Audio::Current();
        if (!look.music.empty() && !audio.ThemeNames().empty() && !audio.HasTheme(look.music) &&
            !audio.HasClip(look.music))
            Log::Warning(skinFile->Name() + ": music: no theme or clip named " +
                         platform::Quoted(look.music));
        if (!skinFile->Ok()) return false;
        // Chapters and scenery are filled side by side, so one chapter number indexes both.
        assets->chapters.push_back(std::move(chapter));
        assets->scenery.push_back(std::move(look));
    }
    // The wave enemies of a chapter's levels wear its melee skin.
    if (file->Ok() && assets->chapters.empty()) chapters.Error("expected at least one chapter");
    // The Ok() test comes first in the condition because chapters[i] matches assets->chapters[i]
    // only if no name was dropped from the list. It also ends the loop after the first chapter
    // found without the skin.
    for (std::size_t i = 0; file->Ok() && i < assets->chapters.size(); ++i)
        if (!assets->chapters[i]->Melee)
            chapters[i].Error("the chapter has no Melee skin: the wave zombies of its levels wear it");

    CastleSpec playerSpec, enemySpec;
    ContentNode castles = root["castles"];
    if (castles.RequireObject()) {
        playerSpec = ReadCastleSpec(castles["player"]);
        enemySpec = ReadCastleSpec(castles["enemy"]);
        // Only the player's castle has to have a cannon; the enemy's may do without.
        if (file->Ok() && !playerSpec.cannon) castles["player"]["cannon"].Error("missing");
    }

    std::vector<ProjectileSpec> projectiles;
    ContentNode shots = root["projectiles"];
    // Members whose name starts with an underscore are skipped, so they make no projectile, take
    // no pool and cannot be named by a weapon.
    if (shots.RequireObject() && AtMost(shots, MaxNames))
        for (const auto& [name, node] : shots.Members())
            if (name.empty() || name[0] != '_') projectiles.push_back(ReadProjectileSpec(node, name));

    std::map<std::string, std::string> weapons;
    ContentNode weaponNode = root["weapons"];
    // Each queue names the projectile it fires. An empty or absent name is allowed and counts as
    // known; it leaves the queue with no template. Any other name must be one of the projectiles
    // just read, as the later lookup by name does not check again.
    for (const PoolManager::Queue& q : PoolManager::Queues) {
        ContentNode n = weaponNode[q.templateField];
        std::string name = n.String("");
        bool known = name.empty();
        for (const ProjectileSpec& p : projectiles) known = known || p.name == name;
        if (!known) n.Error("no projectile named \"" + name + "\"");
        weapons[q.templateField] = name;
    }

    ContentNode audio = root["audio"];
    if (audio.RequireObject()) {
        AudioSettings& a = assets->audio;
        a.ZombieSounds = Clips(audio["ZombieSounds"]);
        for (const audiomanager::WeaponSoundList& row : audiomanager::WeaponSoundLists)
            a.weaponSounds[row.field] = Clips(audio[row.field]);
        a.PickObject = audio["PickObject"].String("");
        a.DropSound = audio["DropSound"].String("");
        a.Upgrade = audio["Upgrade"].String("");
        a.DestroyClip = audio["DestroyClip"].String("");
        a.StartGameSound = audio["StartGameSound"].String("");
    }
    // How each unit level looks, the same for every kind.
    auto tiers = std::make_shared<std::vector<TierLook>>();
    // The list is optional and stays empty without it. Each scale is held to 0.5 to 3 and is 1
    // when left out; the one list is then shared by all the unit templates.
    if (ContentNode list = root["tiers"]; list.Exists() && list.RequireArray() && AtMost(list, 64)) {
        for (ContentNode n : list.Elements()) {
            TierLook look;
            look.scale = n["scale"].Range(0.5f, 3, 1);
            look.badge = n["badge"].String("");
            tiers->push_back(std::move(look));
        }
    }
    ContentNode texts = root["floatingTexts"];
    if (texts.Exists()) {
        // Each fallback is the value the settings already hold, so a key left out keeps its
        // default.
        assets->texts.count = texts["count"].IntRange(0, 64, assets->texts.count);
        assets->texts.fontSize = texts["fontSize"].Range(0.05f, 10, assets->texts.fontSize);
        assets->texts.color = texts["color"].ColorValue(assets->texts.color);
        assets->texts.outlineColor = texts["outlineColor"].ColorValue(assets->texts.outlineColor);
        assets->texts.screenTop = texts["screenTop"].Range(0, 1920, assets->texts.screenTop);
    }
    ReadSharedWaveContent(*file, half);
    const DeploymentSpec deployment = ReadDeploymentContent(root, definitions);

    // Projectile pools are added after the units' and before the levels section is read, since
    // that section is given the list of pools to set counts for.
    for (const ProjectileSpec& p : projectiles) addPool(p.objectPoolType, {{}, p.name}, shots[p.name]);
    if (auto levels = ReadLevelSettings(root["levels"], defaults, true, half)) defaults = std::move(*levels);
    // A card takes its troop from the pool its unit file's troopPoolType names: that troop's own.
    for (std::size_t i = 0; i < deployment.deck.size() && file->Ok(); ++i) {
        // Matching the pool type alone is not enough; the pool's owner must be the card's unit
        // too. A card for unit a whose troopPoolType is Archer fails if the Archer pool belongs to
        // unit b, because the card would then deploy b.
        bool pooled = false;
        for (std::size_t p = 0; p < defaults.pools.size(); ++p)
            pooled = pooled || (defaults.pools[p].objectPoolType == deployment.deck[i].troopPoolType &&
                                owners[p].unit == deployment.deckUnits[i]);
        if (!pooled)
            root["troopDeck"]["cards"][i]["unit"].Error(
                "the troop's troopPoolType " +
                platform::Quoted(PoolTypeName(deployment.deck[i].troopPoolType)) +
                " is not the pool of its template (objectPoolType)");
    }
    // The last check on battle.json. The building below looks names up without testing them, so a
    // check on content belongs above this line.
    if (!file->Ok()) return false;

    // Everything read: build the templates.
    platform::Scene& templates = engine.Templates();
    // Keyed by the projectile's name, as the pools' owners and the weapons' fields both refer to
    // projectiles that way.
    std::map<std::string, BulletBaseClass*> built;
    for (const ProjectileSpec& p : projectiles)
        built[p.name] = BuildProjectileTemplate(templates, p, layers)->GetComponent<BulletBaseClass>();
    std::map<std::string, CharacterHandler*> units;
    for (auto& [name, def] : definitions) {
        if (!def.templ) continue;
        GameObject* t = BuildUnitTemplate(templates, *def.templ, def.data, layers, tiers);
        units[name] = t->GetComponent<CharacterHandler>();
    }
    if (!BuildDeploymentTemplates(deployment, *physics, definitions)) return false;
    // Gives each pool the object it copies. An empty unit name marks a projectile's pool. It has
    // to wait until both kinds of template are built.
    for (std::size_t i = 0; i < owners.size(); ++i)
        defaults.pools[i].objectTemplate = owners[i].unit.empty() ? built[owners[i].projectile]->gameObject()
                                                                  : units[owners[i].unit]->gameObject();
    CharacterHandler* zombie = units[zombieName];
    // The zombie template carries every chapter's skins, so its copies can be dressed for
    // whichever chapter the level uses.
    zombie->SkinsManager->chapterSkins = assets->chapters;
    assets->zombie = zombie->gameObject();
    assets->playerCastle = BuildCastleTemplate(templates, playerSpec, CharacterTeam::PlayerTeam, layers);
    assets->enemyCastle = BuildCastleTemplate(templates, enemySpec, CharacterTeam::EnemyTeam, layers);

    GameObject* puffObj = templates.CreateObject("DeathPuff");
    auto* puff = puffObj->AddComponent<platform::ParticleEffect>();
    puff->sprite = "fx_smoke";
    puff->count = 8;
    puff->sortingLayer = DepthSorter::OverlayLayer;
    puffObj->SetActive(false);

    GameObject* managerObj = templates.CreateObject("PoolManager");
    auto* manager = managerObj->AddComponent<PoolManager>();
    // Null for a queue that has no projectile named.
    auto shot = [&](const char* field) -> BulletBaseClass* {
        const std::string& name = weapons[field];
        return name.empty() ? nullptr : built[name];
    };
    for (const PoolManager::Queue& q : PoolManager::Queues) manager->*q.templ = shot(q.templateField);
    // Pool types are not shared between units, so at most one can match. A match on the enemy's
    // team is passed over, and the field then stays null.
    auto unitOfPool = [&](ObjectPoolTypes type) -> CharacterHandler* {
        for (auto& [name, u] : units)
            if (u->objectPoolType == type && u->characterTeam == CharacterTeam::PlayerTeam) return u;
        return nullptr;
    };
    manager->shooterCharacter = unitOfPool(ObjectPoolTypes::Shooter);
    manager->meleeCaracter = unitOfPool(ObjectPoolTypes::Tank);
    manager->archerCharacter = unitOfPool(ObjectPoolTypes::Archer);
    manager->rocketLauncherCharacter = unitOfPool(ObjectPoolTypes::RocketLauncher);
    manager->deathParticleTemplate = puffObj;
    // The template is kept switched off; BuildBattle switches on the copy it makes in the level.
    managerObj->SetActive(false);
    assets->poolManager = managerObj;

    // Copied, not moved, because the log line below still counts the definitions.
    assets->kinds = definitions;
    // Published last, when nothing can fail any more. The move empties assets, so the log line
    // reads the chapters through Loaded().
    Loaded() = std::move(assets);
    Log::Info("battle content: " + std::to_string(definitions.size()) + " units, " +
              std::to_string(Loaded()->chapters.size()) + " chapters, " + std::to_string(projectiles.size()) +
              " projectiles");
    return true;
}

// No battle section gives the default content, not a failure. nullopt means reading had to stop; a
// wrong chapter or kind is only noted on its node and the content is still returned, so the caller
// must also look at the file's errors.
std::optional<LevelBattleContent> ReadLevelBattleContent(const ContentNode& battle) {
    LevelBattleContent c;
    if (!battle.Exists()) return c;
    if (!battle.RequireObject()) return std::nullopt;
    const BattleAssets* assets = LoadedBattle();
    if (!assets) {
        battle.Error("the battle content is not loaded");
        return std::nullopt;
    }
    const int chapters = static_cast<int>(assets->chapters.size());
    ContentNode chapterNode = battle["chapter"];
    c.chapter = chapterNode.Int(0);
    // Chapters count from 0, so with three loaded 0 to 2 are accepted and 3 is an error. The
    // zombies are still read after a bad chapter, but their skins are not looked up, since the
    // number cannot index the list.
    bool usable = true;
    if (c.chapter < 0 || c.chapter >= chapters) {
        chapterNode.Error("expected a chapter from 0 to " + std::to_string(chapters - 1) + ", got " +
                          std::to_string(c.chapter));
        usable = false;
    }
    const ContentNode zombies = battle["zombies"];
    if (!AtMost(zombies, MaxPlacedZombies)) return std::nullopt;
    for (ContentNode z : zombies.Elements()) {
        ZombiePlacement p;
        ContentNode kind = z["kind"];
        p.kind = kind.RequiredEnum(SlotKinds);
        p.at = RequiredFieldPosition(z["at"], FieldHalf());
        bool hasSlot = false;
        if (usable && !SkinForKind(*assets->chapters[static_cast<std::size_t>(c.chapter)], p.kind, hasSlot))
            kind.Error("chapter " + std::to_string(c.chapter) + " has no skin for this kind");
        c.zombies.push_back(p);
    }
    return c;
}

// The tests that can return false come before any change to the level, so a refused level is left
// as it was. The level must already hold a GameManager, which is handed the camera and castles
// made here.
bool BuildBattle(platform::Scene& level, const LevelBattleContent& content) {
    const BattleAssets* assets = LoadedBattle();
    if (!assets || !assets->playerCastle || !assets->enemyCastle || !assets->zombie || !assets->poolManager) {
        Log::Error("BuildBattle: the battle content is not loaded");
        return false;
    }
    GameManager* gm = level.FindObjectOfType<GameManager>(true);
    if (!gm) {
        Log::Error("BuildBattle: the level has no GameManager");
        return false;
    }
    if (platform::PhysicsSystem* physics = platform::PhysicsSystem::Current())
        ConfigureBattleLayers(*physics);

    // Bare markers a level may hold where its castles stand give way to the real ones.
    for (const char* name : {"PlayerCastle", "EnemyCastle"})
        if (GameObject* marker = level.Find(name); marker && !marker->GetComponent<CastleHandler>())
            level.Destroy(marker);

    // Null for a chapter outside the list. The field, background, castle picture and music then
    // all come from the battle's own settings.
    const ChapterScenery* look =
        content.chapter >= 0 && content.chapter < static_cast<int>(assets->scenery.size())
            ? &assets->scenery[static_cast<std::size_t>(content.chapter)]
            : nullptr;

    GameObject* camObj = level.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->SetPosition(Vector3(assets->cameraAt, -10));
    auto* cam = camObj->AddComponent<platform::Camera>();
    cam->orthographicSize = assets->orthographicSize;
    cam->backgroundColor = look && look->background ? *look->background : assets->background;
    gm->mainCam = cam;

    GameObject* fieldObj = level.CreateObject("Field");
    auto* ground = fieldObj->AddComponent<platform::SpriteRenderer>();
    ground->SetSprite(look && !look->field.empty() ? look->field : assets->fieldSprite);
    ground->size = assets->fieldSize;
    // Far below the other layers used here, so the ground is drawn under them.
    ground->sortingLayer = -100000;

    // The identity rotation; the first number is w.
    const platform::Quaternion none(1, 0, 0, 0);
    GameObject* player = level.Instantiate(assets->playerCastle.get(), content.playerCastle, none);
    GameObject* enemy = level.Instantiate(assets->enemyCastle.get(), content.enemyCastle, none);
    player->SetActive(true);
    enemy->SetActive(true);
    // Both fields refer to the player's castle; the enemy's has a field of its own.
    gm->castleHandler = gm->baseCastle = player->GetComponent<CastleHandler>();
    gm->enemyCastle = enemy->GetComponent<CastleHandler>();
    // The castle's picture is its "Art" child, which its clips move (CastleTemplates.cpp).
    if (look && !look->enemyCastle.empty())
        if (platform::Transform* artObj = enemy->transform()->Find("Art"))
            if (auto* art = artObj->gameObject()->GetComponent<platform::SpriteRenderer>())
                art->SetSprite(look->enemyCastle);
    // Health comes from the level, not from the castle's template, so levels can share one enemy
    // castle and differ in how strong it is.
    if (auto* e = enemy->GetComponent<CastleHandler>())
        e->designedHealth = static_cast<float>(content.enemyCastleHealth);

    // The copy comes from a template that is switched off, so it has to be switched on here.
    level.Instantiate(assets->poolManager.get())->SetActive(true);

    auto* sound = level.CreateObject("AudioManager")->AddComponent<audiomanager>();
    const AudioSettings& a = assets->audio;
    sound->ZombieSounds = a.ZombieSounds;
    sound->PickObject = a.PickObject;
    sound->DropSound = a.DropSound;
    sound->Upgrade = a.Upgrade;
    sound->DestroyClip = a.DestroyClip;
    // A chapter's music takes the place of the battle's start sound.
    sound->StartGameSound = look && !look->music.empty() ? look->music : a.StartGameSound;
    // Each row pairs a content field with a member of audiomanager. The loader fills the map from
    // the same table, so a new row needs no change in either place.
    for (const audiomanager::WeaponSoundList& row : audiomanager::WeaponSoundLists)
        if (auto clips = a.weaponSounds.find(row.field); clips != a.weaponSounds.end())
            sound->*row.clips = clips->second;

    // A level that brings its own CoinsManager keeps it; a second is not added.
    if (!level.FindObjectOfType<CoinsManager>(true))
        level.CreateObject("CoinsManager")->AddComponent<CoinsManager>();

    GameObject* textsObj = level.CreateObject("FloatingTexts");
    auto* texts = textsObj->AddComponent<FloatingTextManager>();
    texts->screenTop = assets->texts.screenTop;
    // Makes the whole stock of labels up front, switched off and listed with the manager. The
    // outline is 12% of the font size, so a size of 0.5 gives 0.06, and the layer is one above the
    // death puffs so smoke does not hide the numbers.
    for (int i = 0; i < assets->texts.count; ++i) {
        GameObject* t = level.CreateObject("FloatingText", textsObj->transform());
        auto* label = t->AddComponent<platform::TextLabel>();
        label->fontSize = assets->texts.fontSize;
        label->color = assets->texts.color;
        label->outline = assets->texts.fontSize * 0.12f;
        label->outlineColor = assets->texts.outlineColor;
        label->sortingLayer = DepthSorter::OverlayLayer + 1;
        auto* ft = t->AddComponent<FloatingTet>();
        ft->text = label;
        ft->textManager = texts;
        t->SetActive(false);
        texts->floatingtextsDefined.emplace_back(ft);
    }

    const LevelSkinData* chapter =
        content.chapter >= 0 && content.chapter < static_cast<int>(assets->chapters.size())
            ? assets->chapters[static_cast<std::size_t>(content.chapter)].get()
            : nullptr;
    int placed = 0;
    // A zombie whose skin cannot be found is logged and skipped while the rest are still placed.
    // If the second of three has no skin, the others become "Zombie 1" and "Zombie 2" and placed
    // ends at 2.
    for (const ZombiePlacement& p : content.zombies) {
        bool hasSlot = false;
        SkinRef skin = chapter ? SkinForKind(*chapter, p.kind, hasSlot) : nullptr;
        if (!skin) {
            Log::Error("BuildBattle: chapter " + std::to_string(content.chapter) +
                       " has no skin for a placed zombie");
            continue;
        }
        GameObject* z = level.Instantiate(assets->zombie.get(), Vector3(p.at, 0), none);
        z->name = "Zombie " + std::to_string(++placed);
        auto* unit = z->GetComponent<CharacterHandler>();
        // The skin and initOnStart are set before the copy is switched on, so the unit already has
        // both when it becomes active.
        unit->WearSkin(*skin);
        unit->initOnStart = true;
        z->SetActive(true);
    }
    // Added to the count the GameManager already has, and only for zombies really placed, so
    // skipped ones are not counted.
    gm->zombiesAtPeak += placed;
    return true;
}

}  // namespace game
