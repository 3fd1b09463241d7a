#pragma once
// Reading content JSON so that a broken file is refused with one clear line:
//   content/levels/03.json: waves[2].numberOfZombies: expected a non-negative integer, got "ten"
//
//   auto file = ContentFile::Load("content/levels/03.json");
//   if (!file) return;        // cannot open, or a parse error: already logged
//   for (ContentNode wave : file->Root()["waves"].Elements())
//       zombies += wave["numberOfZombies"].RequiredNonNegativeInt();
//   if (!file->Ok()) return;  // refuse the file; its one line is already logged
//
// Only a file's first problem is logged (as an error); later ones are counted silently.
// Getters with a default return it when the key is absent; a present value of the wrong type is
// a problem and also gives the default. Required getters report "missing" and return a zero value.
// Explicit null is a value like any other (so `"speed": null` is "expected a number, got null").
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Color.h"
#include "platform/EnumNames.h"
#include "platform/Vector.h"

namespace platform {

namespace detail {
struct ContentDoc;
}

class ContentNode {
public:
    ContentNode() = default;  // absent, and belongs to no file

    // Indexing a present value of the wrong kind reports "expected an object/array" here.
    ContentNode operator[](std::string_view key) const;
    ContentNode operator[](std::size_t index) const;

    bool Exists() const { return _value != nullptr; }
    bool Has(std::string_view key) const;  // an object with that member
    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    std::size_t Size() const;  // elements of an array or members of an object, else 0
    // "waves[2].numberOfZombies"; "" for the root.
    const std::string& Path() const { return _path; }

    // Absent: empty. Present but not an array/object: reported, empty. Members in file order.
    std::vector<ContentNode> Elements() const;
    std::vector<std::pair<std::string, ContentNode>> Members() const;
    // For sections that must be there: reports "missing" or the wrong kind, returns whether usable.
    bool RequireArray() const;
    bool RequireObject() const;

    // A number read without a range of its own (Int, Float, Vec2...) still keeps within
    // ±MaxMagnitude: no number of the game's is larger, and a typo's 1e19 would reach it whole.
    static constexpr int MaxMagnitude = 1000000;

    int Int(int def) const;  // 3 and 3.0; not 3.5, not "3"
    int RequiredInt() const;
    int NonNegativeInt(int def) const;
    int RequiredNonNegativeInt() const;
    int IntRange(int min, int max, int def) const;  // min..max inclusive
    int RequiredIntRange(int min, int max) const;
    // For whole numbers wider than int (seeds): min..max inclusive.
    long long WholeNumberRange(long long min, long long max, long long def) const;
    float Float(float def) const;
    float RequiredFloat() const;
    float Range(float min, float max, float def) const;  // min..max inclusive
    float RequiredRange(float min, float max) const;
    bool Bool(bool def) const;  // true/false only
    bool RequiredBool() const;
    std::string String(std::string_view def) const;
    std::string RequiredString() const;
    // "#rgb", "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with channels 0..1.
    Color ColorValue(Color def) const;
    Color RequiredColor() const;
    Vector2 Vec2(Vector2 def) const;  // [x, y]
    Vector2 RequiredVec2() const;
    Vector3 Vec3(Vector3 def) const;  // [x, y, z], or [x, y] with z = 0
    Vector3 RequiredVec3() const;
    // The same inside the box min..max (each coordinate inclusive): a position on the field, a size.
    Vector2 Vec2In(Vector2 min, Vector2 max, Vector2 def) const;
    Vector2 RequiredVec2In(Vector2 min, Vector2 max) const;
    Vector3 RequiredVec3In(Vector3 min, Vector3 max) const;

    // A name from the table (exact case) or the enumerator's number, e.g.
    //   static constexpr EnumName<Kind> kinds[] = {{"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}};
    //   Kind k = node["kind"].Enum(kinds, Kind::Melee);
    // Without a table, the enum's own names (EnumNames.h): node["kind"].Enum(Kind::Melee).
    template <class E>
    E Enum(E def) const {
        const auto names = NamesOf<E>();
        return EnumFrom(names.data(), names.size(), def, false);
    }
    template <class E>
    E RequiredEnum() const {
        const auto names = NamesOf<E>();
        return EnumFrom(names.data(), names.size(), E{}, true);
    }
    template <class E, std::size_t N>
    E RequiredEnum(const std::array<EnumName<E>, N>& names) const {
        return EnumFrom(names.data(), N, E{}, true);
    }
    template <class E, std::size_t N>
    E Enum(const EnumName<E> (&names)[N], E def) const {
        return EnumFrom(names, N, def, false);
    }
    template <class E>
    E Enum(std::initializer_list<EnumName<E>> names, E def) const {
        return EnumFrom(names.begin(), names.size(), def, false);
    }
    template <class E, std::size_t N>
    E RequiredEnum(const EnumName<E> (&names)[N]) const {
        return EnumFrom(names, N, E{}, true);
    }
    template <class E>
    E RequiredEnum(std::initializer_list<EnumName<E>> names) const {
        return EnumFrom(names.begin(), names.size(), E{}, true);
    }

