// The desktop and headless driver: command line, window or offscreen canvas, the frame loop.
#include <SDL.h>  // SDL's main wrapper, on the platforms that have one

#include <cstdio>
#include <string>

#include "App.h"
#include "Options.h"

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error) ||
        (!options.help && !app::CheckOptions(options, error))) {
        std::fprintf(stderr, "castle-defence: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    return app::Run(options);
}
