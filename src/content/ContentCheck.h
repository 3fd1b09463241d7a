#pragma once
// The designers' check of a content folder (castle-defence --check-content): every file read and
// checked as the game loads it, without starting a game.
#include <string>
#include <vector>

namespace game {

struct ContentCheck {
    std::vector<std::string> holds;     // what the folder holds, one thing a line
    std::vector<std::string> problems;  // every error and warning found, each with its file and JSON path
    int errors = 0;                     // the errors among them: the game would refuse the folder
};

ContentCheck CheckContent(const std::string& contentDir);

}  // namespace game
