#include "core/init.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/Campaign.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneTransition.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"

namespace game {

using platform::SettingsStore;

namespace {
constexpr float FadeSeconds = 0.3f;
constexpr int FirstLoopLevel = 3;

constexpr int MaxLevelShown = 1000000;

int SceneCount() {
    platform::Engine* e = platform::Engine::Current();
    return e ? e->SceneCount() : 0;
}
}  // namespace

int init::level() {
    // A level outside the build (a damaged store, a build with fewer levels) reads as the nearest
    // one that exists; without a build there is no ceiling to know.
    const int last = SceneCount() - 1;
    return SettingsStore::Current().GetInt("Level", 0, 1, last >= 1 ? last : INT_MAX);
}
void init::SetLevel(int value) {
    SettingsStore::Current().SetInt("Level", value);
}
int init::leveltoshow() {
    return SettingsStore::Current().GetInt("Leveltoshow", 1, 1, MaxLevelShown);
}
void init::SetLeveltoshow(int value) {
    SettingsStore::Current().SetInt("Leveltoshow", value);
}
bool init::looping() {
    return SettingsStore::Current().GetInt("looping", 0) != 0;
}
void init::SetLooping(bool value) {
    SettingsStore::Current().SetInt("looping", value ? 1 : 0);
}

void init::OnCreate() {
    _instance = this;
    // The panels of every level call retrylevel on this component, so it outlives scene 0.
    if (platform::Engine* e = platform::Engine::Current()) e->DontDestroyOnLoad(gameObject());
}

void init::OnStart() {
    maxlevel = SceneCount() - 1;
    EndReplay();
    newplayer();
    _instance = this;
    platform::Publishing::Setup();
    platform::Analytics::Initialize();
    platform::SceneTransition::LoadWithFade(LevelToLoad(), FadeSeconds, fadecolor);
}

void init::newplayer() {
    SettingsStore& store = SettingsStore::Current();
    // A row of another kind is still the mark of a player the start-up has seen: never a reset.
    newPlayer = store.GetInt("NewPlayer", store.HasKey("NewPlayer") ? 1 : 0, INT_MIN, INT_MAX);
    if (newPlayer != 0) return;
    SettingsStore::Batch together(store);
    SetLevel(1);
    store.SetInt("NewPlayer", 1);
}

void init::updatelevel() {
    SettingsStore::Batch together(SettingsStore::Current());
    SetLeveltoshow(std::min(leveltoshow() + 1, MaxLevelShown));
    const bool loop = looping();
    int current = level();
    if (!loop) {
        if (current + 1 < SceneCount()) {
            SetLevel(level() + 1);
            return;
        }
        platform::Log::Info("game done");
        if (!looping()) SetLooping(true);
        current = level();
    }
    SetLevel(getrandomlevel(current));
}

int init::getrandomlevel(int currentlevel, int /*fakelevel*/) {
    // The loop draws from [3, maxlevel). A build too small to offer anything but the level just
    // played must not draw forever: a range of that one level replays it, an empty range stays on
    // the last level.
    const int count = maxlevel - FirstLoopLevel;
    if (count <= 0) return maxlevel >= 1 ? maxlevel : currentlevel;
    if (count == 1 && currentlevel == FirstLoopLevel) return FirstLoopLevel;
    int drawn = platform::Random::Range(FirstLoopLevel, maxlevel);
    while (drawn == currentlevel) drawn = platform::Random::Range(FirstLoopLevel, maxlevel);
    return drawn;
}

void init::nextlevel() {
    EndReplay();
    const int target = LevelToLoad();
    platform::Log::Detail(std::to_string(target));
    if (platform::Engine* e = platform::Engine::Current()) e->LoadScene(target);
}

void init::retrylevel() {
    platform::Time::SetTimeScale(1);
    // The stored level has moved on when this one was won: a replay is of the level played.
    platform::Engine* e = platform::Engine::Current();
    const int playing = e ? e->ActiveSceneIndex() : 0;
    const int target = _levelOverride == 0 && playing >= 1 ? playing : LevelToLoad();
    platform::SceneTransition::LoadWithFade(target, FadeSeconds, fadecolor);
}

void init::StoreWin(int wonLevel, int stars) {
    if (_levelOverride != 0) return;
    const int shown = ShownNumber();
    SettingsStore::Batch together(SettingsStore::Current());
    if (stars > 0 && shown <= SceneCount() - 1) KeepStars(wonLevel, stars);
    if (_replay == 0 && wonLevel == level()) updatelevel();
    _replay = wonLevel;
    _replayShown = shown;
}

void init::ContinueToStoredLevel() {
    platform::Time::SetTimeScale(1);
    EndReplay();
    platform::SceneTransition::LoadWithFade(LevelToLoad(), FadeSeconds, fadecolor);
}

bool init::Won(int n) {
    if (n < 1 || n > SceneCount() - 1) return false;
    return looping() || n < level() || BestStars(n) > 0;
}

int init::NextOpen() {
    return looping() ? 0 : std::max(level(), 1);
}

bool init::CanPlay(int n) {
    return n >= 1 && n <= SceneCount() - 1 && (Won(n) || n == NextOpen());
}

bool init::PlayLevel(int n) {
    if (!CanPlay(n)) return false;
    _levelOverride = 0;
    if (n == NextOpen()) {
        ContinueToStoredLevel();
        return true;
    }
    platform::Time::SetTimeScale(1);
    _replay = _replayShown = n;
    platform::SceneTransition::LoadWithFade(n, FadeSeconds, fadecolor);
    return true;
}

int init::CardsUnlockedThrough(int playing) {
    const int last = SceneCount() - 1;
    const int reached = looping() || ShownNumber() > last ? std::max(last, 1) : level();
    return std::max(playing, reached);
}

int init::ShownNumber() {
    if (_levelOverride > 0) return _levelOverride;
    if (_replay > 0) return _replayShown;
    return leveltoshow();
}

int init::LevelToLoad() const {
    return _levelOverride > 0 ? _levelOverride : std::max(level(), 1);
}

bool init::CallMethod(std::string_view name) {
    if (name == "updatelevel") return updatelevel(), true;
    if (name == "nextlevel") return nextlevel(), true;
    if (name == "retrylevel") return retrylevel(), true;
    return Component::CallMethod(name);
}

}  // namespace game
