/*
 * Checks how a purchase becomes an effect: ParametersManager finds the record of a kind, raises
 * its value and passes the result to the castle, the units, the loader or a flag on the game
 * manager. Fakes take the place of those receivers and write the calls of interest as text through
 * Note, into the list g_calls points to. The Parameters fixture owns that list, wires the fakes
 * into the game manager and runs one Step before a test body starts. Tests empty the list with
 * Take, act, and compare the text, which pins the amounts as well as their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EconomyWorld.h"
#include "economy/ParametersManager.h"
#include "economy/PowerUpHandler.h"
#include "economy/PowerupsManager.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace {

using namespace platform;
using namespace game;

// What the effects reach, reduced to the calls they make, noted in one list.
std::vector<std::string>* g_calls = nullptr;
// Does nothing while g_calls is null, so a fake called outside a test's lifetime has nowhere to
// write and does no harm.
void Note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

// Health always equals the maximum here, and a heal changes neither, so the amounts the tests
// expect depend on max alone.
class FakeCastle : public Component, public ICastle {
    PLATFORM_COMPONENT(FakeCastle)
public:
    float max = 500;
    platform::Transform* Transform() const override { return transform(); }
    void TakeDamage(float, CharacterHandler*) override {}
    void RefreshHealth(bool) override {}
    void IncreaseHealth(float v, bool upgrade) override {
        Note("castle.IncreaseHealth(" + FormatFloat(v) + (upgrade ? ", effect)" : ")"));
    }
    // Takes the new maximum, not the amount to add. Storing it lets a second purchase build on the
    // first: 500 becomes 550, then 600.
    void IncreaseMaxHealthByValue(float v) override {
        Note("castle.IncreaseMaxHealthByValue(" + FormatFloat(v) + ")");
        max = v;
    }
    float GetMaxHealth() const override { return max; }
    float GetHealth() const override { return max; }
};

// Notes start with the game object's name, so a test can tell units apart and see the order they
// were reached in. Health stays at 4 whatever is called; the total follows ChangeTotalHealth.
class FakeUnit : public Component, public IUnit {
    PLATFORM_COMPONENT(FakeUnit)
public:
    float health = 4, total = 10;
    platform::Transform* Transform() const override { return transform(); }
    void TakeDamage(float, CharacterHandler*) override {}
    float Health() const override { return health; }
    float TotalHealth() const override { return total; }
    void IncreaseHealth(float v) override {
        Note(gameObject()->name + ".IncreaseHealth(" + FormatFloat(v) + ")");
    }
    void ChangeCurrentHealth(float p) override {
        Note(gameObject()->name + ".ChangeCurrentHealth(" + FormatFloat(p) + ")");
    }
    void ChangeTotalHealth(float v) override {
        total = v;
        Note(gameObject()->name + ".ChangeTotalHealth(" + FormatFloat(v) + ")");
    }
};

// test_upgrades.cpp has a different class of the same name; the unnamed namespaces keep the two
// apart when both are linked into one program.
class FakeLoader : public Component, public ITroopLoader {
    PLATFORM_COMPONENT(FakeLoader)
public:
    void RefreshMeatRate(bool) override {}
    void IncreaseMeat(int v) override { Note("loader.IncreaseMeat(" + std::to_string(v) + ")"); }
};

// A record for each kind of `kinds`, in that order.
std::vector<PowerupParameter> Records(std::initializer_list<UpgradeType> kinds) {
    std::vector<PowerupParameter> out;
    // Fields other than the kind keep their defaults, so a test sets what it needs on the record
    // itself.
    for (UpgradeType k : kinds) out.emplace_back().type = k;
    return out;
}
// MeatRate is left out, and a later test relies on that to look up a kind with no record. The
// list's backing array lives as long as this namespace-scope object, so fixtures can read it at
// any time.
const std::initializer_list<UpgradeType> SixKinds = {
    UpgradeType::CastleMaxHealth,   UpgradeType::CastleHeal,           UpgradeType::HealPlayers,
    UpgradeType::StartWithMoreMeat, UpgradeType::DoubleDamageNextWave, UpgradeType::DoubleCoinForNextWave};

class Parameters : public economy_tests::EconomyWorld {
protected:
    Parameters() {
        // Set before any component exists, so calls made during the setup are noted too; tests
        // drop them with Take where they would get in the way.
        g_calls = &calls;
        params = Make("Params")->AddComponent<ParametersManager>();
        params->powerupParameters = Records(SixKinds);
        gm->playerParams = params;
        castle = Make("Castle")->AddComponent<FakeCastle>();
        // Both members point to the same fake, so an effect is noted in the same way whichever of
        // them it goes through.
        gm->baseCastle = gm->castleHandler = castle;
        gm->TroopsLoader = Make("Loader")->AddComponent<FakeLoader>();
        Step();  // the game manager's first run initialises the registry
    }
    // The list is destroyed before the base fixture is torn down. Clearing the pointer first keeps
    // a late call to Note from writing into a dead vector.
    ~Parameters() override { g_calls = nullptr; }

    // Dereferences the lookup unchecked, so the kind must be one of SixKinds; for another kind the
    // lookup gives null.
    PowerupParameter& Param(UpgradeType t) { return *params->GetParameterByType(t); }
    // Returns the calls noted so far and leaves the list empty, so consecutive checks don't see
    // each other's calls.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    ParametersManager* params = nullptr;
    FakeCastle* castle = nullptr;
};

TEST_F(Parameters, EachKindAppliesItsAccumulatedValue) {
    struct Case {
        UpgradeType kind;
        float increase;
        std::vector<std::string> first, second;
    };
    const std::vector<Case> cases = {
        // The castle's maximum as it stands (500), raised by each purchase's 50.
        {UpgradeType::CastleMaxHealth,
         50,
         {"castle.IncreaseMaxHealthByValue(550)"},
         {"castle.IncreaseMaxHealthByValue(600)"}},
        // A percentage of the maximum (500): 20 %, then 40 %.
        {UpgradeType::CastleHeal,
         20,
         {"castle.IncreaseHealth(100, effect)"},
         {"castle.IncreaseHealth(200, effect)"}},
        // Default 5: 15 meat, then 25.
        {UpgradeType::StartWithMoreMeat, 10, {"loader.IncreaseMeat(15)"}, {"loader.IncreaseMeat(25)"}},
        {UpgradeType::HealPlayers, 3, {}, {}},  // no troops deployed: nothing
    };
    for (const Case& c : cases) {
        // Adds the kind's number to a failure message, as the same lines run for every case.
        SCOPED_TRACE(static_cast<int>(c.kind));
        Take();
        params->IncrementParameter(c.kind, c.increase);
        EXPECT_EQ(Take(), c.first);
        params->IncrementParameter(c.kind, c.increase);
        EXPECT_EQ(Take(), c.second);
        // The max-health case leaves the castle at 600, which would turn the following 20 % heal
        // into 120 instead of 100.
        castle->max = 500;
    }

    auto* a = Make("a")->AddComponent<FakeUnit>();
    auto* b = Make("b")->AddComponent<FakeUnit>();
    gm->AddItemToActivePlayerList(a);
    gm->AddItemToActivePlayerList(b);
    // The two purchases in the table already brought the value to 6 although no unit was there to
    // heal. This third one makes it 9, and each unit gets the whole 9, not a share.
    params->IncrementParameter(UpgradeType::HealPlayers, 3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.IncreaseHealth(9)", "b.IncreaseHealth(9)"}));

    EXPECT_FALSE(gm->doubleDamagePowerup);
    // An increase of 0 is enough: the purchase itself raises the flag, whatever the value.
    params->IncrementParameter(UpgradeType::DoubleDamageNextWave, 0);
    EXPECT_TRUE(gm->doubleDamagePowerup);
    EXPECT_FALSE(gm->doubleCoinPowerup);
    params->IncrementParameter(UpgradeType::DoubleCoinForNextWave, 0);
    EXPECT_TRUE(gm->doubleCoinPowerup);
}

// Records are found by their kind wherever they stand, so a kind numbered past the list's length
// (a new one) and a list in another order than the enum's both work.
TEST_F(Parameters, RecordsAreFoundByKindNotByPosition) {
    // Number 9 lies past the end of the three-record list below, so using the kind as an index
    // would miss its record.
    const auto added = static_cast<UpgradeType>(9);
    ParametersManager* other = Make("Other")->AddComponent<ParametersManager>();
    other->powerupParameters = Records({UpgradeType::HealPlayers, added, UpgradeType::CastleHeal});
    std::vector<float> heard;
    ASSERT_NE(other->GetParameterByType(added), nullptr);
    // The callback gets the current value first. That heard ends as just 3 shows that registering
    // doesn't call it and that the CastleHeal increase doesn't reach it.
    other->GetParameterByType(added)->Initialize([&](float c, float) { heard.push_back(c); });
    other->IncrementParameter(added, 3);
    other->IncrementParameter(UpgradeType::CastleHeal, 20);
    EXPECT_EQ(heard, std::vector<float>{3});
    EXPECT_EQ(other->GetParameterByType(UpgradeType::CastleHeal)->type, UpgradeType::CastleHeal);
    EXPECT_FLOAT_EQ(other->GetParameterByType(UpgradeType::CastleHeal)->currentValue, 20);
    EXPECT_FLOAT_EQ(other->GetParameterByType(UpgradeType::HealPlayers)->currentValue, 0);
}

TEST_F(Parameters, HealsAndMeatAreWholeNumbers) {
    castle->max = 333;
    // The fraction is cut, not rounded: 20 % of 333 is 66.6 and heals 66, and 7.5 meat below
    // becomes 7.
    params->IncrementParameter(UpgradeType::CastleHeal, 20);        // 66.6
    params->IncreaseByPercent(UpgradeType::StartWithMoreMeat, 50);  // 5 + 2.5
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"castle.IncreaseHealth(66, effect)", "loader.IncreaseMeat(7)"}));
}

TEST_F(Parameters, PercentagesScaleTheDefaultOrStandAloneOnZero) {
    params->IncreaseByPercent(UpgradeType::StartWithMoreMeat, 50);
    EXPECT_FLOAT_EQ(Param(UpgradeType::StartWithMoreMeat).currentValue, 7.5f);
    // Half of a zero default would add nothing, so the percentage itself is added: the value
    // becomes 50. Meat has a default of 5, so 50 % adds 2.5.
    params->IncreaseByPercent(UpgradeType::CastleHeal, 50);
    EXPECT_FLOAT_EQ(Param(UpgradeType::CastleHeal).currentValue, 50);
    EXPECT_EQ(Log::Count(LogLevel::Info, "IncrementingValueBy 2.5"), 1);
}

// The parameter takes the stored castle health at the level's start; castle upgrades bought on the
// start screen afterwards grow the castle past it, and a purchase still adds its 50 to the castle as
// it stands (never less, never nothing, never a lower castle).
TEST_F(Parameters, AMaxHealthPurchaseAddsItsIncreaseToTheCastleAsItStands) {
    store.SetInt("CastleHealth", 175);
    params->InitializeParameters();  // as at the level's start
    EXPECT_FLOAT_EQ(Param(UpgradeType::CastleMaxHealth).defaultValue, 175);
    // The ceiling is ten times the default taken from the store.
    EXPECT_FLOAT_EQ(Param(UpgradeType::CastleMaxHealth).maxValue, 1750);
    gm->UpgradeCastle(100);  // bought on the start screen afterwards: 275 stored
    // The fake doesn't follow the stored health, so it is raised by hand to match. Counting from
    // the default would give 175 + 50 = 225, less than the castle already has; counting from the
    // castle gives 325.
    castle->max = 275;
    Take();
    params->IncrementParameter(UpgradeType::CastleMaxHealth, 50);
    EXPECT_EQ(Take(), std::vector<std::string>{"castle.IncreaseMaxHealthByValue(325)"});
}

TEST_F(Parameters, ATemproaryPurchaseRaisesTwiceAndHealsTwice) {
    PowerupUpDefinations d;
    d.upgradeType = UpgradeType::CastleHeal;
    d.powertype = PowerupType::Temproary;
    d.valueIncrease = 10;
    d.percentIncrease = 10;
    d.priceIncrement = 5;
    // Both increases are applied as separate raises, each with its own heal. The value goes from 0
    // to 10, then the percentage is added as it stands because the default is zero, giving 20.
    d.Claim();
    EXPECT_EQ(Take(), (std::vector<std::string>{"castle.IncreaseHealth(50, effect)",
                                                "castle.IncreaseHealth(100, effect)"}))
        << "10 % of 500, then 20 %";
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(d.price, 5);
}

TEST_F(Parameters, ConsumableValuesAreUsedUp) {
    PowerupParameter& p = Param(UpgradeType::HealPlayers);
    p.currentValue = 3.5f;
    EXPECT_FLOAT_EQ(params->GetParameterCurrentValue(UpgradeType::HealPlayers, true, 0), 3.5f);
    EXPECT_FLOAT_EQ(p.currentValue, 3.5f) << "not consumable";
    p.isConsumable = true;
    // The value from before the use is returned. With the flag true the whole part is taken, here
    // 3 of 3.5, and the fraction stays for later.
    EXPECT_FLOAT_EQ(params->GetParameterCurrentValue(UpgradeType::HealPlayers, true, 0), 3.5f);
    EXPECT_FLOAT_EQ(p.currentValue, 0.5f) << "all of the whole part";
    p.currentValue = 10;
    // With the flag false the last argument is the amount taken: 10 is returned and 6 remain.
    EXPECT_FLOAT_EQ(params->GetParameterCurrentValue(UpgradeType::HealPlayers, false, 4), 10);
    EXPECT_FLOAT_EQ(p.currentValue, 6);
    // Half of the remaining 6 is returned, and that same 3 is what gets used up.
    EXPECT_FLOAT_EQ(params->GetValueBasedOnPercent(UpgradeType::HealPlayers, 50, true, 0), 3);
    EXPECT_FLOAT_EQ(p.currentValue, 3);

    // A value as a percentage chance: 0 never, 100 always.
    for (int i = 0; i < 50; ++i) {
        // Written again before each draw, since the record is still consumable and a draw could
        // use it up. Repeating the pair makes a lucky pass unlikely.
        p.currentValue = 0;
        EXPECT_EQ(params->ShuffleChanceBasedPowerup(UpgradeType::HealPlayers), 0);
        p.currentValue = 100;
        EXPECT_EQ(params->ShuffleChanceBasedPowerup(UpgradeType::HealPlayers), 100);
    }
}

TEST_F(Parameters, BeforeInitialisationAnIncreaseOnlyChangesTheValue) {
    // Created after the fixture's Step and not stepped itself, so its records have no effects
    // attached yet.
    ParametersManager* fresh = Make("Fresh")->AddComponent<ParametersManager>();
    fresh->powerupParameters = Records(SixKinds);
    Take();
    fresh->IncrementParameter(UpgradeType::CastleHeal, 20);
    EXPECT_TRUE(Take().empty());
    EXPECT_FLOAT_EQ(fresh->GetParameterByType(UpgradeType::CastleHeal)->currentValue, 20);
    EXPECT_EQ(fresh->GetParameterByType(UpgradeType::MeatRate), nullptr) << "no entry: no crash";
}

TEST_F(Parameters, TheHandlersBonusesArmOnTheFirstCall) {
    auto* handler = Make("Handler")->AddComponent<PowerUpHandler>();
    handler->strengthIncreaseCount = 3;
    // The first call adds nothing; the next two add 3 each, which makes 6.
    handler->IncreaseStrengthSight();
    EXPECT_EQ(handler->strengthValue(), 0);
    handler->IncreaseStrengthSight();
    handler->IncreaseStrengthSight();
    EXPECT_EQ(handler->strengthValue(), 6);

    auto* a = Make("a")->AddComponent<FakeUnit>();
    gm->AddItemToActivePlayerList(a);
    handler->healthMultiplierToIncrease = 1.5f;
    Take();
    handler->IncreaseHealth();
    // Both figures grow by the factor 1.5: the total from 10 to 15, the current health from 4 to
    // 6.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.ChangeTotalHealth(15)", "a.ChangeCurrentHealth(6)"}));
    handler->castleHandler = castle;
    handler->RecoverCastle();
    // No effect mark here, unlike the heals bought through the parameters.
    EXPECT_EQ(Take(), std::vector<std::string>{"castle.IncreaseHealth(100)"});
}

}  // namespace
