#pragma once
// A real battle for the benchmarks: the shipped content, one of its level files with N zombies of
// its own placed on the field, the game's systems as the app runs them headless, and a finger that
// holds the cannon down and sweeps as the app's --hold driver does. The only changes to the level:
// both castles have a health nothing reaches in a bench run, and the player-area line is taken away,
// so the frames measured are battle frames and not a result panel. Zombies that get down to the line
// are carried back to the top of the field and those the troops kill are replaced there from the
// game's pool (KeepZombiesComing, outside the timed frame), so the field holds N live zombies at an
// even density for as long as a run lasts instead of piling on one point of a castle that cannot
// fall, or thinning out as the troops win.
#include <memory>
#include <random>
#include <string>

#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/RenderSystem.h"
#include "platform/SceneTransition.h"
#include "platform/SettingsStore.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"

namespace bench {

struct BattleOptions {
    std::string content = CD_SOURCE_CONTENT;
    int level = 1;
    int zombies = 100;
    bool hold = true;
    unsigned seed = 7;
    int castleHealth = 100000000;
    // Draw as on a GPU (atlas pages, see GraphicsConfig::gpuDrawingInSoftware), to count its draw calls.
    bool gpuDrawing = false;
};

class BenchBattle {
public:
    BenchBattle();
    ~BenchBattle();
    BenchBattle(const BenchBattle&) = delete;
    BenchBattle& operator=(const BenchBattle&) = delete;

    // Builds the level and runs its first frame with the battle started. False after an error line.
    bool Load(const BattleOptions& o);
    // One frame at the fixed step, without drawing.
    void Step();
    // Zombies below the line go back to the top of the field, at a random x, and new ones come there
    // until N are alive again.
    void KeepZombiesComing();
    // Draws the current state into the headless canvas.
    void Render();

    platform::Engine& engine() { return *_engine; }
    platform::Graphics& graphics() { return *_graphics; }
    platform::PhysicsSystem& physics() { return _systems->physics; }
    int LiveZombies() const;
    int LiveTroops() const;
    int SceneObjects();

private:
    struct Systems {
        platform::InputSystem input{false};
        platform::TweenSystem tweens;
        platform::NavSystem nav;
        platform::PhysicsSystem physics;
        platform::AnimatorSystem animators;
        platform::RenderSystem render;
        platform::UISystem ui;
        platform::SceneTransition transition;
    };
    void Finger(platform::Input& in);

    platform::SettingsStore _store;
    std::unique_ptr<platform::Engine> _engine;
    std::unique_ptr<platform::Graphics> _graphics;
    std::unique_ptr<Systems> _systems;
    std::unique_ptr<platform::Audio> _audio;
    bool _hold = true;
    int _zombies = 0;
    bool _pressed = false;
    double _sweep = 0;
    std::minstd_rand _conveyor;
};

}  // namespace bench
