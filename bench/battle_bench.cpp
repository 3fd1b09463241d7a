// Frame cost of a real battle: a shipped level with N zombies of its own on the field and the troops a
// held finger throws, at the fixed 1/60 s step, without drawing. Per N, over the measured frames: the
// median and 99th percentile milliseconds per frame; the same bodies (shapes, layers and filters,
// velocities, step settings) in a bare Box2D world stepped as many times, taken afresh from the
// game's world every turn of 100 frames, and the ratio; heap allocations per frame (a counting
// allocator linked into this program); live scene objects when measuring starts and when it ends.
//
//   battle_bench [--content DIR] [--level L] [--warmup W] [--frames F] [--n N[,N...]] [--no-hold] [--no-bare]
//   [--no-sight]
// BENCH_TRACE_ALLOCATIONS=1 prints the call stacks of the measured frames' allocations to stderr.
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchBattle.h"
#include "BenchStats.h"
#include "CountingAllocator.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"
#include "platform/Rigidbody2D.h"
#include "platform/Transform.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Ms;
using bench::Stats;
using bench::Summarise;

float ZAngle(const Quaternion& q) {
    return glm::eulerAngles(q).z;
}

// One body of the game's world as Box2D holds it, and what steers it.
struct BodyCopy {
    b2BodyType type = b2_staticBody;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 velocity{0, 0};
    bool fixedRotation = false;
    float damping = 0;
    float mass = 1;
    bool steered = false;
    b2Vec2 destination{0, 0};
    float speed = 0, stoppingDistance = 0;
    struct Fixture {
        bool circle = true;
        b2Vec2 centre{0, 0};  // in the body's frame
        float radius = 0;
        b2Vec2 half{0, 0};
        float angle = 0;  // of a box, in the body's frame
        bool sensor = false;
        int layer = 0;
    };
    std::vector<Fixture> fixtures;
};

// The enabled colliders of the scene, grouped by the body their fixture is on; with `sight`, the
// query triggers too, as the sensor fixtures Box2D would otherwise have for them.
std::vector<BodyCopy> Snapshot(Scene& scene, bool sight) {
    std::vector<Collider2D*> colliders;
    scene.FindObjectsOfType(colliders);
    std::map<const void*, BodyCopy> bodies;
    for (Collider2D* c : colliders) {
        if (!c->isActiveAndEnabled()) continue;
        const bool query = c->isTrigger() && c->isQueryTrigger();
        if (query ? !sight : !c->HasFixture()) continue;
        Rigidbody2D* rb =
            query ? c->gameObject()->GetComponentInParent<Rigidbody2D>() : c->attachedRigidbody();
        const void* key = rb ? static_cast<const void*>(rb) : static_cast<const void*>(c);
        Transform* bt = rb ? rb->transform() : c->transform();
        BodyCopy& b = bodies[key];
        const Vector3 bp = bt->Position();
        const float ba = ZAngle(bt->Rotation());
        if (b.fixtures.empty()) {
            b.position = {bp.x, bp.y};
            b.angle = ba;
            if (rb) {
                b.type = rb->bodyType() == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                         : rb->bodyType() == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                                        : b2_staticBody;
                const Vector2 v = rb->velocity();
                b.velocity = {v.x, v.y};
                b.fixedRotation = rb->fixedRotation();
                b.damping = rb->linearDamping();
                b.mass = rb->mass();
                if (NavAgent* agent = rb->GetComponent<NavAgent>();
                    agent && agent->isActiveAndEnabled() && agent->hasPath() && !agent->isStopped) {
                    b.steered = true;
                    b.destination = {agent->destination().x, agent->destination().y};
                    b.speed = agent->speed;
                    b.stoppingDistance = agent->stoppingDistance;
                }
            }
        }
        BodyCopy::Fixture f;
        Transform* t = c->transform();
        const Vector3 wc = t->TransformPoint(Vector3(c->offset(), 0));
        const b2Vec2 local = b2MulT(b2Rot(ba), b2Vec2(wc.x - bp.x, wc.y - bp.y));
        const Vector3 s = t->LossyScale();
        f.centre = local;
        f.sensor = c->isTrigger();
        f.layer = c->gameObject()->layer;
        if (auto* circle = dynamic_cast<CircleCollider2D*>(c)) {
            f.radius = circle->radius() * std::max(std::abs(s.x), std::abs(s.y));
        } else if (auto* box = dynamic_cast<BoxCollider2D*>(c)) {
            f.circle = false;
            f.half = {std::max(box->size().x * std::abs(s.x) * 0.5f, 0.005f),
                      std::max(box->size().y * std::abs(s.y) * 0.5f, 0.005f)};
            f.angle = ZAngle(t->Rotation()) - ba;
        }
        b.fixtures.push_back(f);
    }
    std::vector<BodyCopy> out;
    for (auto& [key, b] : bodies) out.push_back(std::move(b));
    return out;
}

