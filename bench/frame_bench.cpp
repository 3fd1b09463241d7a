// Frame cost of the engine layer: N moving bodies, each with a sprite, a circle collider and a nav
// agent. Prints, per N, the median microseconds per frame for simulation and for headless rendering
// at 1080x1920, and the same N bodies stepped in a bare Box2D world for comparison.
//
//   frame_bench [--content DIR] [--frames F]
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/RenderSystem.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

// Half extents of the field, so positions and targets fall in an area 18 by 32 units around the
// origin. The camera takes HalfHeight as its orthographic size, and the bare world draws from the
// same ranges.
constexpr float HalfWidth = 9, HalfHeight = 16;

// Walks to a random point, then picks another: the field keeps moving.
class Wanderer final : public Component {
    PLATFORM_COMPONENT(Wanderer)
public:
    NavAgent* agent = nullptr;
    void OnStart() override {
        agent = GetComponent<NavAgent>();
        Pick();
    }
    void OnUpdate() override {
        // Within 0.2 of the target counts as arrived, the same threshold the bare world uses.
        if (agent && agent->remainingDistance() < 0.2f) Pick();
    }

private:
    void Pick() {
        if (agent)
            agent->SetDestination(
                Vector2(Random::Range(-HalfWidth, HalfWidth), Random::Range(-HalfHeight, HalfHeight)));
    }
};

// Takes the samples by value, so sorting leaves the caller's order alone. With an even count it
// returns the upper of the two middle values, v[2] of four, and with none it returns 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The baseline: n circles of the engine units' radius, steered by hand towards random targets and
// stepped without scene, components or agents. It draws from the shared Random stream, so its
// layout has the same spread as the engine's but not the same positions.
double bareBox2d(int n, int frames) {
    b2World world(b2Vec2(0, 0));
    std::vector<b2Body*> bodies;
    std::vector<b2Vec2> targets;
    b2CircleShape circle;
    circle.m_radius = 0.3f;
    for (int i = 0; i < n; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        // Sleeping bodies would drop out of the step and make the baseline look cheaper than a
        // field in motion.
        def.allowSleep = false;
        def.position.Set(Random::Range(-HalfWidth, HalfWidth), Random::Range(-HalfHeight, HalfHeight));
        b2Body* b = world.CreateBody(&def);
        b->CreateFixture(&circle, 1.0f);
        bodies.push_back(b);
        targets.emplace_back(Random::Range(-HalfWidth, HalfWidth), Random::Range(-HalfHeight, HalfHeight));
    }
    std::vector<double> times;
    // The first 30 steps go untimed, as the engine's run has 30 warm-up frames: with 120 frames
    // asked for, 150 are stepped and 120 recorded.
    for (int f = 0; f < frames + 30; ++f) {
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            b2Vec2 d = targets[i] - bodies[i]->GetPosition();
            float len = d.Length();
            // An arrived body gets a new target but keeps its old velocity for this step and turns
            // on the next. Skipping the rest also avoids dividing by a length near zero.
            if (len < 0.2f) {
                targets[i].Set(Random::Range(-HalfWidth, HalfWidth), Random::Range(-HalfHeight, HalfHeight));
                continue;
            }
            // Scales the offset to a speed of 3.5 whatever the distance: (3, 4) has length 5, so
            // the factor is 0.7 and the velocity (2.1, 2.8).
            d *= 3.5f / len;
            bodies[i]->SetLinearVelocity(d);
        }
        world.Step(1.f / 60.f, 8, 3);
        // The time covers the steering loop as well as the world step, since the engine's frame
        // also pays for steering.
        if (f >= 30) times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = CD_SOURCE_CONTENT;
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--content") && i + 1 < argc) {
            content = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            // Text that is not a number reads as 0 and becomes 1, so there is at least one sample.
            frames = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: frame_bench [--content DIR] [--frames F]\n");
            return 2;
        }
    }
    // Must be set before SDL's video starts, which reads it to pick a driver that needs no
    // display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Log::SetMinimumEchoLevel(LogLevel::Warning);

    std::printf("%8s %14s %14s %14s %10s\n", "N", "sim us/frame", "render us", "box2d us", "overhead");
    for (int n : {100, 1000, 5000}) {
        // Reseeding for each N makes its starting layout independent of the sizes run before it.
        Random::Seed(7);
        Time::Reset();
        Engine engine;
        Graphics graphics;
        GraphicsConfig gc;
        gc.headless = true;
        gc.artDir = content + "/art";
        graphics.Init(gc);
        Graphics::SetCurrent(&graphics);
        NavSystem nav;
        PhysicsSystem physics;
        RenderSystem render;
        engine.AddSystem(&nav);
        engine.AddSystem(&physics);
        engine.AddSystem(&render);
        physics.LoadLayers(content + "/physics.json");
        // Keeps drawing out of RunFrame, so the simulation is timed alone; the render loop below
        // calls RenderNow itself.
        engine.renderEnabled = false;

        GameObject* cam = engine.ActiveScene().CreateObject("camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->orthographicSize = HalfHeight;
        for (int i = 0; i < n; ++i) {
            GameObject* o = engine.ActiveScene().CreateObject("unit");
            o->transform()->localPosition = {Random::Range(-HalfWidth, HalfWidth),
                                             Random::Range(-HalfHeight, HalfHeight), 0};
            auto* sr = o->AddComponent<SpriteRenderer>();
            sr->SetSprite("demo_ball");
            sr->size = {0.6f, 0.6f};
            o->AddComponent<Rigidbody2D>();
            o->AddComponent<CircleCollider2D>(0.3f);
            o->AddComponent<NavAgent>();
            o->AddComponent<Wanderer>();
        }
        // Start-up work, such as each Wanderer's OnStart and first target, falls in these untimed
        // frames.
        for (int f = 0; f < 30; ++f) engine.RunFrame(1.f / 60.f);

        std::vector<double> sim, draw;
        for (int f = 0; f < frames; ++f) {
            auto t0 = Clock::now();
            engine.RunFrame(1.f / 60.f);
            auto t1 = Clock::now();
            sim.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        // Fewer draws than simulated frames, and fewer still for the largest field: 120 frames
        // give 60 draws at N = 100 and 1000, and 15 at 5000, with 5 as the floor. No simulation
        // runs between them, so each one draws the same field.
        const int renderFrames = std::max(5, frames / (n >= 5000 ? 8 : 2));
        for (int f = 0; f < renderFrames; ++f) {
            auto t0 = Clock::now();
            graphics.BeginFrame(Color::Black());
            engine.RenderNow();
            draw.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        const double bare = bareBox2d(n, frames);
        const double s = median(sim);
        std::printf("%8d %14.1f %14.1f %14.1f %9.2fx\n", n, s, median(draw), bare, bare > 0 ? s / bare : 0.0);
        std::fflush(stdout);
        // The scene is emptied while the systems and graphics still exist. Locals are destroyed in
        // reverse order, so the three systems go before the engine that owns the scene, and the
        // current pointer is reset before graphics leaves scope.
        engine.ActiveScene().Clear();
        graphics.Shutdown();
        Graphics::SetCurrent(nullptr);
    }
    return 0;
}
