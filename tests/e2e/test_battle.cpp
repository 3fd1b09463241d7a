/*
 * Plays battles inside the test process, from a built level to a win, a loss or a drawn frame.
 * Each test loads a level with its zombies, starts the battle through the game manager and steps
 * the engine until a time or a condition is reached. Whether a finger is held down decides whether
 * the cannon throws troops, so the tests that need troops hold and step once before starting. The
 * outcome is read from the two castles, the throw counter and the fixture's record of the game's
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/BattleKit.h"
#include "platform/Log.h"

namespace e2e {
namespace {

// Makes one melee zombie for each point, in the order given; an empty list gives a battle without
// placed zombies.
LevelBattleContent AFewZombies(std::vector<Vector2> at) {
    LevelBattleContent b;
    for (Vector2 p : at) b.zombies.push_back({CharacterType::Melee, p});
    return b;
}

TEST_F(Battle, AHeldBattleThrowsTroopsThatFightZombiesAndHurtTheEnemyCastle) {
    ASSERT_TRUE(loaded);
    Load(Level(400), AFewZombies({{-2, 5}, {0, 5.2f}, {2, 5}, {-1, 4}, {1, 4}}));
    ASSERT_TRUE(built);
    ASSERT_TRUE(player && enemy);
    EXPECT_EQ(LiveUnits(CharacterTeam::EnemyTeam), 0) << "placed zombies wait for the battle";

    Hold(true);
    Step();
    gm->StartBattle();
    ASSERT_TRUE(gm->gameStarted);
    EXPECT_EQ(LiveUnits(CharacterTeam::EnemyTeam), 5);
    StepSeconds(60);

    EXPECT_GT(CannonAnimEvents::TotalThrown(), 20);
    EXPECT_EQ(gm->netZombiesKilled, 5) << "the troops shot every zombie";
    EXPECT_LT(enemy->Health, enemy->MaxHealth) << "and went on to the enemy castle";
    EXPECT_NE(player->transform()->Position().x, 0) << "the castle followed the finger";
    // The text after << is evaluated only when the check fails, so back() is not called on a clean
    // log.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

TEST_F(Battle, TheEnemyCastleFallingWinsTwoSecondsLater) {
    ASSERT_TRUE(loaded);
    Load(Level(30), LevelBattleContent{});
    ASSERT_TRUE(built);
    // Taken from the game clock, so the delay is measured in game seconds: a fall at 41 must end
    // the game between 42.95 and 43.05.
    float fellAt = -1;
    enemy->OnCastleDestroyed.AddListener([&] { fellAt = Time::time(); });
    Hold(true);
    Step();
    gm->StartBattle();
    ASSERT_TRUE(RunUntil(90, [&] { return gameOvers > 0; })) << "enemy castle at " << enemy->Health;
    EXPECT_FALSE(enemy->isAlive());
    EXPECT_TRUE(player->isAlive());
    EXPECT_EQ(gm->battleOutcome, 1) << "a win";
    EXPECT_NEAR(overAt - fellAt, 2.f, 0.05f);
    EXPECT_FALSE(gm->gameStarted);

    // The game is over: units stop and the cannon no longer follows the finger into battle.
    const int thrown = CannonAnimEvents::TotalThrown();
    StepSeconds(3);
    EXPECT_EQ(gameOvers, 1);
    // One more throw is tolerated in these three seconds, a second is not.
    EXPECT_LE(CannonAnimEvents::TotalThrown() - thrown, 1);
}

TEST_F(Battle, ThePlayersCastleFallingFails) {
    ASSERT_TRUE(loaded);
    std::vector<Vector2> at;
    // Six zombies in a row from x -2.5 to 2.5, at y -4.5, where the other tests place theirs
    // between 3 and 5.2.
    for (int i = 0; i < 6; ++i) at.push_back({-2.5f + i, -4.5f});
    Load(Level(3), AFewZombies(at));
    ASSERT_TRUE(built);
    gm->StartBattle();  // nobody holds the screen: no troops
    ASSERT_TRUE(RunUntil(30, [&] { return gameOvers > 0; })) << "player castle at " << player->Health;
    EXPECT_FALSE(player->isAlive());
    EXPECT_TRUE(enemy->isAlive());
    EXPECT_EQ(gm->battleOutcome, -1) << "a loss";
    // Shows that the loss came with no troops in the way; it relies on the count starting at zero
    // for this test.
    EXPECT_EQ(CannonAnimEvents::TotalThrown(), 0);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(Battle, ABattleDrawsWithAllItsArt) {
    ASSERT_TRUE(loaded);
    Drawing drawing(engine);
    ASSERT_TRUE(drawing.ok);
    Load(Level(400), AFewZombies({{-2, 5}, {0, 5.2f}, {2, 5}, {-1, 4}, {1, 4}, {0, 3}}));
    Hold(true);
    Step();
    gm->StartBattle();
    StepSeconds(7);
    EXPECT_TRUE(drawing.Shot("battle"));
    // Writing a picture does not show that much was in it, so the number of things drawn is
    // checked as well.
    EXPECT_GT(render.DrawnLastFrame(), 100);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

}  // namespace
}  // namespace e2e
