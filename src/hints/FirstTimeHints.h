#pragma once
// First-time hints: each mechanic explained once, at the moment it first matters. The first card
// (a hand drags a card onto a free cell, from the level where cards are needed), the first merge (a
// hand carries a troop onto its twin), the first x2/x3 gate, the first red gate, the first offer and
// the first upgrade the coins can buy. One hint at a time, some play between two; a hint points at
// its subject and its bubble keeps clear of it; one tap anywhere closes it. In a battle the clock
// stands while it is up, so reading costs nothing and the battle waits no longer than that tap.
//
// Each hint is shown once per installation: its store key ("Hint" + its kind's name, beside the first
// battle's "TutorialIndex") is set the moment it shows, as the tutorial index is, so a player who
// quits while it is up does not see it again.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "platform/Button.h"
#include "platform/EnumNames.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "platform/Vector.h"

namespace game {

class CharacterHandler;
class DraggableItem;
class GateMultiplier;
class GridData;

enum class HintKind : std::int32_t { Cards = 0, Merge = 1, Gates = 2, RedGates = 3, Offer = 4, Upgrade = 5 };
inline constexpr platform::EnumName<HintKind> HintKindNames[] = {
    {"Cards", HintKind::Cards},       {"Merge", HintKind::Merge}, {"Gates", HintKind::Gates},
    {"RedGates", HintKind::RedGates}, {"Offer", HintKind::Offer}, {"Upgrade", HintKind::Upgrade}};
static_assert(platform::CoversEnum(HintKindNames));
constexpr std::span<const platform::EnumName<HintKind>> EnumNames(HintKind) {
    return HintKindNames;
}

struct HintSpec {
    HintKind kind = HintKind::Cards;
    std::string text;
    int fromLevel = 1;  // the first level it may show on
};

class FirstTimeHints : public Singleton<FirstTimeHints> {
    PLATFORM_COMPONENT(FirstTimeHints)
public:
    std::vector<HintSpec> hints;     // looked for in this order
    int level = 0;                   // the level this scene plays
    float gap = 3;                   // seconds of play after a hint before the next may show
    float settle = 1.5f;             // seconds into a battle before a hint about the field shows
    float offerDelay = 0.8f;         // seconds the offer's cards take to fly in
    float clearance = 36;            // canvas units between the bubble and what the hint points at
    float top = 1690, bottom = 270;  // canvas heights the bubble keeps between (the top bar, the card bar)

    platform::Ref<platform::GameObject> screen;  // the veil with the bubble and the hand; up with a hint
    platform::Ref<platform::Button> catcher;     // covers the screen: one tap anywhere closes the hint
    platform::Ref<platform::RectTransform> bubble;
    platform::Ref<platform::Text> bubbleText;
    float bubblePadding = 40;  // round the words, canvas units
    float tapLineHeight = 0;   // the "tap to go on" line under the words
    platform::Ref<platform::RectTransform> hand;
    platform::Vector2 fingertip{0, 0};  // from the hand's middle to its fingertip, canvas units

    // The store key that says the hint of `kind` has been shown.
    static std::string KeyOf(HintKind kind);
    static bool Seen(HintKind kind);
    // Every hint counts as shown: a store for a player who knows the game (tests start so).
    static void SeeAll();

    bool Showing() const;
    // The kind up now, if any.
    std::optional<HintKind> ShownKind() const;
    void Close();

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    // What a hint points at, on the screen: the hand moves from `from` to `to` (or taps at `to`),
    // and `covers` is what the bubble must leave in sight.
    struct Pointing {
        platform::Vector2 from{0, 0}, to{0, 0};
        bool drag = false;
        platform::ScreenRect covers;
        // A line the hint says better, hidden while it is up (its hand would lie over the words).
        platform::Ref<platform::GameObject> standsFor;
    };
    std::optional<Pointing> MomentFor(HintKind kind);
    void Show(const HintSpec& hint, const Pointing& at);
    void PlaceBubble(const std::string& text, const platform::ScreenRect& covers);
    void MoveHand();
    void HoldBattle(bool held);

    int _shown = -1;  // the index in `hints` of the hint up now
    Pointing _pointing;
    double _shownAt = 0;      // unscaled
    double _closedAt = -1e9;  // game time
    // Hints found seen: a seen hint stays seen, and asking the store each frame costs a query each.
    std::vector<bool> _seen;
    double _battleSince = -1;  // game time the battle was first seen running
    double _offerSince = -1;   // unscaled time the offer was first seen open
    bool _holding = false;
    // Looked for every frame while a hint waits for its moment: the level's gates, found once, and the
    // troops on the field, in room kept from frame to frame.
    std::vector<platform::Ref<GateMultiplier>> _gates;
    bool _gatesFound = false;
    struct Troop {
        const DraggableItem* item;
        const CharacterHandler* unit;
        const GridData* cell;
    };
    std::vector<Troop> _troops;
};

}  // namespace game
