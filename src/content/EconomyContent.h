#pragma once
// The economy's content: the permanent upgrades (content/upgrades.json), the powerup parameters and
// catalogue (content/powerups.json) and the look of the start panel, tutorial control, offer panel
// and coin balance (content/economy_screens.json).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/UIBuilder.h"
#include "core/Enums.h"
#include "economy/PowerupParameter.h"
#include "economy/PowerupsManager.h"
#include "platform/Color.h"
#include "platform/ContentFile.h"
#include "platform/Vector.h"

namespace game {

struct UpgradeContent {
    int index = 0;
    UpgradeType type = UpgradeType::CastleHealth;
    std::string title, icon;
    int DefaultPrice = 0;
    int priceBase = 40;
    int pricegrowthFactor = 0;
    float upgradeFactor = 0;
};

// A rectangle on the 1080x1920 canvas by its centre and size.
struct CanvasBox {
    platform::Vector2 centre{540, 960};
    platform::Vector2 size{100, 100};
};

struct EconomyScreensContent {
    platform::Color ink, veil, panel, gold;
    // A control the coins do not cover: its face's tint, and its price's colour.
    platform::Color off{0.55f, 0.55f, 0.6f, 1}, shortOfCoins{1, 0.42f, 0.36f, 1};
    float cardRadius = 48;
    std::string coinSprite, buttonSprite, shuffleSprite, upgradeActive, upgradeInactive, cardSprite, starOn,
        starOff, handSprite, shuffleOffSprite;
    int balanceSortingOrder = 30;
    CanvasBox balance;
    float balanceFontSize = 64;
    int burstCount = 6;
    platform::Vector2 burstSize{46, 62}, burstSpeed{350, 750}, burstFlight{0.85f, 1.05f};
    float burstHomingDelay = 0.3f;
    float burstGravity = 900, burstDamping = 2.5f, burstSpin = 180;
    CanvasBox startPanel;
    std::string levelTitle;  // "{0}" stands for the level number shown to the player
    std::string upgradesTitle, hint, startButton;
    // Said in the hint's place on the first start panel after the store could not be used as it was.
    std::string damagedSave, unsavedProgress;
    std::string tutorialTitle, tutorialBody, tutorialButton;
    // The moment a troop card is unlocked: its title, and the button that closes it.
    std::string unlockTitle, unlockButton;
    CanvasBox offerPanel;
    std::string offerTitle, shuffleButton;
    std::string starsCaption;  // under a card's stars: "{0}" purchases so far of "{1}"

    // Where the panels' parts sit and how they look (UIBuilder.h's boxes).
    struct StartLayout {
        ui::Box level, upgrades, heading, hint, start;
        float upgradeSpacing = 0, upgradeY = 0;
    } startLayout;
    struct UpgradeLayout {
        platform::Vector2 size{0, 0};
        ui::Box plate, title, icon, perk, coin, price;
    } upgradeLayout;
    struct TutorialLayout {
        ui::Box title, hand, body, button;
    } tutorialLayout;
    struct UnlockLayout {
        ui::Box title, card, glow, icon, name, cost, text, button;
        float rise = 0;  // how far below its place the card starts
    } unlockLayout;
    struct OfferLayout {
        ui::Box title, slot, shuffle, shuffleCaption, shuffleCoin, shufflePrice;
        float slotSpacing = 0;
    } offerLayout;
    struct CardLayout {
        platform::Vector2 size{0, 0};
        ui::Box title, icon, increase, when, stars, starsCaption, star, buy, buyCoin;
        float starSpacing = 0;
    } cardLayout;
};

struct EconomyContent {
    std::vector<UpgradeContent> upgrades;
    std::vector<PowerupParameter> parameters;  // the six powerup kinds, in kind order
    std::vector<PowerupUpDefinations> catalogue;
    int stars = 0;  // star slots a card needs: the largest maxLevel of 2 or more
    EconomyScreensContent screens;
};

// Each reads one file; false after the file's one error line.
bool ReadUpgrades(const platform::ContentFile& file, EconomyContent& out);
bool ReadPowerups(const platform::ContentFile& file, EconomyContent& out);
bool ReadEconomyScreens(const platform::ContentFile& file, EconomyContent& out);
// All three from CONTENT/; null after one error line, or with `everyFile` after reading all three.
std::shared_ptr<const EconomyContent> LoadEconomyContent(const std::string& contentDir,
                                                         bool everyFile = false);

}  // namespace game
