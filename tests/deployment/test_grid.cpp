/*
 * Checks how grid cells are laid out, unlocked, filled, tinted and freed, by stepping a small
 * world and sending it pointer input. The first two tests build their own cells; the rest share
 * the Drops fixture. There Placed creates a troop and steps once, Carry drags it and steps again,
 * and Cell and Tints read back who holds a cell and which colour it shows. The cells keep their
 * state between drops, so within a test the later checks depend on the earlier carries.
 */
#include <gtest/gtest.h>

#include "deployment/DeployKit.h"
#include "deployment/GridArranger.h"
#include "platform/Log.h"

namespace deploy_tests {
namespace {

// Six cells exist but only five are listed at first, while 2 rows of 3 need six, so the arranger
// must log its error and move nothing.
TEST_F(DeployWorld, TheArrangerLaysCellsOutRowByRowOrSaysItHasTooFew) {
    auto* arranger = Make("Grid")->AddComponent<GridArranger>();
    arranger->DistanceBetweeEachGrid = 1.5f;
    arranger->GridHeight = 2;
    arranger->GridWidth = 3;
    arranger->Yoffset = 0.25f;
    std::vector<Transform*> cells;
    for (int i = 0; i < 6; ++i) {
        cells.push_back(Make("Cell", arranger->transform())->transform());
        // A position this layout cannot give, so a cell moved by a partial layout shows up in the
        // check below.
        cells.back()->localPosition = {9, 9, 9};
        if (i < 5) arranger->Grid.emplace_back(cells.back());
    }
    Step();
    EXPECT_EQ(Log::Count(LogLevel::Error, "Not enough elements in the Grid array to fill the grid pattern."),
              1);
    for (Transform* t : cells) EXPECT_EQ(t->localPosition, Vector3(9, 9, 9));
    Step();
    EXPECT_EQ(Log::Count(LogLevel::Error), 2) << "the check repeats every frame";

    arranger->Grid.emplace_back(cells[5]);
    Step();
    // Index 4 with a width of 3 is row 4 / 3 = 1 and column 4 % 3 = 1. The column times the 1.5
    // spacing gives x, the row times 1.5 gives z, and y is Yoffset.
    EXPECT_EQ(cells[4]->localPosition, Vector3(1.5f, 0.25f, 1.5f)) << "row 1, column 1";
    EXPECT_EQ(cells[0]->localPosition, Vector3(0, 0.25f, 0));
    EXPECT_EQ(cells[5]->localPosition, Vector3(3, 0.25f, 1.5f));
    EXPECT_EQ(Log::Count(LogLevel::Error), 2);
}

TEST_F(DeployWorld, TheStoredCellCountSaysWhichCellsAreInPlay) {
    std::vector<Vector2> at;
    for (int i = 0; i < 9; ++i) at.push_back({float(i % 3), float(i / 3)});
    GridContainer* grid = Grid(at);
    // Has to be set before the Step, since that is when LastGridIndex takes it over.
    gm->baseMGridIndex = 4;
    Step();
    EXPECT_EQ(grid->LastGridIndex, 4);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(grid->grids[std::size_t(i)]->gameObject()->activeSelf(), i < 4) << i;

    // No Step follows, so the upgrade itself must store the new count and switch on the cell at
    // index 4 before it returns.
    gm->UpgradeGrids();
    EXPECT_EQ(store.GetInt("GridIndex", 0), 5);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(grid->grids[std::size_t(i)]->gameObject()->activeSelf(), i < 5) << i;
}

// Three cells in a row at x -1, 0 and 1 (each 1 wide), a drag manager, and the player's castle.
class Drops : public DeployWorld {
protected:
    void SetUp() override {
        grid = Grid({{-1, 0}, {0, 0}, {1, 0}});
        Dragger();
        player = Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -8});
        // This flag and gameStarted let a drag move the castle, which gives meaning to the later
        // checks that it stayed at x 0.
        player->canMoveObject = true;
        gm->gameStarted = true;
    }
    GridData* Cell(int i) { return grid->grids[std::size_t(i)]; }
    // The probes are offsets from the troop's own position: at x -0.5, probes of -0.5 and 0.5 test
    // the cells at x -1 and 0.
    DraggableItem* Placed(const std::string& name, Vector2 at, std::vector<Vector2> probes,
                          ObjectPoolTypes kind = ObjectPoolTypes::Tank) {
        DraggableItem* t = Troop(name, at, std::move(probes), kind);
        t->CharacterHandler->InitCharacter(0);
        Step();
        return t;
    }
    // Picks the troop up where it stands and lets go of it at `to` (world).
    void Carry(DraggableItem* t, Vector2 to) {
        // Read afresh on each call, so one troop can be carried several times. Carrying it to
        // where it already stands is how the tests drop it on its cells without moving it.
        const Vector3 from = t->transform()->Position();
        Drag(ScreenOf({from.x, from.y}), ScreenOf(to));
        Step();
    }
    std::vector<Color> Tints() {
        std::vector<Color> out;
        for (int i = 0; i < 3; ++i) out.push_back(Cell(i)->spriteRenderer->color);
        return out;
    }

