/*
 * Checks the JSON reader used for content: text or a file is parsed into a document, nodes are
 * reached by key or index, and typed reads turn them into values. A problem does not stop the
 * reading; the read returns a usable value, the file remembers its first problem and counts the
 * rest, and one log line names file, path and problem. Text that does not parse or breaks the
 * reader's limits gives no document at all. The log is shared by the whole process, so it is
 * cleared before each test and again wherever a test counts lines per case.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ContentFile.h"
#include "platform/Log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The values have a gap, so reading an enum by number can be told apart from reading it by
// position: 5 is Flying, although Flying is third in the table, and 2 is no member at all.
enum class Kind { Melee = 0, Ranged = 1, Flying = 5 };
constexpr EnumName<Kind> KindNames[] = {
    {"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}, {"Flying", Kind::Flying}};

class ContentFileTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }

    // Parses `text` as if it were `name`; the test fails if it does not parse.
    static ContentFile Snippet(const std::string& text, const std::string& name = "content/test.json") {
        // EXPECT is used because the fatal form cannot leave a function that returns a value.
        // After a failure the caller still gets an empty object to read from, so the test goes on
        // to report instead of dereferencing an empty optional.
        std::optional<ContentFile> f = ContentFile::Parse(text, name);
        EXPECT_TRUE(f.has_value()) << text;
        return f ? *f : *ContentFile::Parse("{}", name);
    }
};

TEST_F(ContentFileTest, NamesFilePathAndProblemInOneLine) {
    ContentFile file = Snippet(R"({"waves": [{"numberOfZombies": 4}, {"numberOfZombies": 6},
                                             {"numberOfZombies": "ten"}]})",
                               "content/levels/03.json");
    int total = 0;
    // The third wave holds a string, which is reported and read as 0, so the total is 4 + 6 = 10
    // and the loop runs to its end.
    for (ContentNode wave : file.Root()["waves"].Elements())
        total += wave["numberOfZombies"].RequiredNonNegativeInt();
    EXPECT_EQ(total, 10);
    EXPECT_FALSE(file.Ok());
    const std::string expected =
        "content/levels/03.json: waves[2].numberOfZombies: expected a non-negative integer, got \"ten\"";
    EXPECT_EQ(file.FirstError(), expected);
    std::vector<LogLine> lines = Log::Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].text, expected);
}

// Columns count from 1 and point at the character where parsing failed. In the first case the 2 is
// the seventh character of its line, where a colon was needed. Where text runs out, the column is
// one past the last character: {"a": 1 has 7 characters and fails at column 8.
TEST_F(ContentFileTest, ParseErrorsGiveLineAndColumn) {
    struct Case {
        const char* text;
        const char* start;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", "line 3, column 7: syntax error while parsing object separator"},
        {"{\n\"a\": tru\n}", "line 2, column 9: syntax error while parsing value - invalid literal"},
        {"{\"a\": 1,}", "line 1, column 9: syntax error while parsing object key"},
        {"{\"a\": 1", "line 1, column 8: syntax error while parsing object - unexpected end of input"},
        {"", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
    };
    for (const Case& c : cases) {
        Log::Clear();
        EXPECT_FALSE(ContentFile::Parse(c.text, "content/bad.json"));
        std::vector<LogLine> lines = Log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test. The rest of the parser's message is left open.
        EXPECT_EQ(lines[0].text.rfind(std::string("content/bad.json: ") + c.start, 0), 0u) << lines[0].text;
    }
}

// Nested(2, "x") gives [[x]]. The depth of the result is `depth` plus whatever `inside` adds.
std::string Nested(int depth, const std::string& inside = "") {
    return std::string(static_cast<std::size_t>(depth), '[') + inside +
           std::string(static_cast<std::size_t>(depth), ']');
}

// List(3, "{}") gives [{},{},{}], and a count of 0 gives [].
std::string List(std::size_t n, const std::string& item) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

TEST_F(ContentFileTest, FilesPastTheReadersLimitsAreRefusedWithOneLine) {
    std::string members = "{";
    // The <= makes one member more than the limit, and the running number keeps the keys
    // different, so none of them can replace another.
    for (std::size_t i = 0; i <= ContentFile::MaxElements; ++i)
        members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    members += "}";
    struct Case {
        std::string text;
        std::string line;  // "" when the file is within the limits
    };
    // The limits are tried from both sides: depth 64 passes and 65 does not, 10000 elements pass
    // and 10001 do not. Numbers have to fit a float, so 3.4e38 is accepted and 1e39 refused
    // although a double could hold it. All this is decided while parsing, before anything is read,
    // and long paths are shortened in the message.
    const Case cases[] = {
        {R"({"battle": {"zombies": [{"at": [1e999, 0]}]}})",
         "content/test.json: battle.zombies[0].at[0]: number out of range, got 1e999"},
        {R"({"health": -1e400})", "content/test.json: health: number out of range, got -1e400"},
        {R"({"size": [2, 1e39]})", "content/test.json: size[1]: number out of range, got 1e39"},
        {"1e999", "content/test.json: number out of range, got 1e999"},
        {R"({"health": 3.4e38, "big": 18446744073709551615})", ""},
        {Nested(ContentFile::MaxDepth), ""},
        {Nested(ContentFile::MaxDepth + 1),
         "content/test.json: [0][0][0][0][0][0][0][0]...[0][0]: nested deeper than 64 levels"},
        {"{\"a\": " + Nested(10000) + "}",
         "content/test.json: a[0][0][0][0][0][0][0]...[0][0]: nested deeper than 64 levels"},
        {"{\"zombies\": " + List(ContentFile::MaxElements, "{}") + "}", ""},
        {"{\"zombies\": " + List(ContentFile::MaxElements + 1, "{}") + "}",
         "content/test.json: zombies: more than 10000 elements"},
        {members, "content/test.json: more than 10000 members"},
        {std::string(ContentFile::MaxBytes + 1, ' '), "content/test.json: larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure by its expected line, or by the first 60 characters of an
        // accepted text, since some of these texts are very long.
        SCOPED_TRACE(c.line.empty() ? c.text.substr(0, 60) : c.line);
        Log::Clear();
        std::optional<ContentFile> f = ContentFile::Parse(c.text, "content/test.json");
        EXPECT_EQ(f.has_value(), c.line.empty());
        std::vector<LogLine> lines = Log::Lines();
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, LogLevel::Error);
            EXPECT_EQ(lines[0].text, c.line);
        }
    }
}

TEST_F(ContentFileTest, AHugeNameIsCutInItsMessage) {
    const std::string key(1000000, 'k');
    ContentFile file = Snippet("{\"" + key + "\": 1, \"deep\": 2}");
    // "deep" is listed as known, so the giant key is the only one reported, cut to its first 60
    // characters.
    file.Root().WarnUnknownMembers({"deep"});
    std::vector<LogLine> lines = Log::Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "content/test.json: " + std::string(60, 'k') + "...: unknown field, ignored");
    Log::Clear();
    // 70 levels are past the depth limit, so this time the key turns up inside a path, by another
    // route to the message. The bound of 200 leaves room for the file name, the cut key and the
    // wording.
    EXPECT_FALSE(ContentFile::Parse("{\"" + key + "\": " + Nested(70) + "}", "content/test.json"));
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_LT(Log::Lines()[0].text.size(), 200u) << "the path's key is cut too";
}

TEST_F(ContentFileTest, LoadReadsFilesAndNamesUnreadableOnes) {
    // The process id in the folder's name keeps test runs that happen at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("cd-content-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before Load opens it.
    std::ofstream(dir / "unit.json") << "\xEF\xBB\xBF{\"hp\": 30}";  // editors like to add a BOM
    // The second argument replaces the path in messages and in Name(). Where it is left out, as in
    // the two loads below, messages start with the path itself.
    std::optional<ContentFile> f = ContentFile::Load((dir / "unit.json").string(), "content/units/unit.json");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Root()["hp"].RequiredInt(), 30);
    EXPECT_EQ(f->Name(), "content/units/unit.json");

    std::string missing = (dir / "nope.json").string();
    EXPECT_FALSE(ContentFile::Load(missing));
    EXPECT_FALSE(ContentFile::Load(dir.string()));  // a folder opens but cannot be read
    std::vector<LogLine> lines = Log::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.rfind(missing + ": cannot open", 0), 0u) << lines[0].text;
    // Only ": cannot" is compared, because whether a folder fails on opening or on reading is left
    // open here.
    EXPECT_EQ(lines[1].text.rfind(dir.string() + ": cannot", 0), 0u) << lines[1].text;
    fs::remove_all(dir);
}

TEST_F(ContentFileTest, LoaderWordingReplacesThePhraseAndKeepsTheDetail) {
    // Only the fixed phrase changes. The reason in brackets after it, or the line and column of a
    // syntax error, stays as it was. An empty name, as in the first call, falls back to the path.
    const ContentFileWording words{.cannotOpen = "cannot read", .badJson = "invalid JSON"};
    EXPECT_FALSE(ContentFile::Load("/nonexistent/layers.json", {}, words));
    EXPECT_FALSE(ContentFile::Parse("{\"a\": 1", "content/layers.json", words));
    std::vector<LogLine> lines = Log::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.rfind("/nonexistent/layers.json: cannot read (", 0), 0u) << lines[0].text;
    EXPECT_EQ(lines[1].text.rfind("content/layers.json: invalid JSON: line 1, column 8: syntax error", 0), 0u)
        << lines[1].text;
}

TEST_F(ContentFileTest, MissingKeysAndDefaults) {
    ContentFile file = Snippet(R"({"a": {"b": [{}, {}, {"x": 1}]}, "speed": 2.5})");
    ContentNode root = file.Root();
    // A missing key or an index past the end gives an absent node, and stepping further into that
    // gives another one, so a whole chain can be read with one default at its end. Index 9 of a
    // three-element array behaves like a missing key.
    EXPECT_EQ(root["nope"].Int(7), 7);
    EXPECT_EQ(root["a"]["nope"]["deeper"].Float(1.5f), 1.5f);
    EXPECT_EQ(root["a"]["b"][9].String("dflt"), "dflt");
    EXPECT_FALSE(root["a"]["b"][9].Exists());
    EXPECT_EQ(root["speed"].Float(0), 2.5f);
    EXPECT_TRUE(file.Ok());  // absent optional values are not problems

    // A required read is what turns absence into a problem; it reports and returns 0. The line
    // after next shows that a recorded problem does not spoil later reads of good values.
    EXPECT_EQ(root["a"]["b"][2]["c"].RequiredInt(), 0);
    EXPECT_EQ(file.FirstError(), "content/test.json: a.b[2].c: missing");
    EXPECT_EQ(root["a"]["b"][2]["x"].RequiredInt(), 1);
}

// One wrong value, the read that should reject it, and the text expected after the file name and
// path. The value read is ignored; only the report counts.
struct Mismatch {
    const char* json;
    std::function<void(ContentNode)> read;
    const char* problem;
};

TEST_F(ContentFileTest, WrongTypesAndRanges) {
    const Mismatch cases[] = {
        {R"("ten")", [](ContentNode n) { n.RequiredFloat(); }, R"(expected a number, got "ten")"},
        {"2.5", [](ContentNode n) { n.Int(0); }, "expected an integer, got 2.5"},
        // A number read without a range of its own keeps within a million either way.
        {"3000000000", [](ContentNode n) { n.Int(0); },
         "expected an integer from -1000000 to 1000000, got 3000000000"},
        {"2147483647", [](ContentNode n) { n.NonNegativeInt(0); },
         "expected a non-negative integer up to 1000000, got 2147483647"},
        {"1e38", [](ContentNode n) { n.RequiredFloat(); },
         "expected a number from -1000000 to 1000000, got 1e+38"},
        {"[1, 9.2e18]", [](ContentNode n) { n.Vec2({}); },
         "expected [x, y] each from -1000000 to 1000000, got an array"},
        {"-1", [](ContentNode n) { n.NonNegativeInt(0); }, "expected a non-negative integer, got -1"},
        {"11", [](ContentNode n) { n.IntRange(1, 10, 1); }, "expected an integer from 1 to 10, got 11"},
        {"1.5", [](ContentNode n) { n.Range(0, 1, 0); }, "expected a number from 0 to 1, got 1.5"},
        {"-0.5", [](ContentNode n) { n.RequiredRange(0, 0.5f); },
         "expected a number from 0 to 0.5, got -0.5"},
        {"null", [](ContentNode n) { n.Float(1); }, "expected a number, got null"},
        {"1", [](ContentNode n) { n.Bool(false); }, "expected true or false, got 1"},
        {"3", [](ContentNode n) { n.String(""); }, "expected a string, got 3"},
        {"{}", [](ContentNode n) { n.RequiredString(); }, "expected a string, got an object"},
        {R"("red")", [](ContentNode n) { n.ColorValue(Color::White()); },
         R"(expected a colour ("#rrggbb", "#rrggbbaa" or [r, g, b, a] from 0 to 1), got "red")"},
        {"[1, 0, 255]", [](ContentNode n) { n.ColorValue(Color::White()); },
         R"(expected a colour ("#rrggbb", "#rrggbbaa" or [r, g, b, a] from 0 to 1), got an array)"},
        {"[1]", [](ContentNode n) { n.Vec2({}); }, "expected [x, y], got an array"},
        {R"([1, "2", 3])", [](ContentNode n) { n.Vec3({}); }, "expected [x, y, z], got an array"},
        {"5", [](ContentNode n) { n.Elements(); }, "expected an array, got 5"},
        {"[]", [](ContentNode n) { n["key"]; }, "expected an object, got an array"},
        {"{}", [](ContentNode n) { n[0]; }, "expected an array, got an object"},
        {R"("Wizard")", [](ContentNode n) { n.Enum(KindNames, Kind::Melee); },
         R"(expected one of "Melee", "Ranged", "Flying", got "Wizard")"},
        {"2", [](ContentNode n) { n.Enum(KindNames, Kind::Melee); },
         R"(expected one of "Melee", "Ranged", "Flying", got 2)"},
        {R"("a string much longer than anybody would want to read in a log line")",
         [](ContentNode n) { n.Int(0); },
         R"(expected an integer, got "a string much longer than anybody would...)"},
    };
    for (const Mismatch& c : cases) {
        Log::Clear();
        // Each value sits under the key "v", so every message carries the same path and the table
        // only has to give the problem.
        ContentFile file = Snippet(std::string(R"({"v": )") + c.json + "}", "f.json");
        c.read(file.Root()["v"]);
        EXPECT_EQ(file.FirstError(), std::string("f.json: v: ") + c.problem) << c.json;
        EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1) << c.json;
    }
}

TEST_F(ContentFileTest, ReadsEveryKindOfValue) {
    ContentFile file = Snippet(R"({
        "count": 3, "whole": 4.0, "big": -1000000, "ratio": 0.25, "on": true, "name": "Knight",
        "tint": "#ff000080", "tint2": [0, 0.5, 1], "short": "#fff",
        "at": [1.5, -2], "pos": [1, 2, 3], "flat": [4, 5],
        "kind": "Ranged", "kindByNumber": 5
    })");
    ContentNode r = file.Root();
    EXPECT_EQ(r["count"].RequiredInt(), 3);
    // A number written with a fraction of zero still reads as an integer: 4.0 is 4, where 2.5 is
    // refused.
    EXPECT_EQ(r["whole"].RequiredNonNegativeInt(), 4);
    EXPECT_EQ(r["big"].Int(0), -1000000);
    EXPECT_EQ(r["count"].RequiredFloat(), 3.0f);
    EXPECT_EQ(r["ratio"].RequiredRange(0, 1), 0.25f);
    EXPECT_TRUE(r["on"].RequiredBool());
    EXPECT_EQ(r["name"].RequiredString(), "Knight");
    // The last two hex digits are alpha: 80 is 128, so 128 / 255. The next color lists three parts
    // only, and its alpha becomes 1.
    EXPECT_EQ(r["tint"].RequiredColor(), Color(1, 0, 0, 128 / 255.f));
    EXPECT_EQ(r["tint2"].RequiredColor(), Color(0, 0.5f, 1, 1));
    EXPECT_EQ(r["short"].RequiredColor(), Color::White());
    EXPECT_EQ(r["at"].RequiredVec2(), Vector2(1.5f, -2));
    EXPECT_EQ(r["pos"].RequiredVec3(), Vector3(1, 2, 3));
    // Two numbers are enough for a three-part vector; z is then 0.
    EXPECT_EQ(r["flat"].RequiredVec3(), Vector3(4, 5, 0));
    EXPECT_EQ(r["kind"].RequiredEnum(KindNames), Kind::Ranged);
    // The number is matched against the enum's values, so 5 finds Flying.
    EXPECT_EQ(r["kindByNumber"].RequiredEnum(KindNames), Kind::Flying);
    EXPECT_EQ(r["absent"].Enum(KindNames, Kind::Flying), Kind::Flying);
    EXPECT_EQ(r["kind"].Enum<Kind>({{"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}}, Kind::Melee),
              Kind::Ranged);
    EXPECT_TRUE(file.Ok()) << file.FirstError();
}

TEST_F(ContentFileTest, IteratesInFileOrderWithPaths) {
    ContentFile file = Snippet(R"({"units": {"zombie": {"hp": 10}, "archer": {"hp": "x"}}, "list": [5, 6]})");
    std::vector<std::string> names;
    // "zombie" comes before "archer" in the text and must do so here too; a container sorted by
    // key would turn them round.
    for (auto& [name, unit] : file.Root()["units"].Members()) {
        names.push_back(name);
        unit["hp"].RequiredInt();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"zombie", "archer"}));
    EXPECT_EQ(file.FirstError(), "content/test.json: units.archer.hp: expected an integer, got \"x\"");

    std::vector<ContentNode> list = file.Root()["list"].Elements();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Path(), "list[1]");
    EXPECT_EQ(file.Root()["list"].Size(), 2u);
    EXPECT_TRUE(file.Root().Has("units"));
    EXPECT_FALSE(file.Root()["list"].Has("units"));
    // An absent array has no elements, so a loop over an optional list simply does not run.
    EXPECT_TRUE(file.Root()["absent"].Elements().empty());
}

TEST_F(ContentFileTest, OnlyTheFirstOfSeveralProblemsIsLogged) {
    ContentFile file =
        Snippet(R"({"hp": "lots", "speed": -3, "kind": "Dragon"})", "content/units/dragon.json");
    ContentNode r = file.Root();
    r["hp"].RequiredInt();
    r["speed"].Range(0, 10, 1);
    r["kind"].Enum(KindNames, Kind::Melee);
    r["cost"].RequiredInt();
    // Counts twice: RequireArray reports the missing key and returns false, and the explicit Error
    // call adds its own. With the four reads above that makes six problems, of which only the
    // first is logged.
    if (!r["waves"].RequireArray()) r.Error("a unit needs no waves, but this test does");
    EXPECT_FALSE(file.Ok());
    EXPECT_EQ(file.ErrorCount(), 6);
    EXPECT_EQ(file.FirstError(), "content/units/dragon.json: hp: expected an integer, got \"lots\"");
    EXPECT_EQ(Log::Count("content/units/dragon.json"), 1);
    EXPECT_EQ(Log::Lines().size(), 1u);
}

// The root has no path of its own, so the problem follows the file name directly, without an empty
// part in between.
TEST_F(ContentFileTest, RootLevelProblemsHaveNoPath) {
    ContentFile file = Snippet("[1, 2]", "content/game.json");
    file.Root()["title"].RequiredString();
    EXPECT_EQ(file.FirstError(), "content/game.json: expected an object, got an array");
}

TEST_F(ContentFileTest, NodesOutliveTheirFile) {
    ContentNode hp;
    {
        std::optional<ContentFile> f = ContentFile::Parse(R"({"unit": {"hp": 12}})", "x.json");
        ASSERT_TRUE(f);
        // The node is kept past the end of the block, where the file it came from is destroyed. It
        // must keep the parsed data alive by itself, so callers may store nodes without holding on
        // to the file.
        hp = f->Root()["unit"]["hp"];
    }
    EXPECT_EQ(hp.RequiredInt(), 12);
    EXPECT_EQ(ContentNode().Int(4), 4);  // a node of no file reads as absent
}

}  // namespace
