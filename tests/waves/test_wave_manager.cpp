/*
 * Drives the wave spawner through simulated seconds and checks when zombies appear, when a wave
 * ends and what the game does once it is cleared. A test writes its rows into waves->waves, runs a
 * Step, starts a wave, lets StepSeconds pass and then reads counters, logs and the zombies on the
 * field. Ending and clearing are separate paths: the index moves when the last spacing has run
 * out, while deaths raised through gm->OnZombiesDied count towards clearing the wave. A clear
 * leads to the powerup offer or, without an offer panel, to a paused start of the next row. Tests
 * of that second path call Canvas first and start with gm->StartWave.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "waves/WaveKit.h"

namespace wave_tests {
namespace {

using Waves = WaveWorld;

// The spacing comes before the delay here, so Row(4, 2, 3, 1) means four zombies of level 1, two
// seconds apart, after a wait of three seconds.
Wave Row(int zombies, float spawnDelta, int delay, int level = 0) {
    Wave w;
    w.numberOfZombies = zombies;
    w.zombieLevel = level;
    w.spawnDelta = spawnDelta;
    w.delayBeforeStart = delay;
    return w;
}

// The first zombie comes when the delay is over, not one spacing later: with a delay of 3 and a
// spacing of 2 the spawns fall at 3, 5, 7 and 9 s, and the end at 9 + 2 = 11 s.
TEST_F(Waves, AWaveSpawnsAfterItsDelayOneZombieASpacingAndEndsOneSpacingAfterTheLast) {
    waves->waves = {Row(4, 2, 3, 1)};
    Step();
    std::vector<float> spawns, progress;
    float overAt = -1;
    int indexAtOver = -1;
    // Time and progress are sampled inside the event, because after the run only the final
    // progress could still be read.
    waves->OnWaveProgressed.AddListener([&] {
        spawns.push_back(Time::time());
        progress.push_back(waves->WaveProgress());
    });
    waves->OnWaveOver.AddListener([&] {
        overAt = Time::time();
        indexAtOver = waves->CurrentWave();
    });
    // The Step above has already advanced the clock, so times are measured from here rather than
    // from zero.
    const float t0 = Time::time();
    waves->StartNextWave();
    EXPECT_EQ(waves->CurrentWave(), 0) << "starting does not move the index";
    StepSeconds(12);

    ASSERT_EQ(spawns.size(), 4u);
    const float expected[] = {3, 5, 7, 9};
    // A spawn can only happen on a frame, hence the tolerance.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(spawns[i] - t0, expected[i], 0.05f) << i;
    EXPECT_NEAR(overAt - t0, 11, 0.05f);
    // The display reads the count before this zombie, and the index before the wave moves on.
    EXPECT_EQ(progress, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    // The index already points at the next row, yet progress still describes the wave that was
    // started last: 4 of 4.
    EXPECT_FLOAT_EQ(waves->WaveProgress(), 1);
    EXPECT_EQ(indexAtOver, 0);
    EXPECT_EQ(waves->CurrentWave(), 1);
    // The log counts waves from 1, so the row with index 0 is reported as wave 1.
    EXPECT_EQ(Log::Count(LogLevel::Info, "Wave 1 is over!"), 1);

    const std::vector<CharacterHandler*> zombies = Spawned();
    ASSERT_EQ(zombies.size(), 4u);
    for (CharacterHandler* z : zombies) {
        const Vector3 p = z->transform()->Position();
        EXPECT_NEAR(p.y, 5, 1e-4f) << "on the line";
        EXPECT_LE(std::fabs(p.x), 3.f + 1e-4f) << "within its half length";
        EXPECT_EQ(z->CharacterLevel, 1);
        EXPECT_TRUE(z->IsCharacterAlive());
    }
    EXPECT_FALSE(pool->UnifiedCH->gameObject()->activeSelf()) << "the template itself never fights";
}

// A zombie's way round the pool: it spawns, dies, lies as a corpse for corpseSeconds, becomes idle
// in the registry and is taken out again by the next wave. The registry needs an entry of the same
// pool type as the template.
TEST_F(Waves, AFallenZombieGoesBackToTheRegistryAndFightsAgainInALaterWave) {
    auto* registry = Make("ObjectPoolHandler")->AddComponent<ObjectPoolHandler>();
    PoolData zombies;
    zombies.objectPoolType = ObjectPoolTypes::Zombie;
    zombies.objectTemplate = pool->UnifiedCH->gameObject();
    registry->poolData.push_back(zombies);
    pool->UnifiedCH->objectPoolType = ObjectPoolTypes::Zombie;  // as the zombie template has it
    waves->waves = {Row(1, 1, 0), Row(1, 1, 0, 2)};
    Step();
    waves->StartNextWave();
    StepSeconds(0.1f);
    ASSERT_EQ(Spawned().size(), 1u);
    CharacterHandler* first = Spawned()[0];
    first->TakeDamage(100, nullptr);
    StepSeconds(first->corpseSeconds + 0.1f);
    EXPECT_TRUE(Spawned().empty()) << "off the field once its death has played";
    EXPECT_EQ(registry->IdleCount(ObjectPoolTypes::Zombie), 1);
    // Counted while the only zombie lies idle. The same number after the second spawn shows that
    // nothing new was instantiated.
    const int objects = scene().ObjectCount();

    waves->StartNextWave();
    StepSeconds(0.1f);
    ASSERT_EQ(Spawned().size(), 1u);
    EXPECT_EQ(Spawned()[0], first) << "the same zombie, a new life";
    EXPECT_EQ(scene().ObjectCount(), objects);
    EXPECT_TRUE(first->IsCharacterAlive());
    EXPECT_EQ(first->CharacterLevel, 2) << "at the new wave's level";
    // The 100 damage of the first life has left no trace: health starts again when the zombie is
    // reused.
    EXPECT_FLOAT_EQ(first->Health(), 8);
    EXPECT_NEAR(first->transform()->Position().y, 5, 1e-4f) << "on the line";
}

// With no zombies there is no spacing to wait out either: the wave ends at 3 s, not at 3 + 2 = 5
// s.
TEST_F(Waves, AWaveOfNoZombiesWaitsItsDelayAndEndsWithoutSpawning) {
    waves->waves = {Row(0, 2, 3)};
    Step();
    int progressed = 0, over = 0;
    waves->OnWaveProgressed.AddListener([&] { ++progressed; });
    waves->OnWaveOver.AddListener([&] { ++over; });
    waves->StartNextWave();
    // The two steps bracket the delay, at 2.9 s and 3.1 s.
    StepSeconds(2.9f);
    EXPECT_EQ(over, 0);
    StepSeconds(0.2f);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(progressed, 0);
    EXPECT_FLOAT_EQ(waves->WaveProgress(), 0) << "a neutral value instead of 0/0";
}

// One zombie with a spacing of 0.5 s finishes the only row within the first second. The second
// start then finds index 1 past the end and changes neither the field nor the count of waves
// started.
TEST_F(Waves, PastTheLastRowStartingOnlyLogs) {
    waves->waves = {Row(1, 0.5f, 0)};
    Step();
    waves->StartNextWave();
    StepSeconds(1);
    ASSERT_EQ(waves->CurrentWave(), 1);
    waves->StartNextWave();
    StepSeconds(1);
    EXPECT_EQ(Log::Count(LogLevel::Info, "All waves completed!"), 1);
    EXPECT_EQ(Spawned().size(), 1u);
    EXPECT_EQ(waves->WavesStarted(), 1);
}

// A failed spawn keeps its place in the schedule: attempts at 1, 2 and 3 s each log a warning, and
// the wave ends at 4 s as a full one would. Progress events and the spawn counter take in real
// zombies only.
TEST_F(Waves, ASpawnWithNoZombieFromThePoolIsSkippedAndTheWaveGoesOn) {
    pool->UnifiedCH = nullptr;
    waves->waves = {Row(3, 1, 1), Row(1, 1, 0)};
    Step();
    int progressed = 0;
    float overAt = -1;
    waves->OnWaveProgressed.AddListener([&] { ++progressed; });
    waves->OnWaveOver.AddListener([&] { overAt = Time::time(); });
    const float t0 = Time::time();
    waves->StartNextWave();
    StepSeconds(5);
    EXPECT_EQ(progressed, 0);
    EXPECT_EQ(waves->ZombiesSpawnedThisWave(), 0);
    EXPECT_NEAR(overAt - t0, 4, 0.05f) << "every spacing is still waited";
    EXPECT_EQ(waves->CurrentWave(), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning,
                         "Enemy of type Melee not assigned in map group 0. Check map configuration."),
              3);
}

// The map id is checked before the template is looked at, so -1 gives null and a warning even
// though the fixture has a usable template.
TEST_F(Waves, TheEnemyPoolRefusesANegativeMapWhateverItsTemplate) {
    EXPECT_EQ(pool->GetOrInstantiateEnemy(-1, CharacterType::Melee), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Map ID out of bounds. Check mapId value."), 1);
    EXPECT_TRUE(Spawned().empty());

    // An active template is handed out itself.
    pool->UnifiedCH->gameObject()->SetActive(true);
    EXPECT_EQ(pool->GetOrInstantiateEnemy(0, CharacterType::Melee), pool->UnifiedCH.get());
}

// Stopping depends on the routine handle, not on whether zombies are still due. A finished wave
// keeps its handle, so the first stop after it logs; that stop drops the handle, and another one
// would be silent.
TEST_F(Waves, StoppingTwiceLogsOnceAndAFinishedWaveStillCountsAsRunning) {
    waves->waves = {Row(1, 0.5f, 0), Row(5, 1, 0)};
    Step();
    waves->StopCurrentWave();
    EXPECT_EQ(Log::Count("Wave stopped abruptly."), 0) << "no wave yet";

    waves->StartNextWave();
    StepSeconds(1);
    ASSERT_EQ(waves->CurrentWave(), 1) << "the first wave is over";
    waves->StopCurrentWave();
    EXPECT_EQ(Log::Count("Wave stopped abruptly."), 1) << "its handle is kept until stopped";

    waves->StartNextWave();
    // The second row spawns at 0, 1, 2, 3 and 4 s, so a stop at 1.5 s leaves three zombies
    // unspawned.
    StepSeconds(1.5f);
    waves->StopCurrentWave();
    waves->StopCurrentWave();
    EXPECT_EQ(Log::Count("Wave stopped abruptly."), 2);
    const std::size_t spawned = Spawned().size();
    // Long enough for the rest of the row and its last spacing, had the routine survived.
    StepSeconds(6);
    EXPECT_EQ(Spawned().size(), spawned) << "the stopped wave spawns no more";
    // A stopped wave never reaches its end, so the index stays on its row.
    EXPECT_EQ(waves->CurrentWave(), 1);
}

// The next row follows from the number of starts, not from CurrentWave, which is still 0 when the
// second wave begins. Taking the index instead would play row 0 twice.
TEST_F(Waves, ANextWaveStartedWhileOneStillSpawnsIsTheNextRowAndRunsBesideIt) {
    waves->waves = {Row(4, 1, 0), Row(3, 1, 0), Row(9, 1, 0)};
    Step();
    waves->StartNextWave();
    // The first wave has spawned at 0 and 1 s and still owes two zombies.
    StepSeconds(1.5f);
    const platform::RoutineId first = waves->waveRoutine;
    ASSERT_EQ(waves->ZombiesSpawnedThisWave(), 2);
    // One kill makes the killed counter differ from zero, so the reset checked below means
    // something.
    gm->OnZombiesDied.Raise(nullptr);
    waves->StartNextWave();
    EXPECT_NE(waves->waveRoutine, first);
    EXPECT_EQ(waves->lastWaveCached.numberOfZombies, 3) << "the second row, not the first again";
    EXPECT_EQ(waves->ZombiesSpawnedThisWave(), 0) << "counters start again for the new wave";
    EXPECT_EQ(waves->Zombies_KilledThisWave, 0);
    StepSeconds(10);
    // 4 from the first row and 3 from the second: the new start does not cancel the routine
    // already running.
    EXPECT_EQ(Spawned().size(), 7u) << "both spawn their rows";
    EXPECT_EQ(waves->CurrentWave(), 2);
    waves->StartNextWave();
    EXPECT_EQ(waves->lastWaveCached.numberOfZombies, 9);
}

// The last kill can come while the spawning still waits out its spacing after the last zombie.
TEST_F(Waves, AWaveClearedBeforeItsLastSpacingIsOverIsNotPlayedAgain) {
    // The first row spawns at 0 and 3 s but is over only at 6 s. Between 3 and 6 s its zombies can
    // all be dead while the index is still 0.
    waves->waves = {Row(2, 3, 0), Row(5, 0.5f, 0), Row(1, 0.5f, 0)};
    Step();
    waves->StartNextWave();
    StepSeconds(3.5f);
    ASSERT_EQ(Spawned().size(), 2u);
    for (CharacterHandler* z : Spawned()) z->TakeDamage(100, nullptr);
    ASSERT_EQ(waves->CurrentWave(), 0) << "its spacing after the last zombie is not over";
    waves->StartNextWave();  // the player picked a powerup at once
    EXPECT_EQ(waves->lastWaveCached.numberOfZombies, 5);
    // The first wave needs another 2.5 s and the second 5 * 0.5 = 2.5 s, so both have ended and
    // moved the index by one each.
    StepSeconds(4);
    EXPECT_EQ(waves->CurrentWave(), 2);
    EXPECT_EQ(waves->WavesStarted(), 2);
}

// A wave is normally cleared by a death that reaches its size. A row of zero zombies gets no
// deaths, so the end of its spawning has to clear it, or the battle would stop there.
TEST_F(Waves, AWaveWithNothingToKillIsClearedOnceItsSpawningIsOver) {
    Canvas(true);
    waves->waves = {Row(0, 1, 2), Row(1, 0.5f, 0)};
    Step();
    gm->StartWave();
    StepSeconds(1.9f);
    EXPECT_EQ(offer->inits, 0) << "still waiting its delay";
    StepSeconds(0.2f);
    EXPECT_EQ(offer->inits, 1) << "the offer opens: nothing can clear the wave by dying";
    EXPECT_EQ(waves->WavesCleared(), 1);
}

// No frame runs after the start, so the deaths are measured against the row's size of 10 and not
// against the zombies spawned so far. The ninth changes nothing; the tenth clears the wave.
TEST_F(Waves, EveryDeathAtOrPastTheWavesSizeEndsTheOneWavePowerupsAndOpensTheOffer) {
    Canvas(true);
    waves->waves = {Row(10, 0.1f, 0)};
    Step();
    gm->StartWave();
    gm->doubleDamagePowerup = gm->doubleCoinPowerup = true;
    for (int i = 0; i < 9; ++i) gm->OnZombiesDied.Raise(nullptr);
    EXPECT_EQ(offer->inits, 0);
    EXPECT_TRUE(gm->doubleDamagePowerup);

    gm->OnZombiesDied.Raise(nullptr);
    EXPECT_EQ(offer->inits, 1);
    EXPECT_TRUE(offer->gameObject()->activeSelf());
    EXPECT_FALSE(gm->doubleDamagePowerup);
    EXPECT_FALSE(gm->doubleCoinPowerup);

    // An open offer is not drawn again under the player's finger; once it is closed, the 11th death
    // of a wave of 10 asks for it again.
    gm->OnZombiesDied.Raise(nullptr);
    EXPECT_EQ(offer->inits, 1);
    offer->gameObject()->SetActive(false);
    gm->OnZombiesDied.Raise(nullptr);
    EXPECT_EQ(offer->inits, 2) << "a death past the wave's size opens it again";
    EXPECT_EQ(waves->WavesCleared(), 1) << "but the wave is cleared once";
}

// Without the panel nobody can ask for the next wave, so the clear schedules it after
// NextWavePause. Further deaths during the pause must not schedule a second start.
TEST_F(Waves, WithoutAnOfferPanelAClearedWaveStartsTheNextAfterAPauseOnce) {
    Canvas(false);
    waves->waves = {Row(2, 0.1f, 0), Row(3, 0.1f, 0)};
    Step();
    gm->StartWave();
    StepSeconds(1);
    // The second death clears the row of two; the third and fourth repeat the request.
    for (int i = 0; i < 4; ++i) gm->OnZombiesDied.Raise(nullptr);  // past the size: asked again
    StepSeconds(CanvasData::NextWavePause - 0.1f);
    EXPECT_EQ(waves->WavesStarted(), 1);
    StepSeconds(0.2f);
    EXPECT_EQ(waves->WavesStarted(), 2);
    EXPECT_EQ(waves->lastWaveCached.numberOfZombies, 3);
    // A duplicate start would fall due within this time.
    StepSeconds(CanvasData::NextWavePause * 2);
    EXPECT_EQ(waves->WavesStarted(), 2) << "one start for the one clear";
}

// The death comes after BattleOver and reaches the wave's size, but the usual pause passes without
// a new wave.
TEST_F(Waves, AClearAfterTheBattleHasEndedStartsNothing) {
    Canvas(false);
    waves->waves = {Row(1, 0.1f, 0), Row(1, 0.1f, 0)};
    Step();
    gm->StartWave();
    StepSeconds(0.5f);
    gm->BattleOver(true);
    gm->OnZombiesDied.Raise(nullptr);
    StepSeconds(CanvasData::NextWavePause + 1);
    EXPECT_EQ(waves->WavesStarted(), 1);
}

// From the moment a castle falls the battle is decided: the clear of its wave opens no offer, which
// would stand behind the result panel that follows.
TEST_F(Waves, AWaveClearedAfterACastleFellOpensNoOffer) {
    Canvas(true);
    waves->waves = {Row(1, 0.1f, 0), Row(1, 0.1f, 0)};
    Step();
    gm->StartWave();
    StepSeconds(0.5f);
    // Decide returns true only to the call that settles the battle; a later reason is turned down.
    ASSERT_TRUE(gm->Decide(BattleEnd::EnemyCastle));
    EXPECT_FALSE(gm->Decide(BattleEnd::AreaLine)) << "the first end decides";
    gm->OnZombiesDied.Raise(nullptr);
    EXPECT_EQ(offer->inits, 0);
    EXPECT_FALSE(offer->gameObject()->activeSelf());
    EXPECT_EQ(gm->netZombiesKilled, 1) << "kills until the panel opens still count";
}

// A row that mixes a kind in spawns every n-th of its zombies as that kind, at the row's level.
TEST_F(Waves, AMixedRowSpawnsEveryNthZombieAsTheKindItMixesIn) {
    MeleeHandler* other = Unit("OtherTemplate", CharacterTeam::EnemyTeam, {0, 0}, Data({4, 6}));
    // The pool hands out an active template itself, so this one is switched off to be copied
    // instead.
    other->gameObject()->SetActive(false);
    pool->enemyKinds.push_back({other, nullptr});
    Wave w = Row(6, 0.1f, 0, 1);
    // mixKind is an index into pool->enemyKinds, here its only entry. With mixEvery at 3 the third
    // and the sixth of the six zombies are of that kind.
    w.mixKind = 0;
    w.mixEvery = 3;
    waves->waves = {w};
    Step();
    std::vector<std::string> names;
    std::vector<CharacterHandler*> seen;
    // Each event looks for the one enemy not yet in `seen`, which gives the kinds in spawn order.
    // The record the unit carries tells the kinds apart.
    waves->OnWaveProgressed.AddListener([&] {
        std::vector<CharacterHandler*> all;
        scene().FindObjectsOfType(all);
        // The zombie spawned last is the one the count has not taken in yet.
        for (CharacterHandler* c : all)
            if (c->Initialized() && c->characterTeam == CharacterTeam::EnemyTeam &&
                std::find(seen.begin(), seen.end(), c) == seen.end()) {
                seen.push_back(c);
                names.push_back(c->characterData == zombieData ? "zombie" : "other");
                EXPECT_EQ(c->CharacterLevel, 1);
            }
    });
    waves->StartNextWave();
    StepSeconds(1);
    EXPECT_EQ(names, (std::vector<std::string>{"zombie", "zombie", "other", "zombie", "zombie", "other"}));
}

// The spacing is base - waveNumber * decrease, held between 0.1 and base. Wave 3 gives 1 - 0.3 =
// 0.7, wave 20 would give -1 and stops at 0.1, and wave -5 would give 1.5 and stops at 1. A base
// of 0.05 lies below the lower limit, and there the base wins.
TEST_F(Waves, InitWaveSetsOnlyTheSpacingWithinATenthAndTheBaseRate) {
    struct Case {
        int waveNumber;
        float base, decrease, expected;
    };
    const Case cases[] = {
        {0, 1, 0.1f, 1},  {3, 1, 0.1f, 0.7f},  {20, 1, 0.1f, 0.1f},
        {-5, 1, 0.1f, 1}, {2, 2, 0.25f, 1.5f}, {1, 0.05f, 0, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waveNumber);
        // The values differ from zero and from the results expected below, so a field that
        // InitWave wrongly touched would show.
        Wave w = Row(7, 9, 4, 2);
        w.difficultyMultiplier = 3;
        w.InitWave(c.waveNumber, c.base, c.decrease);
        EXPECT_NEAR(w.spawnDelta, c.expected, 1e-5f);
        EXPECT_EQ(w.numberOfZombies, 7);
        EXPECT_EQ(w.zombieLevel, 2);
        EXPECT_EQ(w.delayBeforeStart, 4);
        EXPECT_EQ(w.difficultyMultiplier, 3);
    }
}

}  // namespace
}  // namespace wave_tests
