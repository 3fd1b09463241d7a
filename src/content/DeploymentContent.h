#pragma once
// Troop deployment, from the "grid", "troopDeck", "cardBar" and "meat" sections of
// content/battle.json: the placement grid in front of the player's castle, the troops the cards
// deal (made draggable onto the grid), the card bar along the bottom of the screen and the meat
// label. Read with the battle, then built into every level scene.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/UnitTemplates.h"
#include "core/Data.h"
#include "platform/Color.h"
#include "platform/ContentFile.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Vector.h"

namespace game {

struct GridSpec {
    platform::Vector2 centre{0, -4};
    int rows = 3;
    int columns = 3;
    float spacing = 1.5f;
    platform::Vector2 cellSize{1.3f, 1.3f};
    std::string sprite;
    std::vector<int> activationOrder;  // cell numbers, row by row from the castle side
    platform::Color IdleColor{1, 1, 1, 0.5f};
    platform::Color FilledColor{0.5f, 1, 0.55f, 0.9f};
    platform::Color NotRightFitColor{1, 0.35f, 0.3f, 0.9f};
    platform::Color AllFilledColor{1, 0.82f, 0.3f, 1};
};

// What the deck's troops carry to be picked up and placed.
struct DraggableTroopSpec {
    float pickRadius = 0.8f;
    platform::Vector2 pickAt{0, 0};  // from the troop's feet to where a finger catches it
    std::vector<platform::Vector2> probes{{0, 0}};
    std::string rangeSprite;
};

struct CardBarSpec {
    int cards = 3;
    float height = 250;
    float groundAreaTop = 1060;  // screen units: a card let go below this, above the bar, deploys
    std::string cardSprite;
    std::string lockedSprite;  // on a place whose card the campaign has not unlocked yet
    std::string meatIcon;
    std::string meatBar;
    platform::Color meatBarColor{1, 0.62f, 0.26f, 1};
};

// When a deck card joins the cards a battle deals: from the level `level` of the campaign on, with
// `text` saying what the troop does in the moment that shows it.
struct CardUnlockSpec {
    int level = 1;
    std::string text;
};

struct DeploymentSpec {
    GridSpec grid;
    std::vector<TroopData> deck;
    std::vector<std::string> deckUnits;   // the unit file of each record
    std::vector<CardUnlockSpec> unlocks;  // of each record
    DraggableTroopSpec troops;
    CardBarSpec cardBar;
};

using UnitDefinitions = std::map<std::string, UnitDefinition, std::less<>>;

// Reads the four sections of battle.json; problems go to the file (refuse it when it is not Ok()).
DeploymentSpec ReadDeploymentContent(const platform::ContentNode& root, const UnitDefinitions& units);

// Once the unit templates are built: the deck's troops wait for the battle, stand where they are
// put and can be carried onto the grid; the deck and grid settings are kept for the levels. False after
// one error line.
bool BuildDeploymentTemplates(const DeploymentSpec& spec, const platform::PhysicsSystem& physics,
                              const UnitDefinitions& units);

// The records of the deck a battle deals once the campaign has unlocked the cards up to level
// `through`, in deck order (never none: the first card is always there).
std::vector<std::size_t> DealtCards(const DeploymentSpec& spec, int through);

// The card the campaign unlocks on `level`, among the cards dealt there (its place in the bar).
struct UnlockedCard {
    std::string unit;
    TroopData troop;
    std::string text;
    std::size_t barIndex = 0;
};
std::optional<UnlockedCard> CardUnlockedAt(int level);

// Builds the grid, the drag manager, the deck, the card bar and the meat label into a level and
// points its game manager at the grid and the loader. The deck is the cards unlocked up to the
// level being played or the furthest the campaign has reached, whichever is further. False (one
// error line) without a game manager or without loaded deployment content.
bool BuildDeployment(platform::Scene& level);

}  // namespace game
