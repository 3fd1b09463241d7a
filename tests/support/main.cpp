// Test entry point: every test runs headless, with silent audio, and writes events to a scratch file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Services.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("CD_CONTENT", CD_SOURCE_CONTENT, 0);
    auto events =
        std::filesystem::temp_directory_path() / ("cd-test-events-" + std::to_string(::getpid()) + ".jsonl");
    platform::Services::SetEventsPath(events.string());
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove(events, ec);
    return rc;
}
