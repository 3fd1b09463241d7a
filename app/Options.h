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
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string store;
    bool dumpStore = false;
    std::string content;
    std::optional<int> level;
    bool hold = false;
    bool demo = false;
    bool help = false;
};

// False with `error` naming the offending argument.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();

}  // namespace app