constexpr int BareWarmup = 30;
// The game's frames and the bare worlds' steps are measured in turns of this many, so a machine
// that slows down or speeds up over a run moves both sides alike.
constexpr int BlockFrames = 100;

// The same bodies in a plain Box2D world: Box2D's own category and mask filter over the same layer
// matrix (it has fewer than 16 layers), steered each step as the navigation agents steer them.
class BareWorld {
public:
    BareWorld(const std::vector<BodyCopy>& copies, const PhysicsSystem& physics) {
        _world.SetAllowSleeping(false);
        for (const BodyCopy& c : copies) {
            b2BodyDef d;
            d.type = c.type;
            d.position = c.position;
            d.angle = c.angle;
            d.linearVelocity = c.velocity;
            d.fixedRotation = c.fixedRotation;
            d.linearDamping = c.damping;
            b2Body* body = _world.CreateBody(&d);
            for (const BodyCopy::Fixture& f : c.fixtures) {
                b2CircleShape circle;
                b2PolygonShape box;
                b2FixtureDef fd;
                if (f.circle) {
                    circle.m_p = f.centre;
                    circle.m_radius = f.radius;
                    fd.shape = &circle;
                } else {
                    box.SetAsBox(f.half.x, f.half.y, f.centre, f.angle);
                    fd.shape = &box;
                }
                fd.density = 1;
                fd.friction = 0;
                fd.isSensor = f.sensor;
                fd.filter.categoryBits = static_cast<std::uint16_t>(1u << f.layer);
                fd.filter.maskBits = static_cast<std::uint16_t>(physics.CollisionMask(f.layer) & 0xFFFFu);
                body->CreateFixture(&fd);
            }
            if (c.type == b2_dynamicBody) {
                b2MassData md;
                body->GetMassData(&md);
                if (md.mass > 0) md.I *= c.mass / md.mass;
                md.mass = c.mass;
                body->SetMassData(&md);
            }
            if (c.steered) _steered.push_back({body, &c});
        }
        // The game's world had its pairs already: this one finds them first, untimed.
        for (int f = 0; f < BareWarmup; ++f) Step();
    }

    double TimedStep() {
        const auto t0 = Clock::now();
        Step();
        return Ms(t0, Clock::now());
    }

private:
    struct Steered {
        b2Body* body;
        const BodyCopy* copy;
    };

    void Step() {
        const float dt = 1.f / 60.f;
        for (const Steered& s : _steered) {
            const b2Vec2 to = s.copy->destination - s.body->GetPosition();
            const float d = to.Length();
            b2Vec2 v(0, 0);
            if (d > s.copy->stoppingDistance && d > 0) v = (std::min(s.copy->speed, d / dt) / d) * to;
            s.body->SetLinearVelocity(v);
        }
        _world.Step(dt, PhysicsSystem::VelocityIterations, PhysicsSystem::PositionIterations);
    }

    b2World _world{b2Vec2(0, 0)};
    std::vector<Steered> _steered;
};

