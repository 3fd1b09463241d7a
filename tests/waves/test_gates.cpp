/*
 * Stands live troops and zombies on the triggers of gates and of the player's area line, and
 * checks what the contact does to both sides. The contact tests keep one order: build the gate or
 * line, step so that its first run is done, make the character, step again, call InitCharacter,
 * then step on and look. Copies made by a multiply gate come from the registry that TroopPool
 * builds, so those tests set it up before the gate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "waves/WaveKit.h"

namespace wave_tests {
namespace {

using Gates = WaveWorld;

// The gate's reaction animation has left its idle state.
bool Reacted(const GateMultiplier* gate) {
    // Works because Gate() builds the animator with the one trigger "Trigger" and the state it
    // leads to bears the same name.
    return gate->anim->CurrentStateName() == "Trigger";
}

// Tells copies from thrown troops by object name: a pooled copy keeps its template's name, while
// Thrown() names its troops "Thrown". The template has the same name and team and is not filtered
// out here, so the count relies on TroopPool leaving it inactive, where the search does not find
// it.
std::vector<CharacterHandler*> Copies(Scene& s, const CharacterHandler* except) {
    std::vector<CharacterHandler*> all, out;
    s.FindObjectsOfType(all);
    for (CharacterHandler* c : all)
        if (c->characterTeam == CharacterTeam::PlayerTeam && c != except &&
            c->gameObject()->name == "TroopTemplate")
            out.push_back(c);
    return out;
}

// A subtract gate takes one off its level on its first run and shows what is left, so level 3
// reads "2". A multiply gate keeps its level and only puts an x before it.
TEST_F(Gates, LabelsAtFirstRunShowTheCountLeftOrTheFactor) {
    struct Case {
        GateType type;
        int level;
        const char* label;
        int levelAfter;
    };
    const Case cases[] = {
        {GateType::SubtractGate, 3, "2", 2},
        {GateType::SubtractGate, 1, "0", 0},
        {GateType::MultiplyGate, 2, "x2", 2},
        {GateType::MultiplyGate, 0, "x0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GateMultiplier* gate = Gate(c.type, c.level, {0, 0});
        Step();
        EXPECT_EQ(gate->gateMultiplier->text, c.label);
        EXPECT_EQ(gate->gateLevel, c.levelAfter);
        // Every case builds its gate at the same spot, so the finished one is switched off before
        // the next is made.
        gate->gameObject()->SetActive(false);
    }
}

// The first run turns level 3 into 2, so two multipliable troops use the gate up: 2, 1, 0. Each of
// them falls from 3 health to 1, while the deployed one neither loses health nor takes a count.
TEST_F(Gates, ASubtractGateHurtsThrownTroopsCountsDownAndGoesAtZero) {
    GateMultiplier* gate = Gate(GateType::SubtractGate, 3, {0, 0});
    Step();
    ShooterHandler* a = Thrown({0, 0});
    ShooterHandler* b = Thrown({0.5f, 0});
    ShooterHandler* deployed = Thrown({-0.5f, 0}, false);
    Step();
    for (ShooterHandler* t : {a, b, deployed}) t->InitCharacter(0);
    Step(2);

    EXPECT_FLOAT_EQ(a->Health(), 1);
    EXPECT_FLOAT_EQ(b->Health(), 1);
    EXPECT_FLOAT_EQ(deployed->Health(), 3) << "a troop that is not multipliable only makes it react";
    EXPECT_TRUE(a->canMultiply) << "a subtract gate leaves the troop multipliable";
    EXPECT_FALSE(gate->gameObject()->activeSelf());
    EXPECT_EQ(gate->gateMultiplier->text, "0") << "the label reads the end of the count";
    EXPECT_EQ(gate->gateLevel, 0);
}

// The first run already brings level 1 down to 0, yet the gate stays until a troop touches it.
// That touch takes the count to -1, so the end must be tested as zero or less, not as exactly
// zero.
TEST_F(Gates, ASubtractGateOfOneGoesWithTheFirstTroop) {
    GateMultiplier* gate = Gate(GateType::SubtractGate, 1, {0, 0});
    Step();
    ShooterHandler* t = Thrown({0, 0});
    Step();
    t->InitCharacter(0);
    Step(2);
    EXPECT_FLOAT_EQ(t->Health(), 1);
    EXPECT_EQ(gate->gateLevel, -1);
    EXPECT_EQ(gate->gateMultiplier->text, "-1");
    EXPECT_FALSE(gate->gameObject()->activeSelf());
}

TEST_F(Gates, AMultiplyGateOfThreeMakesThreeLevelZeroCopiesThatAreNeverMultipliedAgain) {
    // A pool count of 1 is fewer than the three copies asked for, so the count must not act as a
    // cap.
    TroopPool(1);
    troopTemplate->canMultiply = true;  // whatever the pool holds, copies are never multipliable
    GateMultiplier* gate = Gate(GateType::MultiplyGate, 3, {0, 0});
    GateMultiplier* later = Gate(GateType::MultiplyGate, 2, {0, 6});
    Step();
    ShooterHandler* u = Thrown({0, 0});
    Step();
    u->InitCharacter(0);
    u->CharacterLevel = 0;
    Step(6);

    std::vector<CharacterHandler*> copies = Copies(scene(), u);
    ASSERT_EQ(copies.size(), 3u) << "gateLevel copies, besides the troop itself";
    for (CharacterHandler* c : copies) {
        EXPECT_TRUE(c->IsCharacterAlive());
        EXPECT_EQ(c->CharacterLevel, 0);
        EXPECT_FALSE(c->canMultiply);
        EXPECT_LE(glm::distance(c->transform()->Position(), u->transform()->Position()), 2.5f);
    }
    EXPECT_FALSE(u->canMultiply);
    EXPECT_TRUE(Reacted(gate));

    // Through a second multiply gate: each only makes it react.
    for (CharacterHandler* c : copies) c->transform()->SetPosition({0, 6, 0});
    u->transform()->SetPosition({0.3f, 6, 0});
    Step(6);
    // If the flag were ignored, this gate of 2 would add two copies for each of the four troops,
    // making 3 + 8 = 11.
    EXPECT_EQ(Copies(scene(), u).size(), 3u);
    EXPECT_TRUE(Reacted(later));
}

TEST_F(Gates, AMultiplyGateOfZeroMakesNothingAndLeavesTheTroopMultipliable) {
    TroopPool(1);
    GateMultiplier* gate = Gate(GateType::MultiplyGate, 0, {0, 0});
    Step();
    ShooterHandler* u = Thrown({0, 0});
    Step();
    u->InitCharacter(0);
    Step(4);
    EXPECT_TRUE(Copies(scene(), u).empty());
    // The gate of three clears this flag on the troop it copies; a gate that made no copy must
    // leave it set for the next gate.
    EXPECT_TRUE(u->canMultiply);
    EXPECT_TRUE(Reacted(gate));
}

TEST_F(Gates, CopiesNearTheEdgeOfTheSpawnBoundsLandOnItsBorder) {
    TroopPool(0);
    // Bounds 1 x 0.4 around the gate; the troop enters at its right end, so copies spill beyond.
    GateMultiplier* gate = Gate(GateType::MultiplyGate, 5, {0, 0}, {1, 0.4f});
    Step();
    // The trigger is 2 wide and reaches x = 1, so the troop at 0.9 touches it, but the bounds end
    // at x = 0.5. Copies placed around the troop would mostly fall outside and have to be pulled
    // back in.
    ShooterHandler* u = Thrown({0.9f, 0});
    Step();
    u->InitCharacter(0);
    Step(8);
    const platform::Bounds b = gate->spawnBoundries->Bounds();
    std::vector<CharacterHandler*> copies = Copies(scene(), u);
    ASSERT_EQ(copies.size(), 5u);
    for (CharacterHandler* c : copies) {
        const Vector3 p = c->transform()->Position();
        // Copies pulled back sit right on the border, so the small margin keeps float rounding
        // from failing them.
        EXPECT_GE(p.x, b.Min().x - 1e-4f);
        EXPECT_LE(p.x, b.Max().x + 1e-4f);
        EXPECT_GE(p.y, b.Min().y - 1e-4f);
        EXPECT_LE(p.y, b.Max().y + 1e-4f);
    }
}

TEST_F(Gates, ThePlayerAreaLineLosesTheBattleOnceAndOnlyZombiesReachIt) {
    GameObject* line = Make("PlayerAreaLine");
    line->layer = physics.LayerFromName("PlayerArea");
    line->transform()->SetPosition({0, -5, 0});
    line->AddComponent<BoxCollider2D>(Vector2(14, 0.3f))->SetIsTrigger(true);
    line->AddComponent<PlayerAreaLine>();
    int overs = 0;
    gm->OnGameOver.AddListener([&] { ++overs; });
    Step();
    gm->StartWave();

    ShooterHandler* troop = Thrown({0, -5});
    Step();
    troop->InitCharacter(0);
    Step(3);
    EXPECT_EQ(overs, 0) << "troops walk through it";
    EXPECT_EQ(gm->battleOutcome, 0);

    for (float x : {-1.f, 1.f}) {
        auto* z = Unit("Zombie", CharacterTeam::EnemyTeam, {x, -5}, Data({3}));
        // The first zombie is already live during this step of the second pass, so it may reach
        // the line earlier than the other. The loss must be counted once in either case.
        Step();
        z->InitCharacter(0);
    }
    Step(3);
    EXPECT_EQ(gm->battleOutcome, -1);
    EXPECT_EQ(overs, 1) << "two zombies crossing together lose the battle once";
}

}  // namespace
}  // namespace wave_tests