    GridContainer* grid = nullptr;
    CastleHandler* player = nullptr;
};

TEST_F(Drops, ADropOverCellsMarksExactlyThoseAndOneProbeOffTheGridMarksNone) {
    DraggableItem* t = Placed("Wide", {-0.5f, 0}, {{-0.5f, 0}, {0.5f, 0}});
    Carry(t, {-0.5f, 0});
    EXPECT_EQ(Cell(0)->objectOnGrid.get(), t);
    EXPECT_EQ(Cell(1)->objectOnGrid.get(), t);
    EXPECT_FALSE(Cell(2)->isFilled);
    EXPECT_EQ(Tints(), (std::vector<Color>{Filled, Filled, Idle}));

    // The probes now test x 0 and 1. Cell 1 is held both before and after, so giving up the old
    // cells must not leave it empty.
    Carry(t, {0.5f, 0});
    EXPECT_FALSE(Cell(0)->isFilled) << "the cell it held before is free";
    EXPECT_EQ(Cell(1)->objectOnGrid.get(), t);
    EXPECT_EQ(Cell(2)->objectOnGrid.get(), t);
    EXPECT_EQ(Tints(), (std::vector<Color>{Idle, Filled, Filled}));
    EXPECT_EQ(player->transform()->Position().x, 0) << "carrying a troop never moves the castle";

    // The probes test x 1 and 2. The last cell ends at 1.5, so the second probe misses, and the
    // first one's hit must not fill cell 2 on its own.
    Carry(t, {1.5f, 0});
    EXPECT_FALSE(t->allHit);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Cell(i)->isFilled) << i;
    EXPECT_EQ(Tints(), (std::vector<Color>{Idle, Idle, Idle}));
    const Vector3 stands = t->transform()->Position();
    EXPECT_NEAR(stands.x, 1.5f, 0.02f) << "it stays where it was dropped";
    EXPECT_FALSE(t->isBeingDragged);
    EXPECT_FALSE(t->RangeObject->activeSelf());
}

TEST_F(Drops, WhileHeldTheCellsUnderItsProbesSayWhetherItFitsOrWouldMerge) {
    // Placed makes both troops tanks of level 0, so hovering over this one counts as a merge.
    DraggableItem* resting = Placed("Resting", {-1, 0}, {{0, 0}});
    Carry(resting, {-1, 0});
    DraggableItem* t = Placed("Held", {0, 3}, {{-0.5f, 0}, {0.5f, 0}});
    Press(ScreenOf({0, 3}));
    EXPECT_TRUE(t->RangeObject->activeSelf());
    EXPECT_FALSE(t->CharacterHandler->canAttack);
    MoveTo(ScreenOf({0.5f, 0}));
    EXPECT_EQ(Tints(), (std::vector<Color>{Idle, Filled, Filled})) << "it fits; the rest are idle";
    MoveTo(ScreenOf({1.5f, 0}));
    EXPECT_EQ(Tints(), (std::vector<Color>{Idle, Idle, NotRight})) << "one probe is off the grid";
    // The probes test x -1 and 0. Both cells take the merge tint, although only the first holds a
    // troop.
    MoveTo(ScreenOf({-0.5f, 0}));
    EXPECT_EQ(Tints(), (std::vector<Color>{AllFilled, AllFilled, Idle})) << "its first probe would merge";
    MoveTo(ScreenOf({0, 3}));
    Release(ScreenOf({0, 3}));
    EXPECT_EQ(Tints(), (std::vector<Color>{Filled, Idle, Idle})) << "let go: every cell shows its state";
    EXPECT_TRUE(t->CharacterHandler->canAttack);
}

