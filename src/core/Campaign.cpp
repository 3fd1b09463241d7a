/*
 * Turns the castle health left after a win into stars, and keeps each level's best in the settings
 * store.
 */
#include "core/Campaign.h"

#include <algorithm>

#include "platform/Resources.h"
#include "platform/SettingsStore.h"

namespace game {

namespace {
constexpr int MaxStars = 3;
}

int CampaignRules::StarsFor(float castleLeft) const {
    if (castleLeft >= threeStars) return 3;
    if (castleLeft >= twoStars) return 2;
    return 1;
}

// The fallback's zero thresholds replace the struct's 0.5 and 0.85, so a castleLeft of 0.1 still
// earns three stars.
const CampaignRules& Campaign() {
    static const CampaignRules defaults{0, 0, {}};
    const CampaignRules* loaded = platform::Resources::Load<CampaignRules>("Campaign");
    return loaded ? *loaded : defaults;
}

std::string StarsKey(int level) {
    return "Stars" + std::to_string(level);
}

int BestStars(int level) {
    return platform::SettingsStore::Current().GetInt(StarsKey(level), 0, 0, MaxStars);
}

int KeepStars(int level, int stars) {
    stars = std::clamp(stars, 0, MaxStars);
    const int best = BestStars(level);
    // An equal or lower result returns before any write: 2 against a best of 3 stays 3.
    if (stars <= best) return best;
    platform::SettingsStore::Current().SetInt(StarsKey(level), stars);
    return stars;
}

}  // namespace game
