/*
 * Turns the economy's three JSON files into one EconomyContent, checking types and ranges as the
 * values are read. LoadEconomyContent opens the files in turn and hands each to its reader; the
 * readers fill separate parts of the same object. A reader mostly carries on after a bad value and
 * gives its verdict from file.Ok() at the end, so the object may be half filled until all three
 * have returned true. Checks that compare entries of a list ask file.Ok() first, so that they do
 * not judge values left over from a failed read.
 */
#include "content/EconomyContent.h"

#include <filesystem>
#include <map>
#include <set>

namespace game {

using platform::ContentFile;
using platform::ContentNode;
using platform::EnumName;

namespace {

// The kinds the start panel's upgrade buttons buy (UpgradeButtonData).
constexpr UpgradeType Permanent[] = {UpgradeType::CastleHealth, UpgradeType::Grid, UpgradeType::MeatRate};
// ReadUpgrades passes this table to RequiredEnum in place of the whole enum, so an UpgradeType
// outside these three is refused in upgrades.json.
constexpr auto PermanentKinds = platform::NamesFor(Permanent);

// The powerup kinds, one per row of game::PowerupKinds.
constexpr auto PowerupKindNames = [] {
    // The length comes from PowerupKinds, so a kind added there also becomes a required entry of
    // "parameters" and a legal kind in the catalogue.
    UpgradeType kinds[std::size(PowerupKinds)]{};
    for (std::size_t i = 0; i < std::size(kinds); ++i) kinds[i] = PowerupKinds[i].type;
    return platform::NamesFor(kinds);
}();

// The start panel has room for three upgrade buttons, a card for five stars.
constexpr int MaxUpgrades = 3;
constexpr int MaxStars = 5;
// Caps prices and their steps. An upgrade's priceBase and pricegrowthFactor may also go down to
// minus this.
constexpr int MaxPrice = 1000000;

// For text and sprite names the screens cannot do without. The IsString test leaves a missing or
// mistyped value to RequiredString, so the emptiness error is raised only for a string that is
// really there.
std::string NonEmpty(const ContentNode& n) {
    std::string s = n.RequiredString();
    if (n.IsString() && s.empty()) n.Error("must not be empty");
    return s;
}

// Reads a rectangle and checks that all of it, not just its centre, lies within the given limits.
// The limits themselves are allowed: a box may touch them. `zone` is only the wording for the
// error.
CanvasBox Box(const ContentNode& n, float minX, float maxX, float minY, float maxY, const char* zone) {
    CanvasBox b;
    if (!n.RequireObject()) return b;
    b.centre = n["centre"].RequiredVec2();
    b.size = n["size"].RequiredVec2();
    // With a centre y of 400 and a height of 200 the box spans y 300 to 500, so a zone that begins
    // at 340 refuses it though the centre is inside.
    const platform::Vector2 lo = b.centre - b.size * 0.5f, hi = b.centre + b.size * 0.5f;
    // The size is judged before the edges, because a negative width would swap lo and hi and make
    // the zone test meaningless. The IsArray tests keep both checks away from values that were not
    // written as arrays.
    if (n["size"].IsArray() && (b.size.x <= 0 || b.size.y <= 0)) {
        n["size"].Error("expected a positive width and height");
    } else if (n["centre"].IsArray() && (lo.x < minX || hi.x > maxX || lo.y < minY || hi.y > maxY)) {
        n.Error(std::string("must stay inside ") + zone);
    }
    return b;
}

}  // namespace

// Appends to out.upgrades without clearing it, so it expects a fresh EconomyContent. Entries are
// stored even when a value in them is bad; the return value tells whether they may be used.
bool ReadUpgrades(const ContentFile& file, EconomyContent& out) {
    ContentNode list = file.Root()["upgrades"];
    if (!list.RequireArray()) return false;
    // An empty or overlong list ends the read here, before any entry is looked at.
    if (list.Size() < 1 || list.Size() > MaxUpgrades) {
        list.Error("expected 1 to " + std::to_string(MaxUpgrades) +
                   " upgrades (the start panel holds three)");
        return false;
    }
    std::map<int, std::string> indices;  // index -> the path that took it
    for (ContentNode n : list.Elements()) {
        if (!n.RequireObject()) continue;
        UpgradeContent u;
        ContentNode index = n["index"];
        u.index = index.RequiredIntRange(0, 1000000);
        // An index that is missing, or that follows an earlier error in the file, is not entered,
        // so a fallback number cannot be reported as a duplicate.
        if (index.Exists() && file.Ok()) {
            // emplace leaves an existing entry alone, so on a clash `it` points at the first
            // upgrade with that index. If entries one and three both say 2, the error falls on the
            // third and names the first.
            auto [it, fresh] = indices.emplace(u.index, n.Path());
            if (!fresh)
                index.Error(std::to_string(u.index) + " is already the index of " + it->second +
                            ": two upgrades would share one stored price and level");
        }
        u.type = n["UpgradeType"].RequiredEnum(PermanentKinds);
        u.title = NonEmpty(n["title"]);
        u.icon = NonEmpty(n["icon"]);
        u.DefaultPrice = n["DefaultPrice"].RequiredIntRange(0, MaxPrice);
        // The fallbacks 40 and 0 repeat the initializers of UpgradeContent; keep the two in step.
        u.priceBase = n["priceBase"].IntRange(-MaxPrice, MaxPrice, 40);
        u.pricegrowthFactor = n["pricegrowthFactor"].IntRange(-MaxPrice, MaxPrice, 0);
        u.upgradeFactor = n["upgradeFactor"].RequiredRange(0, 1000000);
        out.upgrades.push_back(std::move(u));
    }
    return file.Ok();
}

// Reads the parameters first, one per kind, then the catalogue of things on offer. Parameters are
// replaced, while the catalogue and the star count build on what `out` already holds.
bool ReadPowerups(const ContentFile& file, EconomyContent& out) {
    ContentNode root = file.Root();
    ContentNode params = root["parameters"];
    if (!params.RequireObject()) return false;
    // The loop further down looks kinds up by name and would pass over a misspelt member in
    // silence, so unknown names are caught here.
    for (const auto& [name, node] : params.Members()) {
        bool known = false;
        for (const auto& k : PowerupKindNames) known = known || k.first == name;
        if (!known) node.Error("not a powerup kind");
    }
    out.parameters.clear();
    // Walking the kind table, not the JSON members, fixes the order of out.parameters whatever
    // order the file uses.
    for (const auto& [name, kind] : PowerupKindNames) {
        ContentNode n = params[name];
        PowerupParameter p;
        p.type = kind;
        // A kind absent from the file is an error, yet its entry is still pushed below with only
        // the type set, so positions stay matched to the table.
        if (n.RequireObject()) {
            p.name = n["name"].String("");
            p.icon = NonEmpty(n["icon"]);
            p.effect = n["effect"].String("");
            p.when = n["when"].String("");
            p.isConsumable = n["isConsumable"].Bool(false);
        }
        out.parameters.push_back(std::move(p));
    }

    ContentNode list = root["catalogue"];
    if (!list.RequireArray()) return false;
    // A set, because the rule below counts kinds and not definitions: two free entries of one kind
    // and one of another make two, which is too few.
    std::set<UpgradeType> freeKinds;
    for (ContentNode n : list.Elements()) {
        if (!n.RequireObject()) continue;
        PowerupUpDefinations d;
        d.name = NonEmpty(n["name"]);
        d.upgradeType = n["upgradeType"].RequiredEnum(PowerupKindNames);
        d.powertype = n["powertype"].RequiredEnum<PowerupType>();
        d.price = n["price"].RequiredIntRange(0, MaxPrice);
        d.priceIncrement = n["priceIncrement"].IntRange(0, MaxPrice, 0);
        d.valueIncrease = n["valueIncrease"].IntRange(0, 1000000, 0);
        d.percentIncrease = n["percentIncrease"].IntRange(0, 10000, 0);
        d.maxLevel = n["maxLevel"].IntRange(0, MaxStars, 0);
        ContentNode level = n["level"];
        d.level = level.IntRange(0, 1000000, 0);
        // Levels count from 0, so with maxLevel 5 a starting level of 4 passes and 5 is refused. A
        // maxLevel of 0, the default, skips the check.
        if (file.Ok() && d.maxLevel > 0 && d.level >= d.maxLevel)
            level.Error("must be below maxLevel, or the powerup is never offered");
        if (d.price == 0) freeKinds.insert(d.upgradeType);
        // A definition with maxLevel 1 asks for no stars. Maximums of 1, 3 and 5 give 5; a
        // catalogue with nothing above 1 leaves the count at 0, and the cards are then built
        // without stars.
        if (d.maxLevel >= 2) out.stars = std::max(out.stars, d.maxLevel);
        out.catalogue.push_back(std::move(d));
    }
    // Offers are drawn as if the player had no coins: only free definitions ever show.
    if (file.Ok() && freeKinds.size() < 3)
        list.Error("expected free definitions (price 0) of at least three kinds: offers hold only free ones");
    return file.Ok();
}

// Fills out.screens section by section. A missing section is reported by its RequireObject and
// skipped, and the remaining sections are still read.
bool ReadEconomyScreens(const ContentFile& file, EconomyContent& out) {
    ContentNode root = file.Root();
    if (!root.RequireObject()) return false;
    EconomyScreensContent& s = out.screens;
    ContentNode colors = root["colors"];
    // Must come before the first layout box, since the `box` helper below hands this palette to
    // each ui::ReadBox call.
    const ui::Palette palette = ui::ReadPalette(colors);
    if (colors.IsObject()) {
        s.ink = colors["ink"].RequiredColor();
        s.veil = colors["veil"].RequiredColor();
        s.panel = colors["panel"].RequiredColor();
        s.gold = colors["gold"].RequiredColor();
        // Passing the field as its own fallback keeps the header's default when the file leaves
        // the colour out.
        s.off = colors["off"].ColorValue(s.off);
        s.shortOfCoins = colors["short"].ColorValue(s.shortOfCoins);
    }
    s.cardRadius = root["cardRadius"].RequiredRange(0, 500);
    // `needs` is a set of flags joined with |, naming what a box must bring beyond its place, such
    // as a font or a colour. Zero asks for nothing extra.
    auto box = [&](const ContentNode& n, unsigned needs = 0) { return ui::ReadBox(n, palette, needs); };
    using ui::NeedsFont;
    ContentNode art = root["sprites"];
    if (art.RequireObject()) {
        s.coinSprite = NonEmpty(art["coin"]);
        s.buttonSprite = NonEmpty(art["button"]);
        s.shuffleSprite = NonEmpty(art["shuffleButton"]);
        s.shuffleOffSprite = art["shuffleButtonOff"].String("");
        s.upgradeActive = NonEmpty(art["upgradeActive"]);
        s.upgradeInactive = NonEmpty(art["upgradeInactive"]);
        s.cardSprite = NonEmpty(art["card"]);
        s.starOn = NonEmpty(art["starOn"]);
        s.starOff = NonEmpty(art["starOff"]);
        s.handSprite = NonEmpty(art["hand"]);
    }
    ContentNode balance = root["coinBalance"];
    if (balance.RequireObject()) {
        s.balanceSortingOrder = balance["sortingOrder"].IntRange(-1000, 1000, s.balanceSortingOrder);
        s.balance = Box(balance, 0, 360, 1700, 1920, "the top-left corner (x 0..360, y 1700..1920)");
        s.balanceFontSize = balance["fontSize"].RequiredRange(20, 200);
    }
    ContentNode burst = root["coinBurst"];
    if (burst.RequireObject()) {
        s.burstCount = burst["count"].RequiredIntRange(1, 20);
        // [least, most] each: canvas units, canvas units a second, seconds to the balance.
        auto span = [](const ContentNode& n, float lo, float hi) {
            // Both numbers must lie within lo..hi and be in order: [350, 750] is accepted, [750,
            // 350] is not. Equal numbers are allowed and leave no spread.
            const platform::Vector2 v = n.RequiredVec2In({lo, lo}, {hi, hi});
            if (v.y < v.x) n.Error("the most must not be below the least");
            return v;
        };
        s.burstSize = span(burst["size"], 1, 500);
        s.burstSpeed = span(burst["speed"], 0, 10000);
        // The lower limit is above zero, so a coin's flight has some length.
        s.burstFlight = span(burst["flightTime"], 0.05f, 10);
        s.burstHomingDelay = burst["homingDelay"].RequiredRange(0, 2);
        s.burstGravity = burst["gravity"].RequiredRange(-10000, 10000);
        s.burstDamping = burst["damping"].RequiredRange(0, 100);
        s.burstSpin = burst["spin"].RequiredRange(0, 3600);
    }
    // Panels sit over the field, between the top bar and the card bar.
    constexpr const char* field = "the field (y 340..1700)";
    ContentNode start = root["startPanel"];
    if (start.RequireObject()) {
        // This box also places the tutorial and unlock cards, so moving it moves all three.
        s.startPanel = Box(start, 0, 1080, 340, 1700, field);
        s.levelTitle = NonEmpty(start["title"]);
        // The plain String reads here are optional. An empty heading or hint makes BuildStartPanel
        // leave that label out.
        s.upgradesTitle = start["upgradesTitle"].String("");
        s.hint = start["hint"].String("");
        s.damagedSave = start["damagedSave"].String("");
        s.unsavedProgress = start["unsavedProgress"].String("");
        s.startButton = NonEmpty(start["startButton"]);
        ContentNode l = start["layout"];
        if (l.RequireObject()) {
            auto& o = s.startLayout;
            o.level = box(l["level"], NeedsFont);
            o.upgrades = box(l["upgrades"]);
            o.heading = box(l["heading"], NeedsFont);
            o.upgradeSpacing = l["upgradeSpacing"].RequiredRange(0, 1080);
            o.upgradeY = l["upgradeY"].RequiredRange(-1000, 1000);
            o.hint = box(l["hint"], NeedsFont);
            o.start = box(l["start"], NeedsFont);
        }
    }
    ContentNode upgrade = root["upgradeButton"];
    if (upgrade.RequireObject()) {
        auto& o = s.upgradeLayout;
        o.size = upgrade["size"].RequiredVec2In({1, 1}, {1080, 1920});
        // The plate's size is not its own width and height: BuildUpgradeButton subtracts it from
        // the button's size.
        o.plate = box(upgrade["plate"], ui::NeedsRadius | ui::NeedsColour);
        o.title = box(upgrade["title"], NeedsFont | ui::NeedsColour);
        o.icon = box(upgrade["icon"]);
        o.perk = box(upgrade["perk"], NeedsFont | ui::NeedsColour);
        o.coin = box(upgrade["coin"]);
        o.price = box(upgrade["price"], NeedsFont);
    }
    ContentNode tutorial = root["tutorial"];
    if (tutorial.RequireObject()) {
        s.tutorialTitle = NonEmpty(tutorial["title"]);
        s.tutorialBody = NonEmpty(tutorial["body"]);
        s.tutorialButton = NonEmpty(tutorial["button"]);
        ContentNode l = tutorial["layout"];
        if (l.RequireObject()) {
            auto& o = s.tutorialLayout;
            o.title = box(l["title"], NeedsFont);
            o.hand = box(l["hand"]);
            o.body = box(l["body"], NeedsFont);
            o.button = box(l["button"], NeedsFont);
        }
    }
    ContentNode unlock = root["unlock"];
    if (unlock.RequireObject()) {
        s.unlockTitle = NonEmpty(unlock["title"]);
        s.unlockButton = NonEmpty(unlock["button"]);
        ContentNode l = unlock["layout"];
        if (l.RequireObject()) {
            auto& o = s.unlockLayout;
            o.title = box(l["title"], NeedsFont | ui::NeedsColour);
            o.card = box(l["card"], ui::NeedsSprite);
            o.glow = box(l["glow"], ui::NeedsSprite | ui::NeedsColour);
            o.icon = box(l["icon"]);
            o.name = box(l["name"], NeedsFont);
            o.cost = box(l["cost"], NeedsFont);
            o.text = box(l["text"], NeedsFont);
            o.button = box(l["button"], NeedsFont);
            o.rise = l["rise"].Range(0, 1920, 0);
        }
    }
    ContentNode offer = root["offer"];
    if (offer.RequireObject()) {
        s.offerPanel = Box(offer, 0, 1080, 340, 1700, field);
        s.offerTitle = NonEmpty(offer["title"]);
        s.shuffleButton = NonEmpty(offer["shuffle"]);
        ContentNode l = offer["layout"];
        if (l.RequireObject()) {
            auto& o = s.offerLayout;
            o.title = box(l["title"], NeedsFont);
            o.slot = box(l["slot"]);
            o.slotSpacing = l["slotSpacing"].RequiredRange(0, 1080);
            o.shuffle = box(l["shuffle"], NeedsFont);
            o.shuffleCaption = box(l["shuffleCaption"]);
            o.shuffleCoin = box(l["shuffleCoin"]);
            o.shufflePrice = box(l["shufflePrice"], NeedsFont);
        }
    }
    ContentNode card = root["powerupCard"];
    if (card.RequireObject()) {
        auto& o = s.cardLayout;
        o.size = card["size"].RequiredVec2In({1, 1}, {1080, 1920});
        o.title = box(card["title"], NeedsFont);
        o.icon = box(card["icon"]);
        o.increase = box(card["increase"], NeedsFont | ui::NeedsColour);
        o.when = box(card["when"], NeedsFont | ui::NeedsColour);
        o.stars = box(card["stars"]);
        o.starsCaption = box(card["starsCaption"], NeedsFont | ui::NeedsColour);
        s.starsCaption = NonEmpty(card["starsCaptionText"]);
        o.star = box(card["star"]);
        o.starSpacing = card["starSpacing"].RequiredRange(0, 500);
        o.buy = box(card["buy"], NeedsFont);
        o.buyCoin = box(card["buyCoin"]);
    }
    return file.Ok();
}

// The readers share one object, and it is handed out as const only when all of them succeed, so a
// caller gets complete content or null.
std::shared_ptr<const EconomyContent> LoadEconomyContent(const std::string& contentDir, bool everyFile) {
    auto content = std::make_shared<EconomyContent>();
    bool ok = true;
    using Reader = bool (*)(const ContentFile&, EconomyContent&);
    for (auto [name, read] : {std::pair<const char*, Reader>{"upgrades.json", &ReadUpgrades},
                              {"powerups.json", &ReadPowerups},
                              {"economy_screens.json", &ReadEconomyScreens}}) {
        auto file = ContentFile::Load((std::filesystem::path(contentDir) / name).string(),
                                      std::string("content/") + name);
        // The || keeps the reader from running on a file that did not load.
        if (!file || !read(*file, *content)) {
            // Stopping at once is the default. With everyFile the loop goes on, so one run reports
            // the errors of all three files, but the result is still null.
            if (!everyFile) return nullptr;
            ok = false;
        }
    }
    return ok ? content : nullptr;
}

}  // namespace game
