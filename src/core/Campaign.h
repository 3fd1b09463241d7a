#pragma once
// The campaign beyond one battle: the stars a win earns and the best kept for each level, and how
// the loop after the last level keeps getting harder. The rules are loaded by name ("Campaign")
// from the built-in resources (content/campaign.json); without them a win earns three stars and
// the loop stays as hard as the levels it draws.
#include <string>

namespace game {

// How a level shown past the campaign's last is made harder than the level it was drawn from.
struct LoopRule {
    // Each level shown past the last asks this much more zombie health in all than the one before
    // (0.07 = 7%), counted from the last level's own total.
    float zombieHealthGrowth = 0;
    // Every this many levels shown past the last, every wave's zombies are a level higher, as far as
    // their kind has levels; 0 never.
    int zombieLevelEvery = 0;
    // The enemy castle's health grows the same way from the last level's.
    float enemyCastleGrowth = 0;
};

struct CampaignRules {
    // The share of the castle's health (0..1) a win must keep for two and for three stars; any win
    // earns one.
    float twoStars = 0.5f;
    float threeStars = 0.85f;
    LoopRule loop;

    int StarsFor(float castleLeft) const;
};

// The rules content registered, or the defaults.
const CampaignRules& Campaign();

// The stars kept for a level: the best of its wins, 0 for a level never won since stars were kept.
int BestStars(int level);
// Keeps `stars` (1..3) for the level when they beat its best, in one write; returns the best.
int KeepStars(int level, int stars);
std::string StarsKey(int level);

}  // namespace game
