#pragma once
// The start-up component of scene 0: a new player's counters, the services, the first scene, and
// the level progression the result panels and level controls use.
#include <string_view>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

class init : public platform::Component {
    PLATFORM_COMPONENT(init)
public:
    // Keeps working after the level scene has loaded: the component moves to the persistent scene.
    static init* instance() { return _instance.get(); }

    int maxlevel = 0;
    platform::Color fadecolor = platform::Color::Black();
    int newPlayer = 0;

    // "Level", 0 if none.
    static int level();
    static void SetLevel(int value);
    // "Leveltoshow", 1 if none.
    static int leveltoshow();
    static void SetLeveltoshow(int value);
    // "looping": none reads as false.
    static bool looping();
    static void SetLooping(bool value);

    void newplayer();
    void updatelevel();
    int getrandomlevel(int currentlevel, int fakelevel = 0);
    void nextlevel();
    // The level being played again behind the fade (the stored one from outside a level).
    void retrylevel();
    // A won level's progress, stored as the win panel opens so that closing the game there keeps
    // it: the stored level moves on when the level won is the stored one (not a replay of an
    // earlier level, nor a --level run), and the level keeps its best stars (not in the loop, whose
    // levels are harder than the ones they are drawn from, nor in a --level run). From then on the
    // level being played is a replay: playing it again stores nothing more.
    void StoreWin(int wonLevel, int stars = 0);
    // The stored level behind the fade: where "Next level" goes once the win is stored.
    void ContinueToStoredLevel();

    // The level map's view of the campaign. A level is won once it has stars, or lies behind the
    // stored level, or the loop has begun (a store from before stars were kept has none).
    static bool Won(int level);
    // The next level to play: the stored one; 0 once the game loops (the next is a loop level).
    static int NextOpen();
    // A level the map may load: a won one (replayed) or the next open one.
    static bool CanPlay(int level);
    // Loads a level from the map: the next open one as "Next level" would, a won one as a replay
    // that stores no progress. False, loading nothing, for a level that is locked or not there.
    bool PlayLevel(int level);
    // The level number the screens show for the level being played: a replay's own, a --level
    // run's, else "Leveltoshow" (past the last level while the game loops).
    static int ShownNumber();
    // How far the campaign's card unlocks reach in a battle of `level`: that level or the furthest
    // the campaign has reached, whichever is further (every level once the game loops).
    static int CardsUnlockedThrough(int level);
    // The level being replayed from the map or after its win, 0 when none.
    static int ReplayLevel() { return _replay; }

    // A level played in place of the stored one (the app's --level); 0 for none. Nothing is
    // stored for it, and retrylevel and nextlevel reload it too.
    static void SetLevelOverride(int level) { _levelOverride = level > 0 ? level : 0; }
    static int LevelOverride() { return _levelOverride; }

    bool CallMethod(std::string_view name) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    int LevelToLoad() const;

    static void EndReplay() { _replay = _replayShown = 0; }

    static inline platform::Ref<init> _instance;
    static inline int _levelOverride = 0;
    static inline int _replay = 0;
    static inline int _replayShown = 0;
};

}  // namespace game
