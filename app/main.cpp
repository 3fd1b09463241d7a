// The desktop and headless driver: command line, window or offscreen canvas, the frame loop.
#include <SDL.h>  // SDL's main wrapper, on the platforms that have one

#include <cstdio>
#include <string>

#include "App.h"
#include "Options.h"

#if defined(__SANITIZE_ADDRESS__)
#define CD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CD_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef CD_ADDRESS_SANITIZER
// Under the leak checker: what the system's display, sound and message-bus libraries keep for the
// life of the process when SDL asks them for a display that is not there is theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libwayland-client.so\nleak:libX11.so\nleak:libxcb.so\nleak:libEGL\n"
           "leak:libGLX\nleak:libGL.so\nleak:libgallium\nleak:_dri.so\nleak:libLLVM\nleak:libasound.so\n";
}
#endif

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
