/*
 * Checks the easing curves by value and name, then drives a Tweens runner by hand through Update,
 * which takes a scaled and an unscaled time step. Each tween reports through its apply callback,
 * and the tests collect those values with completion counts and the number of tweens left. Much of
 * the weight is on callbacks that kill, start or clear tweens while the runner is in the middle of
 * an update. The last test covers the process-wide current runner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/Tweens.h"

using namespace platform;

namespace {

TEST(EaseTest, KnownValuesAtHalfway) {
    struct Case {
        Ease ease;
        float atHalf;
    };
    const float c1 = 1.70158f;
    // The longer entries are the curve formulas written out at 0.5. OutBack overshoots to 1 -
    // 0.3377 + 0.4254 = 1.0877, InBack dips to -0.0877, and OutBounce gives 0.015625 + 0.75 =
    // 0.765625.
    const Case cases[] = {
        {Ease::Linear, 0.5f},
        {Ease::InQuad, 0.25f},
        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f},
        {Ease::OutCubic, 0.875f},
        {Ease::InOutSine, 0.5f},
        {Ease::OutCirc, std::sqrt(0.75f)},
        {Ease::InCirc, 1 - std::sqrt(0.75f)},
        {Ease::OutBack, 1 + (c1 + 1) * -0.125f + c1 * 0.25f},
        {Ease::InBack, (c1 + 1) * 0.125f - c1 * 0.25f},
        {Ease::OutBounce, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
    };
    for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.atHalf, 1e-5f) << EaseName(c.ease);
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneAndParsesByName) {
    // Walks the enum by number up to InOutBounce, so a curve added after that one is not covered
    // until this bound moves.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(EaseValue(e, 0), 0.0f) << EaseName(e);
        EXPECT_EQ(EaseValue(e, 1), 1.0f) << EaseName(e);
        // Input past the end is held at 1, which a step that overshoots relies on.
        EXPECT_EQ(EaseValue(e, 2), 1.0f) << EaseName(e);
        Ease parsed = Ease::Linear;
        EXPECT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    Ease untouched = Ease::OutBack;
    // Names are case-sensitive, and a failed parse must leave the output argument as it was.
    EXPECT_FALSE(ParseEase("outback", untouched));
    EXPECT_EQ(untouched, Ease::OutBack);
}

class TweensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is reached through static calls and shared between tests, so each test starts
        // with it emptied.
        Log::SetEcho(false);
        Log::Clear();
    }
    // Passes the same step as scaled and unscaled time; tests where the two differ call Update
    // themselves.
    void Step(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) tweens.Update(dt, dt);
    }
    // The default ease is OutQuad, so tests that want values in proportion to time ask for this.
    static TweenOptions Linear() {
        TweenOptions o;
        o.ease = Ease::Linear;
        return o;
    }

    Tweens tweens;
};

TEST_F(TweensTest, DefaultEaseIsOutQuadAndEndIsExact) {
    std::vector<float> seen;
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&] { ++completions; };
    const float to = 0.7f;  // lerping 0.1 -> 0.7 with a factor of 1 would not always land on 0.7
    const TweenId id = tweens.Float(
        0.1f, to, 1.0f, [&](float v) { seen.push_back(v); }, o);
    EXPECT_TRUE(tweens.IsRunning(id));
    tweens.Update(0.5f, 0.5f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], 0.1f + 0.6f * 0.75f, 1e-6f);
    tweens.Update(0.6f, 0.6f);  // overshoots the end
    ASSERT_EQ(seen.size(), 2u);
    // Compared exactly on purpose: the last apply must deliver the end value itself, not an
    // interpolated one.
    EXPECT_EQ(seen[1], to);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsRunning(id));
    EXPECT_EQ(tweens.Count(), 0);
    Step(3);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweensTest, DelayAppliesNothingUntilItEnds) {
    std::vector<float> seen;
    TweenOptions o = Linear();
    o.delay = 0.5f;
    tweens.Float(
        0, 10, 1.0f, [&](float v) { seen.push_back(v); }, o);
    tweens.Update(0.25f, 0.25f);
    tweens.Update(0.25f, 0.25f);  // delay just over: the value at 0 elapsed
    tweens.Update(0.25f, 0.25f);
    // The first update falls inside the delay and applies nothing, so three updates give two
    // values. The third is 0.25 s into a 1 s run to 10, hence 2.5.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0);
    EXPECT_FLOAT_EQ(seen[1], 2.5f);
}

TEST_F(TweensTest, VectorAndColourTweensShareTheCurve) {
    Vector2 v2{};
    Vector3 v3{};
    Color c{};
    tweens.Vec2(
        {0, 0}, {10, -10}, 1, [&](Vector2 v) { v2 = v; }, Linear());
    tweens.Vec3(
        {1, 1, 1}, {3, 5, 7}, 1, [&](Vector3 v) { v3 = v; }, Linear());
    tweens.ColorTween(
        Color::Black(), Color::White().WithAlpha(0), 1, [&](Color v) { c = v; }, Linear());
    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(v2, Vector2(5, -5));
    EXPECT_EQ(v3, Vector3(2, 3, 4));
    // Alpha is blended like the other channels: black starts at 1 and the target is 0, so halfway
    // is 0.5.
    EXPECT_EQ(c, Color(0.5f, 0.5f, 0.5f, 0.5f));
    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(c, Color(1, 1, 1, 0));
    EXPECT_EQ(v3, Vector3(3, 5, 7));
}

TEST_F(TweensTest, NotAliveStopsSilently) {
    bool alive = true;
    int applies = 0, completions = 0;
    TweenOptions o;
    o.alive = [&] { return alive; };
    o.onComplete = [&] { ++completions; };
    const TweenId id = tweens.Float(
        0, 1, 1, [&](float) { ++applies; }, o);
    Step(2);
    alive = false;
    // Two more seconds would carry the 1 s tween past its end, so a missed alive check would show
    // up in both counters.
    Step(20);
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tweens.IsRunning(id));

    // Kill with completion also respects it.
    const TweenId other = tweens.Float(
        0, 1, 1, [&](float) { ++applies; }, o);
    tweens.Kill(other, true);
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweensTest, KillWithAndWithoutCompletion) {
    float value = -1;
    int completions = 0;
    TweenOptions o = Linear();
    o.onComplete = [&] { ++completions; };
    const TweenId a = tweens.Float(
        0, 5, 1, [&](float v) { value = v; }, o);
    Step(1);
    tweens.Kill(a);
    Step(20);
    // One 0.1 s step of a run from 0 to 5 gives 0.5, and a plain Kill leaves the value there.
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(completions, 0);

    // A tween not yet stepped can be finished at once too.
    const TweenId b = tweens.Float(
        0, 5, 1, [&](float v) { value = v; }, o);
    tweens.Kill(b, true);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsRunning(b));
    // Killing a finished or unknown id does nothing, so callers may keep an id after its tween has
    // ended.
    tweens.Kill(b, true);  // already gone
    tweens.Kill(12345);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweensTest, CallbacksMayKillStartAndClear) {
    std::vector<int> log;
    // The callback captures both ids by reference. They are filled in before the first Step, so it
    // sees the real ids when it runs.
    TweenId victim = NoTween, self = NoTween;
    // The first tween kills a later one and itself, then starts a new one, from its apply.
    self = tweens.Float(
        0, 1, 1,
        [&](float) {
            log.push_back(1);
            tweens.Kill(victim);
            // This calls the same apply again from inside itself. The nested call logs a second 1
            // and starts its own follow-up tween, and its own Kill of self must not recurse
            // further.
            tweens.Kill(self, true);  // completes now: a second apply, then no more
            tweens.Float(0, 1, 0, [&](float) { log.push_back(3); });
        },
        Linear());
    victim = tweens.Float(0, 1, 1, [&](float) { log.push_back(2); });
    EXPECT_EQ(tweens.Count(), 2);
    Step(1);
    // Apply ran twice (its own step, then the completing apply), each starting a zero-length tween.
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
    EXPECT_EQ(tweens.Count(), 2);
    Step(1);  // tweens started from a callback run from the next Update
    EXPECT_EQ(log, (std::vector<int>{1, 1, 3, 3}));
    EXPECT_EQ(tweens.Count(), 0);

    // Clear from inside a callback, with more tweens stored behind it.
    int later = 0;
    tweens.Float(0, 1, 1, [&](float) { tweens.Clear(); });
    // The many tweens behind the clearing one make sure the update loop stops when its storage is
    // emptied under it.
    for (int i = 0; i < 300; ++i) tweens.Float(0, 1, 1, [&](float) { ++later; });
    Step(1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweensTest, ChainFromOnComplete) {
    std::vector<float> seen;
    tweens.Float(
        0, 1, 0.2f, [&](float v) { seen.push_back(v); },
        [&] {
            TweenOptions o = Linear();
            o.onComplete = [&] {
                // A pending tween finished from a callback, while starting others grows storage.
                const TweenId pending = tweens.Float(0, 9, 1, [&](float v) { seen.push_back(v); });
                // A null apply is allowed; these tweens exist to fill storage and to be counted
                // afterwards.
                for (int i = 0; i < 100; ++i) tweens.Float(0, 1, 1, nullptr);
                tweens.Kill(pending, true);
            };
            return o;
        }());
    Step(2);
    // Two 0.1 s steps through 0.2 s give 0.5 and 1. The 9 is the end value that Kill applies to
    // the pending tween from within onComplete.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 9}));
    EXPECT_EQ(tweens.Count(), 100);
    tweens.Clear();
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweensTest, ZeroDurationAppliesEndOnNextUpdate) {
    std::vector<float> seen;
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&] { ++completions; };
    tweens.Float(
        3, 8, 0, [&](float v) { seen.push_back(v); }, o);
    EXPECT_TRUE(seen.empty());
    // A step of no time is enough to finish it. Nothing is applied at creation, so the caller has
    // the id before any callback runs.
    tweens.Update(0, 0);
    EXPECT_EQ(seen, (std::vector<float>{8}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweensTest, UnscaledRunsWhileTimeIsStopped) {
    float scaled = 0, unscaled = 0;
    tweens.Float(
        0, 1, 1, [&](float v) { scaled = v; }, Linear());
    TweenOptions o = Linear();
    o.unscaled = true;
    tweens.Float(
        0, 1, 1, [&](float v) { unscaled = v; }, o);
    // Scaled time stands still while unscaled time advances 4 x 0.125 = 0.5 s.
    for (int i = 0; i < 4; ++i) tweens.Update(0, 0.125f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(tweens.Count(), 2);
}

TEST_F(TweensTest, LoopsAndYoyo) {
    struct Case {
        int loops;
        bool yoyo;
        std::vector<float> seen;  // stepping 0.25 s through a 1 s linear tween from 0 to 1
        int completions;
    };
    // Without yoyo a loop boundary shows the start value 0, and 1 appears at the very end. With
    // yoyo the turning points are shown and each leg counts as a loop, so two loops end back at 0.
    // Completion comes once after the last loop, and not at all for -1.
    const Case cases[] = {
        {2, false, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}, 1},
        {2, true, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}, 1},
        {3, true, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}, 1},
        {-1, true, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> seen;
        int completions = 0;
        TweenOptions o = Linear();
        o.loops = c.loops;
        o.yoyo = c.yoyo;
        o.onComplete = [&] { ++completions; };
        tweens.Float(
            0, 1, 1, [&](float v) { seen.push_back(v); }, o);
        // The four extra updates check that a finished tween does not complete again. The endless
        // one keeps applying during them, so its values are cut to the listed length before
        // comparing.
        for (std::size_t i = 0; i < c.seen.size() + 4; ++i) tweens.Update(0.25f, 0.25f);
        seen.resize(std::min(seen.size(), c.seen.size()));
        EXPECT_EQ(seen, c.seen) << "loops " << c.loops << " yoyo " << c.yoyo;
        EXPECT_EQ(completions, c.completions) << "loops " << c.loops << " yoyo " << c.yoyo;
        EXPECT_EQ(tweens.Count(), c.loops < 0 ? 1 : 0);
        tweens.Clear();
    }
}

TEST(TweensCurrentTest, CurrentFollowsSetCurrentAndFallsBackQuietly) {
    Log::SetEcho(false);
    {
        Tweens runner;
        Tweens::SetCurrent(&runner);
        EXPECT_EQ(&Tweens::Current(), &runner);
    }
    Log::Clear();
    Tweens& spare = Tweens::Current();  // the runner is gone: no dangling current
    Tweens::Current();
    EXPECT_LE(Log::Count(LogLevel::Warning, "Tweens"), 1);  // once per process, maybe already said
    spare.Float(0, 1, 1, nullptr);
    spare.Clear();
}

}  // namespace