std::vector<int> ParseList(const char* text) {
    std::vector<int> out;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 0 || v > 100000) return {};
        out.push_back(static_cast<int>(v));
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return {};
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bench::BattleOptions options;
    int warmup = 600, frames = 1200;
    bool bareRuns = true, sightRuns = true;
    std::vector<int> counts{100, 500, 2000, 5000};
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--content") && more) {
            options.content = argv[++i];
        } else if (!std::strcmp(argv[i], "--level") && more) {
            options.level = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--warmup") && more) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--frames") && more) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--n") && more) {
            counts = ParseList(argv[++i]);
            if (counts.empty()) {
                std::fprintf(stderr, "battle_bench: --n wants numbers like 100,500\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--no-hold")) {
            options.hold = false;
        } else if (!std::strcmp(argv[i], "--no-bare")) {
            bareRuns = false;  // for profiling the game alone
        } else if (!std::strcmp(argv[i], "--no-sight")) {
            sightRuns = false;  // the old sensor layout is slow to step at 5,000
        } else {
            std::fprintf(stderr,
                         "usage: battle_bench [--content DIR] [--level L] [--warmup W] [--frames F] "
                         "[--n N[,N...]] [--no-hold] [--no-bare] [--no-sight]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::SetMinimumEchoLevel(LogLevel::Warning);

    std::printf(
        "battle_bench: level %d, %d warm-up + %d measured frames at 1/60 s, finger %s; allocations %s\n",
        options.level, warmup, frames, options.hold ? "held" : "up",
        bench::CountsMalloc() ? "of every kind" : "by C++ new only");
    std::printf("%6s %9s %9s %9s %9s %9s %9s %7s %9s %7s %8s %9s %9s %8s %8s %7s %7s %7s\n", "N", "med ms",
                "p99 ms", "mean ms", "its b2", "box2d", "b2 p99", "ratio", "b2+sight", "ratio", "us/unit",
                "alloc/fr", "max alloc", "alloc fr", "objs@0", "objs@F", "zombies", "troops");
    for (int n : counts) {
        options.zombies = n;
        bench::BenchBattle battle;
        if (!battle.Load(options)) {
            std::fprintf(stderr, "battle_bench: the battle did not load\n");
            return 1;
        }
        for (int f = 0; f < warmup; ++f) {
            battle.KeepZombiesComing();
            battle.Step();
        }

        const int objectsAtStart = battle.SceneObjects();
        std::vector<double> times, bareTimes, sightTimes, worldSteps;
        times.reserve(static_cast<std::size_t>(frames));
        worldSteps.reserve(static_cast<std::size_t>(frames));
        const bool trace = std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;
        // Traced, the game's frames come in one turn and no bare world is built, so the trace holds
        // the game's allocations alone.
        const int block = trace ? frames : BlockFrames;
        if (trace) bench::TraceAllocations(true);
        std::uint64_t allocations = 0, most = 0;
        int framesAllocating = 0;
        for (int done = 0; done < frames; done += block) {
            const int n = std::min(block, frames - done);
            // The bare worlds start each turn from the bodies as the game's turn starts: left to
            // themselves for a whole run they would walk to the castle and pile up there, which the
            // game's field, kept flowing, never does.
            std::vector<BodyCopy> bodies, withSight;
            if (bareRuns && !trace) bodies = Snapshot(battle.engine().ActiveScene(), false);
            if (bareRuns && sightRuns && !trace) withSight = Snapshot(battle.engine().ActiveScene(), true);
            for (int f = 0; f < n; ++f) {
                battle.KeepZombiesComing();
                const std::uint64_t a0 = bench::Allocations();
                const auto t0 = Clock::now();
                battle.Step();
                const auto t1 = Clock::now();
                const std::uint64_t made = bench::Allocations() - a0;
                times.push_back(Ms(t0, t1));
                worldSteps.push_back(battle.physics().LastWorldStepMs());
                allocations += made;
                most = std::max(most, made);
                if (made) ++framesAllocating;
            }
            if (trace) bench::TraceAllocations(false);
            if (!bodies.empty()) {
                BareWorld bare(bodies, battle.physics());
                for (int f = 0; f < n; ++f) bareTimes.push_back(bare.TimedStep());
            }
            if (!withSight.empty()) {
                BareWorld bare(withSight, battle.physics());
                for (int f = 0; f < n; ++f) sightTimes.push_back(bare.TimedStep());
            }
        }
        const int objectsAtEnd = battle.SceneObjects();
        const Stats game = Summarise(times);
        const Stats bareFrame = Summarise(bareTimes);
        const Stats sightFrame = Summarise(sightTimes);
        // Costs compare as means: a Box2D world moves most of its proxies in the tree on the same few
        // steps when its bodies set out together, so its median step is far below what it costs.
        std::printf(
            "%6d %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %7.2f %9.3f %7.2f %8.3f %9.2f %9llu %8d %8d %7d %7d "
            "%7d\n",
            n, game.median, game.p99, game.mean, Summarise(worldSteps).mean, bareFrame.mean, bareFrame.p99,
            bareFrame.mean > 0 ? game.mean / bareFrame.mean : 0.0, sightFrame.mean,
            sightFrame.mean > 0 ? game.mean / sightFrame.mean : 0.0, n > 0 ? 1000.0 * game.mean / n : 0.0,
            static_cast<double>(allocations) / frames, static_cast<unsigned long long>(most),
            framesAllocating, objectsAtStart, objectsAtEnd, battle.LiveZombies(), battle.LiveTroops());
        std::fflush(stdout);
    }
    return 0;
}
