/*
 * Builds the economy's objects in a level's scene from EconomyContent: the powerup managers, the
 * start, tutorial, unlock and offer panels, and the coin balance with its burst.
 * BuildEconomyScreens is the way in; it finds the GameManager, CoinsManager and CanvasData, which
 * must already exist, and runs the builders in turn. Each builder creates its objects and stores
 * pointers to them in those three or in the components it adds, which is how the rest of the game
 * reaches them. The modal panels are built switched off and wait for other code to show them.
 */
#include "content/EconomyScreens.h"

#include <string>

#include "content/DeploymentContent.h"
#include "content/UIBuilder.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "core/init.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "economy/CoinsManager.h"
#include "economy/ParametersManager.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerUpHandler.h"
#include "economy/PowerupCard.h"
#include "economy/PowerupsManager.h"
#include "economy/UpgradeButtonData.h"
#include "economy/UpgradesButton.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"
#include "platform/Toggle.h"
#include "platform/UIParticles.h"
#include "presentation/CardUnlock.h"

namespace game {

using namespace platform;
using ui::Label;
using ui::Picture;

namespace {

// A box of content's layout wearing the sprite the screens' file names for it.
ui::Box With(ui::Box box, const std::string& sprite) {
    // The box came by value, so naming a sprite here does not touch the layout it was copied from.
    box.sprite = sprite;
    return box;
}

void PlayOnClick(Button* b, const char* clip) {
    // The listener keeps the bare pointer, so `clip` has to outlive the button. The callers pass
    // string literals, which do.
    b->onClick.AddListener([clip] { Audio::Current().PlayOneShot(clip); }, b);
}

// A dark rounded card at a box of the canvas, under a veil that covers the whole screen; with the
// large interface it grows about its middle as far as it fits.
GameObject* ModalCard(Scene& s, const char* name, Transform* canvas, const EconomyScreensContent& look,
                      const CanvasBox& box, GameObject*& root) {
    // The caller needs both objects: it fills the returned card with content, and it switches
    // `root` on and off, which takes veil and card together.
    root = ui::Panel(s, name, canvas, look.veil);
    GameObject* card = s.CreateObject("Card", root->transform());
    // The centre is measured from the canvas's lower left corner, matching the limits in
    // EconomyContent.cpp: {540, 960} is the middle of a 1080x1920 canvas.
    ui::Place(card, {0, 0}, box.centre, box.size);
    auto* image = card->AddComponent<Image>();
    image->color = look.panel;
    image->cornerRadius = look.cardRadius;
    ui::ScaleModalWithInterface(root, card);
    return card;
}

// Replaces the first "{0}" only; 3 is the length of that mark. "Level {0}" with 7 becomes "Level
// 7", and a pattern without the mark comes back unchanged.
std::string LevelTitle(const std::string& pattern, int level) {
    std::string out = pattern;
    const std::size_t at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, std::to_string(level));
    return out;
}

// The coin balance: a dark pill with the coin and the abbreviated amount, on its own canvas above
// the panels, and the burst whose coins fly into it.
void BuildCoinBalance(Scene& s, const EconomyScreensContent& look, CanvasData& hub, CoinsManager& coins) {
    GameObject* canvasObj = s.CreateObject("CoinCanvas");
    canvasObj->AddComponent<Canvas>()->sortingOrder = look.balanceSortingOrder;
    Transform* canvas = canvasObj->transform();

    GameObject* pill = s.CreateObject("CoinBalance", canvas);
    ui::Place(pill, {0, 0}, look.balance.centre, look.balance.size);
    auto* back = pill->AddComponent<Image>();
    back->color = look.panel;
    back->color.a = 1;  // the field's flowers showing through beside the digits read as more digits
    // A radius of half the height rounds the ends into half circles.
    back->cornerRadius = look.balance.size.y * 0.5f;
    // The pill lies above the other panels, so it must not catch clicks meant for what is under
    // it.
    back->raycastTarget = false;
    auto* anim = pill->AddComponent<Animator>();
    anim->controllerName = "ui_pop";
    // The coin at the left end, the amount in the rest.
    const float w = look.balance.size.x, h = look.balance.size.y;
    // Offsets run from the pill's middle, so -w/2 is its left end. For a pill of 300 by 80 the
    // coin sits at x -110 and is 73.6 wide, ending 76.8 from the left end.
    Image* coin = Picture(s, "Coin", pill->transform(), look.coinSprite, {h * 0.5f - w * 0.5f, 0},
                          {h * 0.92f, h * 0.92f});
    // The text starts 1.05 heights from the left end and stops a quarter height short of the
    // right. At 300 by 80 it is 196 wide, centred at x 32, and so runs from -66 to 130 with the
    // pill's edge at 150.
    const float textWidth = w - h * 1.3f;
    Text* amount = Label(s, "Amount", pill->transform(), "0", look.balanceFontSize,
                         {h * 1.05f + textWidth * 0.5f - w * 0.5f, 0}, {textWidth, h * 0.9f});
    amount->alignment.h = HAlign::Left;
    amount->wrap = false;
    ui::ScaleWithInterface(pill, {0, 1});  // from the corner it sits in

    // The coins fly over the field but under the panels, so they never cross a panel's text; they
    // end under the balance, which sits on top of everything.
    GameObject* burstObj = s.CreateObject("CoinBurst", hub.transform());
    // The panels are already children of the hub when this runs, so as a new child the burst would
    // otherwise come last and be drawn over them.
    burstObj->transform()->SetAsFirstSibling();
    ui::Stretch(burstObj);
    auto* burst = burstObj->AddComponent<UIParticles>();
    burst->sprite = look.coinSprite;
    burst->count = look.burstCount;
    burst->sizeMin = look.burstSize.x;
    burst->sizeMax = look.burstSize.y;
    burst->speedMin = look.burstSpeed.x;
    burst->speedMax = look.burstSpeed.y;
    burst->lifetimeMin = look.burstFlight.x;
    burst->lifetimeMax = look.burstFlight.y;
    burst->gravity = look.burstGravity;
    burst->damping = look.burstDamping;
    // The coins stay solid to the end, as they are meant to be seen arriving at the balance.
    burst->fadeOut = false;
    burst->spinMax = look.burstSpin;
    // The target is the coin picture and not the pill, so the flight ends at the left end of the
    // balance.
    burst->homingTarget = coin->GetComponent<RectTransform>();
    burst->homingDelay = look.burstHomingDelay;
    // The listener holds a Ref, which it can test before each pop, rather than a bare pointer to
    // the animator.
    Ref<Animator> pop = anim;
    burst->onParticlesLanded.AddListener(
        [pop](int) {
            // One chink per batch of landings, not one per coin.
            static float lastChink = -1;
            // With landings at 10.00, 10.05 and 10.13 the first and third sound, the second does
            // not. The static outlives the scene, so the second test covers a clock that has
            // started again from a lower value; without it the sound would stay off until the
            // clock had caught up.
            if (Time::unscaledTime() - lastChink > 0.12f || Time::unscaledTime() < lastChink) {
                lastChink = Time::unscaledTime();
                Audio::Current().PlayOneShot("coin");
            }
            // Outside the time test, so each batch of landings pops the balance even when it makes
            // no sound.
            if (pop) pop->SetTrigger("Pop");
        },
        burst);

    hub.CoinParticle = burst;
    coins.Coinstxt = amount;
    // The same animator serves the landing pop and the manager's ErrorCoins, so both act on the
    // pill.
    coins.ErrorCoins = anim;
    coins.CoinBurst = burst;
}

// One permanent upgrade: a card with its title, icon, "from > to" line and price band.
UpgradesButton* BuildUpgradeButton(Scene& s, Transform* parent, const EconomyScreensContent& look,
                                   const UpgradeContent& u, Vector2 pos) {
    const EconomyScreensContent::UpgradeLayout& l = look.upgradeLayout;
    const Vector2 size = l.size;
    // A plate under the button, outside its group: a dimmed button still reads against it.
    GameObject* plate = s.CreateObject("Plate " + u.title, parent);
    // The layout's plate size is taken off the button's: for a 300 by 400 button, {-20, -20} gives
    // a plate of 320 by 420 that shows as a rim, while positive numbers would hide it behind the
    // button.
    ui::Place(plate, {0.5f, 0.5f}, pos, size - l.plate.size);
    auto* plateImage = plate->AddComponent<Image>();
    plateImage->color = l.plate.colour;
    plateImage->cornerRadius = l.plate.radius;
    plateImage->raycastTarget = false;
    GameObject* o = s.CreateObject("Upgrade " + u.title, parent);
    ui::Place(o, {0.5f, 0.5f}, pos, size);
    auto* face = o->AddComponent<Image>();
    face->sprite = look.upgradeActive;
    // The data component carries the numbers from content and the two texts; the UpgradesButton
    // added below gets a pointer to it.
    auto* data = o->AddComponent<UpgradeButtonData>();
    data->index = u.index;
    data->UpgradeType = u.type;
    data->DefaultPrice = u.DefaultPrice;
    data->priceBase = u.priceBase;
    data->pricegrowthFactor = u.pricegrowthFactor;
    data->upgradeFactor = u.upgradeFactor;
    Label(s, "Title", o->transform(), u.title, l.title, 0);
    Picture(s, "Icon", o->transform(), With(l.icon, u.icon));
    // Perk and price begin blank, since they depend on the player's level and not on content
    // alone. The data component keeps the labels so that they can be filled.
    data->PerkText = Label(s, "Perk", o->transform(), "", l.perk, 0);
    Picture(s, "Coin", o->transform(), With(l.coin, look.coinSprite));
    data->Pricetxt = Label(s, "Price", o->transform(), "", l.price);
    data->Pricetxt->alignment.h = HAlign::Left;

    auto* b = o->AddComponent<UpgradesButton>();
    b->upgradeButton = data;
    b->button = o->AddComponent<Button>();
    // The group covers the button and its children. The plate is a sibling, so the group's fading
    // leaves it alone.
    b->CanvasGroup = o->AddComponent<CanvasGroup>();
    b->buttonSprite = face;
    b->ActiveSprite = look.upgradeActive;
    b->UnactiveSprite = look.upgradeInactive;
    auto* anim = o->AddComponent<Animator>();
    anim->controllerName = "ui_pop";
    b->anim = anim;
    // A disabled button looks dimmed by its group already; keep the face's own colours.
    b->button->colors.disabled = Color::White();
    PlayOnClick(b->button.get(), "upgrade");
    return b;
}

// Puts the title, the row of upgrades, one line of hint or notice and the start button on a modal
// card. `startHint` replaces the content's hint for this level when it is not empty.
void BuildStartPanel(Scene& s, Transform* canvas, const EconomyContent& content, CanvasData& hub,
                     const std::string& startHint) {
    const EconomyScreensContent& look = content.screens;
    GameObject* root = nullptr;
    GameObject* card = ModalCard(s, "StartUI", canvas, look, look.startPanel, root);
    Transform* c = card->transform();
    const EconomyScreensContent::StartLayout& l = look.startLayout;
    // The card's top-right corner stays free for the settings button: the title keeps to the middle.
    Label(s, "Level", c, LevelTitle(look.levelTitle, LevelNumberShown()), l.level);

    GameObject* upgrades = s.CreateObject("UpgradeUI", c);
    ui::Place(upgrades, l.upgrades);
    if (!look.upgradesTitle.empty())
        Label(s, "Heading", upgrades->transform(), look.upgradesTitle, l.heading);
    const int n = static_cast<int>(content.upgrades.size());
    for (int i = 0; i < n; ++i) {
        // Centres the row whatever its length. With a spacing of 320, three upgrades sit at -320,
        // 0 and 320, and two at -160 and 160.
        const float x = (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * l.upgradeSpacing;
        BuildUpgradeButton(s, upgrades->transform(), look, content.upgrades[static_cast<std::size_t>(i)],
                           {x, l.upgradeY});
    }
    hub.UpgradeUI = upgrades;

    // The first start panel after the store could not be used as it was says so, once, in the hint's
    // place: a player who finds level 1 again should know why.
    const SettingsStore::Notice notice = SettingsStore::Current().TakeNotice();
    const std::string& hint = startHint.empty() ? look.hint : startHint;
    // All the choices are const strings, so `said` refers to one of them and is not a copy. The
    // address test below depends on that.
    const std::string& said = notice == SettingsStore::Notice::Damaged   ? look.damagedSave
                              : notice == SettingsStore::Notice::NotKept ? look.unsavedProgress
                                                                         : hint;
    if (!said.empty()) {
        Text* shown = Label(s, "Hint", c, said, l.hint);
        // Compares addresses, not words: a store notice is gold even if its text equals the
        // hint's, and a plain hint keeps the layout's colour.
        if (&said != &hint) shown->color = look.gold;
    }
    Button* go = ui::SpriteButton(s, "StartButton", c, look.startButton, With(l.start, look.buttonSprite));
    go->onClick.AddListener(
        [] {
            // The listener captures nothing and looks up the manager and the hub when clicked, so
            // it holds no pointer from the time of building.
            Audio::Current().PlayOneShot("waveStart");
            GameManager* gm = GameManager::Instance();
            const CanvasData* hubNow = CanvasData::Instance();
            // A second click, a click once battleOutcome has left 0, or one while the tutorial is
            // up starts nothing. Without a hub the tutorial counts as not showing.
            if (gm && !gm->gameStarted && gm->battleOutcome == 0 && !(hubNow && hubNow->TutorialShowing()))
                gm->StartBattle();
        },
        go);
    hub.StartButton = go;
    root->SetActive(false);
    hub.StartUI = root;
}

// Uses the start panel's box, so the card covers that panel exactly. The listener added here only
// plays the sound; closing is left to whoever uses hub.tutorialButton.
void BuildTutorial(Scene& s, Transform* canvas, const EconomyScreensContent& look, CanvasData& hub) {
    GameObject* root = nullptr;
    GameObject* card = ModalCard(s, "Tutorial", canvas, look, look.startPanel, root);
    Transform* c = card->transform();
    const EconomyScreensContent::TutorialLayout& l = look.tutorialLayout;
    Label(s, "Title", c, look.tutorialTitle, l.title);
    Image* hand = Picture(s, "Hand", c, With(l.hand, look.handSprite));
    hand->gameObject()->AddComponent<Animator>()->controllerName = "ui_pulse";
    Label(s, "Body", c, look.tutorialBody, l.body);
    Button* ok = ui::SpriteButton(s, "GotIt", c, look.tutorialButton, With(l.button, look.buttonSprite));
    PlayOnClick(ok, "button");
    root->SetActive(false);
    hub.tutorialButton = ok;
    hub.tutorialPanel = root;
}

// The moment the level's new troop card is unlocked, when the level brings one and is played for
// the campaign (not replayed, nor in the loop).
void BuildUnlockMoment(Scene& s, Transform* canvas, const EconomyScreensContent& look, CanvasData& hub) {
    const int level = s.buildIndex();
    // The count less one is the last number that still gets the moment: with 11 scenes, level 10
    // passes and 11 returns. On this and the next return the hub's unlock fields are not touched.
    if (init::ReplayLevel() != 0 || init::ShownNumber() > Engine::Current()->SceneCount() - 1) return;
    std::optional<UnlockedCard> unlocked = CardUnlockedAt(level);
    if (!unlocked) return;
    const EconomyScreensContent::UnlockLayout& l = look.unlockLayout;
    GameObject* holder = s.CreateObject("CardUnlock", canvas);
    ui::Stretch(holder);
    // The component sits on the holder, not on `root`, so it stays on an active object while the
    // panel itself is switched off.
    auto* moment = holder->AddComponent<CardUnlock>();
    GameObject* root = nullptr;
    GameObject* card = ModalCard(s, "NewTroop", holder->transform(), look, look.startPanel, root);
    card->GetComponent<Image>()->color.a = 1;  // the start panel lies under it
    Transform* c = card->transform();
    Label(s, "Title", c, look.unlockTitle, l.title);
    Image* glow = Picture(s, "Glow", c, l.glow);
    glow->color = l.glow.colour;
    Image* face = Picture(s, "Card", c, l.card);
    // Lets the card's face fill its box exactly instead of keeping the sprite's proportions.
    face->preserveAspect = false;
    // Icon, name and cost hang on the face, whose rectangle becomes moment->card, so they move
    // along when the card rises.
    Transform* f = face->transform();
    Picture(s, "Icon", f, With(l.icon, unlocked->troop.troopIcon));
    Label(s, "Name", f, unlocked->troop.troopName, l.name);
    Label(s, "Cost", f, std::to_string(unlocked->troop.troopMeat) + " meat", l.cost, 0);
    Label(s, "Text", c, unlocked->text, l.text);
    Button* ok = ui::SpriteButton(s, "GotIt", c, look.unlockButton, With(l.button, look.buttonSprite));
    root->SetActive(false);
    moment->panel = root;
    moment->button = ok;
    moment->card = face->GetComponent<RectTransform>();
    moment->glow = glow;
    moment->rise = l.rise;
    // The key comes from the unit, not from the level number, so the stored mark follows the troop
    // if its card moves to another level.
    moment->storeKey = CardUnlock::KeyFor(unlocked->unit);
    // The cast gives null when the deck is unset or is not a TroopLoader. Then, or when the bar
    // has no card at that index, moment->barCard is left as it was and the panel still works
    // without it.
    if (auto* loader = dynamic_cast<TroopLoader*>(hub.TroopDeck.get());
        loader && unlocked->barIndex < loader->troopsCards.size())
        if (TroopCardInteractable* barCard = loader->troopsCards[unlocked->barIndex].get())
            moment->barCard = barCard->CardAnimator;
    hub.unlockPanel = root;
    hub.unlockButton = ok;
}

// Builds one empty card in a slot of the offer. Its labels and icon start blank and are stored on
// the PowerupCard, since which powerup it shows is not known while building.
PowerupCard* BuildCard(Scene& s, Transform* slot, const EconomyContent& content,
                       PowerUpContainer* container) {
    const EconomyScreensContent& look = content.screens;
    const EconomyScreensContent::CardLayout& l = look.cardLayout;
    const Vector2 size = l.size;
    GameObject* o = s.CreateObject("Card", slot);
    ui::Place(o, {0.5f, 0.5f}, {0, 0}, size);
    auto* face = o->AddComponent<Image>();
    face->sprite = look.cardSprite;
    face->raycastTarget = false;
    auto* card = o->AddComponent<PowerupCard>();
    card->canvasdata = o->AddComponent<CanvasGroup>();
    card->powerUpContainer = container;
    card->TitleText = Label(s, "Title", o->transform(), "", l.title);
    card->IconImage = Picture(s, "Icon", o->transform(), With(l.icon, ""));
    card->PercentIncreaseText = Label(s, "Increase", o->transform(), "", l.increase, 0);
    card->WhenText = Label(s, "When", o->transform(), "", l.when, 0);
    card->StarsCaption = Label(s, "StarsCaption", o->transform(), "", l.starsCaption, 0);
    card->starsCaptionText = look.starsCaption;

    GameObject* stars = s.CreateObject("Stars", o->transform());
    ui::Place(stars, l.stars);
    // Each card gets as many stars as the most demanding definition needs, because any definition
    // may land on it. A count of 0 leaves an empty holder.
    const int count = content.stars;
    for (int i = 0; i < count; ++i) {
        // The same centring as in the upgrade row: five stars 60 apart sit at -120, -60, 0, 60 and
        // 120.
        const float x = (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * l.starSpacing;
        GameObject* starObj = s.CreateObject("Star", stars->transform());
        ui::Place(starObj, {0.5f, 0.5f}, {x, 0}, l.star.size);
        auto* off = starObj->AddComponent<Image>();
        off->sprite = look.starOff;
        off->raycastTarget = false;
        auto* star = starObj->AddComponent<Toggle>();
        // The lit star lies over the unlit one as the toggle's graphic, so switching the toggle on
        // covers the dark picture and switching it off reveals it.
        star->graphic = Picture(s, "On", starObj->transform(), look.starOn, {0, 0}, l.star.size);
        // The stars only display a level, so they take no input. The white disabled colour below
        // keeps them from being tinted for it.
        star->interactable = false;
        star->colors.disabled = Color::White();
        card->inactiveStars.emplace_back(star);
    }
    card->StarsData = stars;
    card->starSpacing = l.starSpacing;

    // The button is made with an empty caption, and that caption then serves as the price text.
    Button* buy = ui::SpriteButton(s, "Buy", o->transform(), "", With(l.buy, look.buttonSprite));
    card->PriceText = ui::Caption(buy);
    GameObject* coin = Picture(s, "Coin", buy->transform(), With(l.buyCoin, look.coinSprite))->gameObject();
    card->PriceIcon = coin;
    card->buyButton = buy;
    PlayOnClick(buy, "powerup");
    return card;
}

// Builds the offer panel with its three cards and the shuffle button. The container that runs it
// sits on the root, so it is switched off along with the panel.
void BuildOffer(Scene& s, Transform* canvas, const EconomyContent& content, CanvasData& hub) {
    const EconomyScreensContent& look = content.screens;
    GameObject* root = nullptr;
    GameObject* panel = ModalCard(s, "Offer", canvas, look, look.offerPanel, root);
    Transform* c = panel->transform();
    const EconomyScreensContent::OfferLayout& l = look.offerLayout;
    auto* container = root->AddComponent<PowerUpContainer>();
    Label(s, "Title", c, look.offerTitle, l.title);
    // Three slots, matching the rule in ReadPowerups that at least three kinds must have a free
    // definition.
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = s.CreateObject("Slot " + std::to_string(i + 1), c);
        // i - 1 runs through -1, 0 and 1, so with a spacing of 330 the slots lie at -330, 0 and
        // 330 from the layout's own offset.
        ui::Place(slot, l.slot.anchor, {static_cast<float>(i - 1) * l.slotSpacing + l.slot.at.x, l.slot.at.y},
                  l.slot.size);
        container->powerupCards.emplace_back(BuildCard(s, slot->transform(), content, container));
    }
    Button* shuffle = ui::SpriteButton(s, "Shuffle", c, "", With(l.shuffle, look.shuffleSprite));
    Text* caption = ui::Caption(shuffle);
    caption->text = look.shuffleButton;
    // The layout gives the caption's size as an amount to take off, hence the minus: {120, 20}
    // makes a caption that stretches over the button 120 narrower and 20 lower, which leaves room
    // for the coin and price.
    caption->gameObject()->GetComponent<RectTransform>()->sizeDelta = -l.shuffleCaption.size;
    caption->gameObject()->GetComponent<RectTransform>()->anchoredPosition = l.shuffleCaption.at;
    Picture(s, "Coin", shuffle->transform(), With(l.shuffleCoin, look.coinSprite));
    container->ShufflePriceText = Label(s, "Price", shuffle->transform(), "", l.shufflePrice);
    container->ShufflePriceText->alignment.h = HAlign::Left;
    // Remembers the label's normal colour next to the warning one, so the container can change to
    // the second and back again.
    container->shufflePriceColor = container->ShufflePriceText->color;
    container->shuffleShortColor = look.shortOfCoins;
    // Greyed, not faded: a half-clear button over the dark panel read as the usable one.
    shuffle->colors.disabled = look.off;
    container->shuffleSprite = shuffle->GetComponent<Image>()->sprite;
    container->shuffleOffSprite = look.shuffleOffSprite;
    shuffle->gameObject()->AddComponent<Animator>()->controllerName = "ui_pop";
    container->ShuffleButton = shuffle;
    PlayOnClick(shuffle, "button");
    root->SetActive(false);
    hub.powerupContainer = container;
}

// Creates the managers behind the offers and links them: the catalogue needs the parameters, and
// the GameManager gets both the parameters and the boost handler.
void BuildPowerups(Scene& s, const EconomyContent& content, GameManager& gm) {
    GameObject* o = s.CreateObject("Powerups");
    auto* params = o->AddComponent<ParametersManager>();
    params->powerupParameters = content.parameters;
    auto* catalogue = o->AddComponent<PowerupsManager>();
    catalogue->powerupDataArray = content.catalogue;
    catalogue->parametersManager = params;
    gm.playerParams = params;
    // No control of the battle calls its boosts; the troops read its bonuses, 0 until one does.
    auto* handler = o->AddComponent<PowerUpHandler>();
    // Takes the value gm.castleHandler has at this moment, so the castle has to be set on the
    // GameManager before the screens are built.
    handler->castleHandler = gm.castleHandler;
    // A handler assigned earlier is kept.
    if (!gm.powerupHandler) gm.powerupHandler = handler;
}

}  // namespace

int LevelNumberShown() {
    return init::ShownNumber();
}

// Call it once per scene, after the level's own managers exist. It returns false with an error
// logged if one of them is absent.
bool BuildEconomyScreens(Scene& s, const EconomyContent& content, const std::string& startHint) {
    GameManager* gm = s.FindObjectOfType<GameManager>(true);
    CoinsManager* coins = s.FindObjectOfType<CoinsManager>(true);
    CanvasData* hub = s.FindObjectOfType<CanvasData>(true);
    // Tested before anything is created, so a failed call leaves the scene as it found it.
    if (!gm || !coins || !hub) {
        Log::Error("BuildEconomyScreens: the level needs its GameManager, CoinsManager and CanvasData first");
        return false;
    }
    BuildPowerups(s, content, *gm);
    // Has to happen before BuildUnlockMoment, which looks in the deck for the bar's card. A deck
    // that is already set is kept.
    if (!hub->TroopDeck) hub->TroopDeck = s.FindObjectOfType<TroopLoader>(true);
    Transform* canvas = hub->transform();
    // The order of these calls is the order of the panels under the hub, and later ones are drawn
    // over earlier ones. The tutorial and unlock cards share the start panel's box and must
    // therefore follow it.
    BuildStartPanel(s, canvas, content, *hub, startHint);
    BuildTutorial(s, canvas, content.screens, *hub);
    BuildUnlockMoment(s, canvas, content.screens, *hub);
    BuildOffer(s, canvas, content, *hub);
    BuildCoinBalance(s, content.screens, *hub, *coins);
    return true;
}

}  // namespace game
