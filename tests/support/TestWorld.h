#pragma once
// A fresh engine per test, stepped with a fixed frame, with the log captured.
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace testing_support {

class TestWorld : public ::testing::Test {
protected:
    TestWorld() {
        platform::Time::Reset();
        platform::Log::Clear();
        platform::Log::SetEcho(false);
    }
    ~TestWorld() override { platform::Log::SetEcho(true); }

    platform::Scene& scene() { return engine.ActiveScene(); }
    platform::GameObject* Make(std::string name, platform::Transform* parent = nullptr) {
        return scene().CreateObject(std::move(name), parent);
    }
    void Step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(dt);
    }
    void StepSeconds(float seconds, float dt = 1.f / 60.f) { engine.RunFor(seconds, dt); }
    // Frames until `done` holds or `seconds` (of frames) pass; whether it held.
    template <class F>
    bool StepUntil(float seconds, F done) {
        for (int f = 0; f < int(seconds * 60) && !done(); ++f) Step();
        return done();
    }

    platform::Engine engine;
};

// Where the shipped content lives, for tests that read it.
inline const std::string& ContentDir() {
    static const std::string dir = CD_SOURCE_CONTENT;
    return dir;
}

}  // namespace testing_support
