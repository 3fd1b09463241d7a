#pragma once
// The command line of the game.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::string screenshot;
    int screenshotWidth = 1080;  // narrower: the canvas shrunk to this width, its shape kept
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string store;
    bool dumpStore = false;
    std::string content;
    std::optional<int> level;
    bool hold = false;
    bool autoplay = false;       // the autoplay player (app/Autoplay.h)
    bool idle = false;           // presses only what starts a battle, then leaves the game alone
    std::optional<int> battles;  // with --autoplay or --idle: stop after this many finished battles
    // With --autoplay or --idle: a battle still going after this many game seconds ends the run.
    std::optional<double> battleSeconds;
    // With --autoplay: what it never buys, to measure what buying it changes.
    bool withoutCastleUpgrade = false;   // "castle-upgrade": the start screen's Castle upgrade
    bool withoutCastlePowerups = false;  // "castle-powerups": the offer's castle walls and repairs
    // With --hold: seconds each offer of powerups stays open before its first card is tapped (the
    // battle stands meanwhile, so any wait ends the battle alike).
    std::optional<double> offerWait;
    // "offer": end once the first offer of powerups is open and its cards are in; "hint": once a
    // first-time hint is up (the players leave it up); "end": a moment after the battle ends (its
    // panel shows); "map": tap the start panel's map control, and end a moment after the level map
    // opens. Empty: run out the budget.
    std::string until;
    bool demo = false;
    bool checkContent = false;  // read and check the content, print what it holds, start no game
    bool help = false;
};

// Longest run --seconds takes: a budget past it is a typo (and no frame count could hold "inf").
constexpr double MaxSeconds = 10000000;

// False with `error` naming the offending argument.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
// What can be checked of the values before the game starts: the --content folder is there, the
// --screenshot folder is there and writable. False with `error` naming the option.
bool CheckOptions(const Options& options, std::string& error);
const char* Usage();

}  // namespace app
