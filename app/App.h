#pragma once
#include "Options.h"

namespace app {

// Sets up every engine service, runs the game until it is closed or the frame budget is spent,
// and returns the process exit code.
int Run(const Options& options);

}  // namespace app