TEST_F(Drops, ATroopDroppedOnAnothersCellMergesIntoItOnlyWhenTheyAreTheSame) {
    struct Case {
        const char* what;
        ObjectPoolTypes kind;
        int restingLevel, heldLevel;
        bool merges;
    };
    // Each row that must not merge breaks one condition: same kind, same level, or a level below
    // the top. The levels are written after Placed, which initialises the troop at level 0.
    const Case cases[] = {
        {"same kind and level", ObjectPoolTypes::Tank, 0, 0, true},
        {"level 1 pair", ObjectPoolTypes::Tank, 1, 1, true},
        {"another kind", ObjectPoolTypes::Archer, 0, 0, false},
        {"another level", ObjectPoolTypes::Tank, 1, 0, false},
        {"level 2 is the top", ObjectPoolTypes::Tank, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DraggableItem* resting = Placed("Resting", {-1, 0}, {{0, 0}});
        resting->CharacterHandler->CharacterLevel = c.restingLevel;
        Carry(resting, {-1, 0});
        DraggableItem* held = Placed("Held", {1, 0}, {{0, 0}}, c.kind);
        held->CharacterHandler->CharacterLevel = c.heldLevel;
        Carry(held, {1, 0});
        ASSERT_EQ(Cell(2)->objectOnGrid.get(), held);

        Carry(held, {-1, 0});
        EXPECT_FALSE(Cell(2)->isFilled) << "the cell it came from is free either way";
        if (c.merges) {
            EXPECT_FALSE(held->gameObject()->activeSelf()) << "absorbed";
            EXPECT_EQ(resting->CharacterHandler->CharacterLevel, c.restingLevel + 1);
            // Two troops of level 0 make one of level 1 with 6 * 2 = 12 health; two of level 1
            // make one of level 2 with 18.
            EXPECT_EQ(resting->CharacterHandler->Health(), 6.f * float(c.restingLevel + 2)) << "full health";
            EXPECT_EQ(Cell(0)->objectOnGrid.get(), resting);
        } else {
            EXPECT_TRUE(held->gameObject()->activeSelf());
            EXPECT_EQ(resting->CharacterHandler->CharacterLevel, c.restingLevel);
            EXPECT_EQ(Cell(0)->objectOnGrid.get(), held) << "the cell names the troop dropped on it";
        }
        // The cells outlive the case. Both troops are destroyed, a Step is run, and the fills are
        // cleared by hand, so that the next case starts on an empty row.
        scene().Destroy(resting->gameObject());
        scene().Destroy(held->gameObject());
        Step();
        for (int i = 0; i < 3; ++i) Cell(i)->RemoveFill();
    }
}

TEST_F(Drops, ADeathFreesTheCellsTheTroopHoldsAndOnlyThose) {
    DraggableItem* a = Placed("A", {-0.5f, 0}, {{-0.5f, 0}, {0.5f, 0}});
    Carry(a, {-0.5f, 0});
    // Being of another kind, B does not merge when dropped on A's second cell; it takes cell 1
    // over while A keeps cell 0.
    DraggableItem* b = Placed("B", {1, 2}, {{0, 0}}, ObjectPoolTypes::Archer);
    Carry(b, {0, 0});
    ASSERT_EQ(Cell(0)->objectOnGrid.get(), a);
    ASSERT_EQ(Cell(1)->objectOnGrid.get(), b);

    // No Step comes before the checks, so the cell must be freed within the call that kills the
    // troop.
    a->CharacterHandler->TakeDamage(100, nullptr);
    EXPECT_FALSE(Cell(0)->isFilled);
    EXPECT_EQ(Cell(1)->objectOnGrid.get(), b) << "the cell B took from A stays B's";
    EXPECT_FALSE(a->pickArea->enabled()) << "the fallen cannot be picked up";
    b->CharacterHandler->TakeDamage(100, nullptr);
    EXPECT_FALSE(Cell(1)->isFilled);
    EXPECT_EQ(Tints(), (std::vector<Color>{Idle, Idle, Idle}));
}

TEST_F(Drops, APressOnTheInterfaceOverATroopIsTheInterfaces) {
    DraggableItem* t = Placed("Under", {0, 0}, {{0, 0}});
    GameObject* button = Make("Panel", canvas->transform());
    auto* rt = button->AddComponent<RectTransform>();
    // Subtracting (540, 960) turns the screen point into an anchored position, which centres the
    // 300 by 300 panel on the troop, so the press meets both.
    rt->anchoredPosition = ScreenOf({0, 0}) - Vector2(540, 960);
    rt->sizeDelta = {300, 300};
    button->AddComponent<Image>();
    Press(ScreenOf({0, 0}));
    EXPECT_FALSE(t->isBeingDragged);
    MoveTo(ScreenOf({1, 1}));
    Release(ScreenOf({1, 1}));
    EXPECT_EQ(t->transform()->Position().x, 0);
    EXPECT_EQ(player->transform()->Position().x, 0) << "nor the castle's";
}

}  // namespace
}  // namespace deploy_tests