    // Warns "NAME: path.key: unknown field, ignored" for each member of an object not in `known`;
    // members whose key starts with '_' are comments.
    void WarnUnknownMembers(std::initializer_list<std::string_view> known) const;

    // Reports a problem the loader found itself, at this path: node.Error("must not be empty").
    void Error(std::string_view problem) const;
    // Reports "expected WHAT, got <this value>".
    void ErrorExpected(std::string_view what) const;

    // The raw value for the rare loader that needs it; null when absent.
    const nlohmann::ordered_json* Json() const { return _value; }

private:
    friend class ContentFile;
    ContentNode(std::shared_ptr<detail::ContentDoc> doc, const nlohmann::ordered_json* value,
                std::string path)
        : _doc(std::move(doc)), _value(value), _path(std::move(path)) {}

    ContentNode Child(const nlohmann::ordered_json* value, std::string path) const;
    bool Missing(bool required) const;  // true when absent, reporting it if required
    std::optional<long long> WholeNumber() const;
    std::optional<int> ReadInt(bool required, long long min, long long max, std::string_view expected,
                               std::string_view outOfRange = {}) const;
    std::optional<float> ReadFloat(bool required, float min, float max, std::string_view expected,
                                   std::string_view outOfRange = {}) const;
    std::optional<Color> ReadColor(bool required) const;
    std::optional<Vector3> ReadVector(bool required, bool vec3, const Vector3* min = nullptr,
                                      const Vector3* max = nullptr) const;
    // 0: a string in `text`, 1: a whole number in `number`, -1: neither (or absent).
    int EnumKey(std::string_view& text, long long& number) const;

    template <class E>
    E EnumFrom(const EnumName<E>* names, std::size_t count, E def, bool required) const {
        if (Missing(required)) return def;
        std::string_view text;
        long long number = 0;
        int key = EnumKey(text, number);
        for (std::size_t i = 0; i < count; ++i) {
            if ((key == 0 && names[i].first == text) ||
                (key == 1 && static_cast<long long>(names[i].second) == number))
                return names[i].second;
        }
        std::string expected = "one of ";
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) expected += ", ";
            expected += '"';
            expected += names[i].first;
            expected += '"';
        }
        ErrorExpected(expected);
        return def;
    }

    std::shared_ptr<detail::ContentDoc> _doc;
    const nlohmann::ordered_json* _value = nullptr;
    std::string _path;
};

// The words of the two reading failures, for a loader whose callers already look for its own:
//   "NAME: <cannotOpen> (reason)"   "NAME: <badJson>: line L, column C: reason" (no badJson: no words)
struct ContentFileWording {
    std::string_view cannotOpen = "cannot open";
    std::string_view badJson;
};

// "text" in double quotes, the way error lines quote a name.
std::string Quoted(std::string_view text);

class ContentFile {
public:
    // What a content file may hold; past any of these it is refused whole, with one line naming
    // the place: more bytes, arrays and objects nested deeper, more elements in one array or
    // members in one object, a number beyond a float's range (1e999, 1e39).
    static constexpr std::size_t MaxBytes = 4u << 20;
    static constexpr int MaxDepth = 64;
    static constexpr std::size_t MaxElements = 10000;

    // Null after logging "NAME: cannot open (...)" or "NAME: line L, column C: <parse error>".
    // NAME is `nameForErrors`, or the path when that is empty.
    static std::optional<ContentFile> Load(const std::string& path, std::string nameForErrors = {},
                                           ContentFileWording wording = {});
    // The same for text in memory (tests, snippets, content embedded in another file).
    static std::optional<ContentFile> Parse(std::string text, std::string nameForErrors,
                                            ContentFileWording wording = {});

    ContentNode Root() const;
    const std::string& Name() const;
    bool Ok() const;                        // false once any problem was reported
    const std::string& FirstError() const;  // the logged line, "" while Ok
    int ErrorCount() const;

    // While on, every problem of every file is logged, not only each file's first: a content check
    // shows a designer all it found at once. Loading refuses the same files either way.
    static void LogEveryProblem(bool on);

private:
    explicit ContentFile(std::shared_ptr<detail::ContentDoc> doc) : _doc(std::move(doc)) {}
    std::shared_ptr<detail::ContentDoc> _doc;
};

}  // namespace platform
