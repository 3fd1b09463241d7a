/*
 * Turns JSON text into a document that game code reads through typed nodes, with each problem
 * reported under the path of the value at fault. Load reads the bytes and hands them to Parse,
 * which runs LimitCheck over the text first and builds the tree when the limits hold. ContentFile
 * and the nodes from Root() share one ContentDoc, so whatever a node reports shows up in the
 * file's Ok(), FirstError() and ErrorCount(). Readers don't throw on bad content: they report it
 * and return a default or zero, so a caller reads what it needs and then asks Ok().
 */
#include "platform/ContentFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Format.h"
#include "platform/Log.h"

namespace platform {

using JsonValue = nlohmann::ordered_json;

namespace detail {
// Shared by all documents. While it is false, a document logs its first problem and merely counts
// the rest.
bool g_everyProblem = false;

// Nodes point straight into `root`, so the tree must stay unchanged once Parse has filled it in.
struct ContentDoc {
    std::string name;
    JsonValue root;
    std::string firstError;
    int errorCount = 0;

    // Counts before deciding whether to log, so Ok() and ErrorCount() also cover problems held
    // back from the log. With name "a.json" and path "waves[2].hp" the line reads "a.json:
    // waves[2].hp: missing"; a problem at the root has no path part.
    void Report(const std::string& path, std::string_view problem) {
        ++errorCount;
        if (errorCount > 1 && !g_everyProblem) return;
        std::string line = name + ": ";
        if (!path.empty()) line += path + ": ";
        line += problem;
        Log::Error(line);
        if (errorCount == 1) firstError = std::move(line);
    }
};
}  // namespace detail

namespace {

// How a value is quoted in "got ...": scalars as written, containers by kind.
std::string Describe(const JsonValue& v) {
    if (v.is_object()) return "an object";
    if (v.is_array()) return "an array";
    // An indent of -1 keeps the dump on one line, and the replace handler keeps it from throwing
    // on invalid UTF-8. Strings keep their JSON quotes, so the text "5" can be told from the
    // number 5.
    return Shortened(v.dump(-1, ' ', false, JsonValue::error_handler_t::replace), 40);
}

// The reader's limits, checked as nlohmann's parser reports what it reads and before any tree is
// built (deep nesting and huge lists cost stack and memory there). Stops at the first one passed.
class LimitCheck {
public:
    using Int = JsonValue::number_integer_t;
    using Unsigned = JsonValue::number_unsigned_t;
    using Float = JsonValue::number_float_t;
    using String = JsonValue::string_t;
    using Binary = JsonValue::binary_t;

    std::string problem;  // the line after "NAME: "
    // Tells Parse which kind of failure this is: a syntax error still needs its line and column
    // worked out, while a passed limit already has its path in `problem`.
    bool syntaxError = false;
    // Bytes read when the parser gave up, from which Parse counts the position.
    std::size_t errorByte = 0;

    void SyntaxError(std::size_t byte, std::string what) {
        syntaxError = true;
        errorByte = byte;
        problem = std::move(what);
    }

    // The handlers from here on are called by the parser in text order; returning false makes it
    // stop, and sax_parse then returns false.
    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Int) { return Value(); }
    bool number_unsigned(Unsigned) { return Value(); }
    // An integer literal too long for 64 bits also arrives here, as nlohmann turns it into a
    // float. Value() has to count the element first, as PathOf takes the index from that count: in
    // [1, 1e39] the count is 2 by then and the path comes out as "[1]".
    bool number_float(Float v, const String& text) {
        if (!Value()) return false;
        // Every number the game reads is a float or an int: one past a float's range is a typo.
        if (std::fabs(v) <= std::numeric_limits<float>::max()) return true;
        return Fail(PathOf(_stack.size()), "number out of range, got " + text);
    }
    bool string(String&) { return Value(); }
    bool binary(Binary&) { return Value(); }
    bool start_object(std::size_t) { return Open(false); }
    // Members are counted here and not in Value(), so a member isn't counted twice. The path on
    // failure stops one frame short, which names the object itself and not the member.
    bool key(String& k) {
        Frame& f = _stack.back();
        if (++f.count > ContentFile::MaxElements)
            return Fail(PathOf(_stack.size() - 1),
                        "more than " + std::to_string(ContentFile::MaxElements) + " members");
        // Stored before the value is read, so that a problem inside the value can name this
        // member.
        f.key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    // A number that overflows even a double ends up here without having gone through number_float,
    // so its element hasn't been counted yet. That is why this path comes from NextPath() and not
    // from PathOf().
    bool parse_error(std::size_t byte, const std::string& token, const JsonValue::exception& e) {
        if (dynamic_cast<const JsonValue::out_of_range*>(&e))  // "1e999": the parser's own overflow
            return Fail(NextPath(), "number out of range, got " + token);
        SyntaxError(byte, e.what());
        return false;
    }

private:
    // One open container. In an array, `count` includes the element being read, so that element's
    // index is count - 1.
    struct Frame {
        bool array;
        std::size_t count = 0;  // elements so far, or members
        std::string key;        // of the member being read
    };

    // Counts a value against the array that holds it. The root has no holder and an object's
    // members were counted by key(), so both pass straight through.
    bool Value() {
        if (_stack.empty() || !_stack.back().array) return true;
        if (++_stack.back().count <= ContentFile::MaxElements) return true;
        return Fail(PathOf(_stack.size() - 1),
                    "more than " + std::to_string(ContentFile::MaxElements) + " elements");
    }
    // The new container is itself an element of its parent, so it is counted there before its own
    // frame goes on the stack; the other way round it would count as its own first element.
    // MaxDepth containers may be open at once, and the next one is refused.
    bool Open(bool array) {
        if (!Value()) return false;
        if (static_cast<int>(_stack.size()) >= ContentFile::MaxDepth)
            return Fail(PathOf(_stack.size()),
                        "nested deeper than " + std::to_string(ContentFile::MaxDepth) + " levels");
        _stack.push_back({array});
        return true;
    }
    // The parser reports an end only for a container it has opened, so there is a frame to pop.
    bool Close() {
        _stack.pop_back();
        return true;
    }
    // Leaves syntaxError false, which makes Parse log the problem as it stands.
    bool Fail(const std::string& path, const std::string& what) {
        problem = path.empty() ? what : path + ": " + what;
        return false;
    }
    // The path of the value at depth `depth` (0: the root), as ContentNode writes it; past a few
    // parts the middle is left out, so a line stays a line.
    std::string PathOf(std::size_t depth) const {
        // Up to ten parts are written in full. At depth 12, parts 0 to 7 are followed by "..." and
        // then parts 10 and 11, so the end of the path, which is nearest to the fault, stays
        // visible.
        constexpr std::size_t shown = 8;
        std::string path;
        for (std::size_t i = 0; i < depth; ++i) {
            if (i == shown && depth > shown + 2) {
                path += "...";
                i = depth - 2;
            }
            const Frame& f = _stack[i];
            if (f.array)
                path += Joined({"[", std::to_string(f.count - 1), "]"});
            else
                path += Joined({path.empty() ? "" : ".", Shortened(f.key)});
        }
        return path;
    }
    // Where the value the parser is reading now goes: the next element, or the current member.
    std::string NextPath() {
        // Counts the pending element just long enough to write its index, then takes it back. In
        // an object the key is already stored, so PathOf() is right as it is.
        if (!_stack.empty() && _stack.back().array) {
            ++_stack.back().count;
            std::string path = PathOf(_stack.size());
            --_stack.back().count;
            return path;
        }
        return PathOf(_stack.size());
    }

    // The open containers, outermost first; its size is the current depth.
    std::vector<Frame> _stack;
};

}  // namespace

// Quotes and backslashes inside the text are not escaped, so the result suits a message but not
// JSON.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// A null `value` makes a missing node, which still carries its path so that a later report can say
// what was expected where.
ContentNode ContentNode::Child(const JsonValue* value, std::string path) const {
    return ContentNode(_doc, value, std::move(path));
}

// Stepping into a missing node is silent and gives another missing node, so chains need no checks:
// without "a", root["a"]["b"].RequiredInt() reports "a.b: missing". Stepping into a value of the
// wrong kind is reported at once, against the parent's path.
ContentNode ContentNode::operator[](std::string_view key) const {
    std::string path = _path.empty() ? std::string(key) : _path + "." + std::string(key);
    if (!_value) return Child(nullptr, std::move(path));
    if (!_value->is_object()) {
        ErrorExpected("an object");
        return Child(nullptr, std::move(path));
    }
    // A member written as null is found and so isn't missing; a typed reader will report it as the
    // wrong kind.
    auto it = _value->find(key);
    return Child(it == _value->end() ? nullptr : &*it, std::move(path));
}

// An index past the end gives a missing node and no report; it becomes an error if a Required
// reader is then used on it.
ContentNode ContentNode::operator[](std::size_t index) const {
    std::string path = _path + "[" + std::to_string(index) + "]";
    if (!_value) return Child(nullptr, std::move(path));
    if (!_value->is_array()) {
        ErrorExpected("an array");
        return Child(nullptr, std::move(path));
    }
    return Child(index < _value->size() ? &(*_value)[index] : nullptr, std::move(path));
}

// True for a member whose value is null as well. Like the Is... tests below, it reports nothing,
// so it can be used to probe a node that may take several forms.
bool ContentNode::Has(std::string_view key) const {
    return _value && _value->is_object() && _value->find(key) != _value->end();
}
bool ContentNode::IsNull() const {
    return _value && _value->is_null();
}
bool ContentNode::IsBool() const {
    return _value && _value->is_boolean();
}
bool ContentNode::IsNumber() const {
    return _value && _value->is_number();
}
bool ContentNode::IsString() const {
    return _value && _value->is_string();
}
bool ContentNode::IsArray() const {
    return _value && _value->is_array();
}
bool ContentNode::IsObject() const {
    return _value && _value->is_object();
}

// The kind is tested because nlohmann's size() is 1 for a scalar, and a number must not look like
// a list of one.
std::size_t ContentNode::Size() const {
    return _value && (_value->is_array() || _value->is_object()) ? _value->size() : 0;
}

// A missing list reads as an empty one without a report; where the list has to be there, call
// RequireArray() as well.
std::vector<ContentNode> ContentNode::Elements() const {
    std::vector<ContentNode> out;
    if (!_value) return out;
    if (!_value->is_array()) {
        ErrorExpected("an array");
        return out;
    }
    out.reserve(_value->size());
    for (std::size_t i = 0; i < _value->size(); ++i)
        out.push_back(Child(&(*_value)[i], _path + "[" + std::to_string(i) + "]"));
    return out;
}

// Members come in file order, as JsonValue is the ordered variant. Missing and wrong-kind nodes
// behave as in Elements().
std::vector<std::pair<std::string, ContentNode>> ContentNode::Members() const {
    std::vector<std::pair<std::string, ContentNode>> out;
    if (!_value) return out;
    if (!_value->is_object()) {
        ErrorExpected("an object");
        return out;
    }
    out.reserve(_value->size());
    for (auto it = _value->begin(); it != _value->end(); ++it)
        out.emplace_back(it.key(), Child(&it.value(), _path.empty() ? it.key() : _path + "." + it.key()));
    return out;
}

// Reports both a missing value and one of the wrong kind, so the caller can simply skip its loop
// on false.
bool ContentNode::RequireArray() const {
    if (Missing(true)) return false;
    if (_value->is_array()) return true;
    ErrorExpected("an array");
    return false;
}

bool ContentNode::RequireObject() const {
    if (Missing(true)) return false;
    if (_value->is_object()) return true;
    ErrorExpected("an object");
    return false;
}

// Looks at this object's own members and not at nested ones. These are warnings that bypass
// Report(), so a file with unknown fields still counts as Ok(). Keys that start with '_' are
// passed over, which leaves room for notes in the content.
void ContentNode::WarnUnknownMembers(std::initializer_list<std::string_view> known) const {
    if (!_doc || !_value || !_value->is_object()) return;
    for (auto it = _value->begin(); it != _value->end(); ++it) {
        const std::string& key = it.key();
        if (key.starts_with('_') || std::find(known.begin(), known.end(), key) != known.end()) continue;
        Log::Warning(_doc->name + ": " + (_path.empty() ? "" : _path + ".") + Shortened(key) +
                     ": unknown field, ignored");
    }
}

// A node without a document has nowhere to report to and stays silent.
void ContentNode::Error(std::string_view problem) const {
    if (_doc) _doc->Report(_path, problem);
}

void ContentNode::ErrorExpected(std::string_view what) const {
    if (!_doc) return;
    std::string problem = "expected ";
    problem += what;
    problem += ", got ";
    problem += _value ? Describe(*_value) : "nothing";
    _doc->Report(_path, problem);
}

// The typed readers call this before they touch _value: once it has returned false, _value may be
// dereferenced. An optional read of a missing value is no error.
bool ContentNode::Missing(bool required) const {
    if (_value) return false;
    if (required) Error("missing");
    return true;
}

// Needs a non-null _value. Returns nothing for a fraction, for a non-number and for a whole number
// that doesn't fit, and leaves the report to the caller.
std::optional<long long> ContentNode::WholeNumber() const {
    // Must come before the integer test: nlohmann answers is_number_integer() with true for
    // unsigned values too, and one above LLONG_MAX would then come out as a different number.
    if (_value->is_number_unsigned()) {
        auto u = _value->get<unsigned long long>();
        if (u <= static_cast<unsigned long long>(LLONG_MAX)) return static_cast<long long>(u);
        return std::nullopt;
    }
    if (_value->is_number_integer()) return _value->get<long long>();
    if (_value->is_number_float()) {
        double d = _value->get<double>();
        // Designers write 3.0 as readily as 3; 2^53 keeps the check exact.
        if (std::floor(d) == d && std::fabs(d) <= 9007199254740992.0) return static_cast<long long>(d);
    }
    return std::nullopt;
}

namespace {
constexpr long long Max = ContentNode::MaxMagnitude;
const std::string MaxText = FormatInt(Max);
// ReadVector recognises Lowest by its address, not its value, to choose its wording, so pass these
// very objects and not copies.
const Vector3 Lowest(-static_cast<float>(Max)), Highest(static_cast<float>(Max));
}  // namespace

// `outOfRange` is what a number of the right kind past min..max was expected to be, when it says
// more than `expected`.
std::optional<int> ContentNode::ReadInt(bool required, long long min, long long max,
                                        std::string_view expected, std::string_view outOfRange) const {
    if (Missing(required)) return std::nullopt;
    std::optional<long long> n = WholeNumber();
    // The cast keeps the value only while min..max lies within int, which is up to the callers.
    if (n && *n >= min && *n <= max) return static_cast<int>(*n);
    // The longer wording is for numbers past Max in size. -5 given to NonNegativeInt() gets
    // "expected a non-negative integer, got -5", while one above Max is also told the upper limit.
    const bool huge = n && (*n > Max || *n < -Max);
    ErrorExpected(huge && !outOfRange.empty() ? outOfRange : expected);
    return std::nullopt;
}

std::optional<float> ContentNode::ReadFloat(bool required, float min, float max, std::string_view expected,
                                            std::string_view outOfRange) const {
    if (Missing(required)) return std::nullopt;
    if (_value->is_number()) {
        // Compared as a double, before narrowing: with a max of 1, the value 1.00000001 is
        // refused, though as a float it would have rounded to 1.
        double d = _value->get<double>();
        if (d >= min && d <= max) return static_cast<float>(d);
    }
    const bool huge = _value->is_number() && std::fabs(_value->get<double>()) > static_cast<double>(Max);
    ErrorExpected(huge && !outOfRange.empty() ? outOfRange : expected);
    return std::nullopt;
}

// A missing value gives `def` silently; a wrong one is reported and gives `def` too. The other
// optional readers work the same way.
int ContentNode::Int(int def) const {
    return ReadInt(false, -Max, Max, "an integer", "an integer from -" + MaxText + " to " + MaxText)
        .value_or(def);
}
// Returns 0 after a failure, which looks like a real 0; Ok() tells them apart.
int ContentNode::RequiredInt() const {
    return ReadInt(true, -Max, Max, "an integer", "an integer from -" + MaxText + " to " + MaxText)
        .value_or(0);
}

int ContentNode::NonNegativeInt(int def) const {
    return ReadInt(false, 0, Max, "a non-negative integer", "a non-negative integer up to " + MaxText)
        .value_or(def);
}
int ContentNode::RequiredNonNegativeInt() const {
    return ReadInt(true, 0, Max, "a non-negative integer", "a non-negative integer up to " + MaxText)
        .value_or(0);
}

// `def` isn't checked against the range, so it can mark absence: IntRange(1, 5, 0) returns 0 when
// the value is missing.
int ContentNode::IntRange(int min, int max, int def) const {
    return ReadInt(false, min, max, "an integer from " + FormatInt(min) + " to " + FormatInt(max))
        .value_or(def);
}
// Falls back to 0 after a failure even when 0 lies outside min..max, so don't use the result as an
// index or divisor before checking Ok().
int ContentNode::RequiredIntRange(int min, int max) const {
    return ReadInt(true, min, max, "an integer from " + FormatInt(min) + " to " + FormatInt(max)).value_or(0);
}

// Doesn't go through ReadInt, whose result is an int, so the full long long range is open here.
long long ContentNode::WholeNumberRange(long long min, long long max, long long def) const {
    if (Missing(false)) return def;
    std::optional<long long> n = WholeNumber();
    if (n && *n >= min && *n <= max) return *n;
    ErrorExpected("an integer from " + std::to_string(min) + " to " + std::to_string(max));
    return def;
}

float ContentNode::Float(float def) const {
    return ReadFloat(false, -Max, Max, "a number", "a number from -" + MaxText + " to " + MaxText)
        .value_or(def);
}
float ContentNode::RequiredFloat() const {
    return ReadFloat(true, -Max, Max, "a number", "a number from -" + MaxText + " to " + MaxText).value_or(0);
}

float ContentNode::Range(float min, float max, float def) const {
    return ReadFloat(false, min, max, "a number from " + FormatFloat(min) + " to " + FormatFloat(max))
        .value_or(def);
}
float ContentNode::RequiredRange(float min, float max) const {
    return ReadFloat(true, min, max, "a number from " + FormatFloat(min) + " to " + FormatFloat(max))
        .value_or(0);
}

// Strict about the kind: 0, 1 and "true" are reported, not converted.
bool ContentNode::Bool(bool def) const {
    if (Missing(false)) return def;
    if (_value->is_boolean()) return _value->get<bool>();
    ErrorExpected("true or false");
    return def;
}
bool ContentNode::RequiredBool() const {
    if (Missing(true)) return false;
    if (_value->is_boolean()) return _value->get<bool>();
    ErrorExpected("true or false");
    return false;
}

// An empty string is a value like any other and is returned as such; `def` doesn't replace it.
std::string ContentNode::String(std::string_view def) const {
    if (Missing(false)) return std::string(def);
    if (_value->is_string()) return _value->get<std::string>();
    ErrorExpected("a string");
    return std::string(def);
}
std::string ContentNode::RequiredString() const {
    if (Missing(true)) return {};
    if (_value->is_string()) return _value->get<std::string>();
    ErrorExpected("a string");
    return {};
}

std::optional<Color> ContentNode::ReadColor(bool required) const {
    if (Missing(required)) return std::nullopt;
    Color c;
    // A string that isn't a hex colour falls through both tests to the error at the end.
    if (_value->is_string() && Color::FromHex(_value->get_ref<const std::string&>(), c)) return c;
    if (_value->is_array() && (_value->size() == 3 || _value->size() == 4)) {
        // Alpha starts at 1, so [r, g, b] gives an opaque colour.
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i < _value->size(); ++i) {
            const JsonValue& v = (*_value)[i];
            // Once `ok` is false the rest isn't evaluated, which keeps get() away from elements
            // that aren't numbers; it would throw on them.
            ok = ok && v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1;
            if (ok) ch[i] = v.get<float>();
        }
        if (ok) return Color(ch[0], ch[1], ch[2], ch[3]);
    }
    ErrorExpected("a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1)");
    return std::nullopt;
}

Color ContentNode::ColorValue(Color def) const {
    return ReadColor(false).value_or(def);
}
// Falls back to opaque white, the default Color.
Color ContentNode::RequiredColor() const {
    return ReadColor(true).value_or(Color());
}

// Pass `min` and `max` both or neither. With `vec3` set, an array of two numbers is accepted as
// well and z stays 0; without it the array must have exactly two.
std::optional<Vector3> ContentNode::ReadVector(bool required, bool vec3, const Vector3* min,
                                               const Vector3* max) const {
    if (Missing(required)) return std::nullopt;
    std::size_t n = _value->is_array() ? _value->size() : 0;
    bool outOfBounds = false;  // the right shape, a number past the bounds
    if (n == 2 || (vec3 && n == 3)) {
        Vector3 v(0);
        bool ok = true;
        for (std::size_t i = 0; i < n; ++i) {
            const JsonValue& e = (*_value)[i];
            ok = ok && e.is_number();
            if (ok) v[static_cast<int>(i)] = e.get<float>();
        }
        // Remembers that all elements were numbers before the bounds loop reuses `ok`, so the
        // message can tell a bad shape from a number out of bounds.
        const bool shaped = ok;
        // A z left at 0 by a two-number array is checked too: if min.z is 1, [x, y] is refused.
        // For a 2D read z is ignored.
        for (int i = 0; ok && min && i < (vec3 ? 3 : 2); ++i) ok = v[i] >= (*min)[i] && v[i] <= (*max)[i];
        if (ok) return v;
        outOfBounds = shaped;
    }
    std::string expected = vec3 ? "[x, y, z]" : "[x, y]";
    // For the general limits the bounds are mentioned only when they were the trouble; ["a", 1]
    // just gets "expected [x, y]". Bounds chosen by the caller are always spelled out.
    if (min == &Lowest) {
        if (outOfBounds) expected += " each from -" + MaxText + " to " + MaxText;
    } else if (min) {
        auto corner = [vec3](const Vector3& c) {
            return Joined({"[", FormatFloat(c.x), ", ", FormatFloat(c.y), vec3 ? ", " : "",
                           vec3 ? FormatFloat(c.z) : "", "]"});
        };
        expected += " from " + corner(*min) + " to " + corner(*max);
    }
    ErrorExpected(expected);
    return std::nullopt;
}

// `lo` and `hi` are locals with addresses of their own, so ReadVector words the message with these
// corners.
Vector2 ContentNode::Vec2In(Vector2 min, Vector2 max, Vector2 def) const {
    const Vector3 lo(min, 0), hi(max, 0);
    std::optional<Vector3> v = ReadVector(false, false, &lo, &hi);
    return v ? Vector2(*v) : def;
}
Vector2 ContentNode::RequiredVec2In(Vector2 min, Vector2 max) const {
    const Vector3 lo(min, 0), hi(max, 0);
    return Vector2(ReadVector(true, false, &lo, &hi).value_or(Vector3(0)));
}
Vector3 ContentNode::RequiredVec3In(Vector3 min, Vector3 max) const {
    return ReadVector(true, true, &min, &max).value_or(Vector3(0));
}

Vector2 ContentNode::Vec2(Vector2 def) const {
    std::optional<Vector3> v = ReadVector(false, false, &Lowest, &Highest);
    return v ? Vector2(*v) : def;
}
Vector2 ContentNode::RequiredVec2() const {
    return Vector2(ReadVector(true, false, &Lowest, &Highest).value_or(Vector3(0)));
}
Vector3 ContentNode::Vec3(Vector3 def) const {
    return ReadVector(false, true, &Lowest, &Highest).value_or(def);
}
Vector3 ContentNode::RequiredVec3() const {
    return ReadVector(true, true, &Lowest, &Highest).value_or(Vector3(0));
}

// Returns 0 with `text` set, 1 with `number` set, or -1 with neither touched. 2.0 counts as the
// number 2, and 2.5 gives -1. `text` is a view into the document's own string, so it must not
// outlive the document. Nothing is reported here, which leaves the wording to the caller.
int ContentNode::EnumKey(std::string_view& text, long long& number) const {
    if (!_value) return -1;
    if (_value->is_string()) {
        text = _value->get_ref<const std::string&>();
        return 0;
    }
    if (_value->is_number()) {
        std::optional<long long> n = WholeNumber();
        if (n) {
            number = *n;
            return 1;
        }
    }
    return -1;
}

std::optional<ContentFile> ContentFile::Load(const std::string& path, std::string nameForErrors,
                                             ContentFileWording wording) {
    if (nameForErrors.empty()) nameForErrors = path;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Log::Error(nameForErrors + ": " + std::string(wording.cannotOpen) + " (" + std::strerror(errno) +
                   ")");
        return std::nullopt;
    }
    std::string text;
    char buf[16384];
    std::size_t n;
    // One byte past the limit is enough to refuse the file; the rest is never read.
    while (text.size() <= MaxBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
    int err = errno;
    std::fclose(f);
    if (failed) {
        Log::Error(nameForErrors + ": cannot read (" + std::strerror(err) + ")");
        return std::nullopt;
    }
    // The loop may have stopped just past MaxBytes with part of the file unread; Parse refuses
    // such a text by its size before looking at it.
    return Parse(std::move(text), std::move(nameForErrors), wording);
}

std::optional<ContentFile> ContentFile::Parse(std::string text, std::string nameForErrors,
                                              ContentFileWording wording) {
    auto doc = std::make_shared<detail::ContentDoc>();
    doc->name = std::move(nameForErrors);
    // Checked here and not just while reading, so text that didn't come through Load meets the
    // same limit.
    if (text.size() > MaxBytes) {
        Log::Error(doc->name + ": larger than " + std::to_string(MaxBytes >> 20) + " MiB");
        return std::nullopt;
    }
    // The limits first, on a pass that builds nothing; then the tree, which can no longer fail.
    LimitCheck check;
    bool within = false;
    try {
        within = JsonValue::sax_parse(text, &check);
    } catch (const JsonValue::exception& e) {
        check.SyntaxError(0, e.what());
    }
    if (within) {
        try {
            // Parses the text a second time, now building the tree; by default parse() throws on
            // failure, hence the try.
            doc->root = JsonValue::parse(text);
            return ContentFile(std::move(doc));
        } catch (const JsonValue::exception& e) {
            check.SyntaxError(0, e.what());
        }
    }
    // A passed limit names its place by path, so it needs no line and column.
    if (!check.syntaxError) {
        Log::Error(doc->name + ": " + check.problem);
        return std::nullopt;
    }
    // nlohmann's own column is lost when its lookahead crosses a newline, so count from the
    // byte offset: the column of the last character it read, 1-based.
    std::size_t line = 1, column = 0, previousLineLength = 0;
    for (std::size_t i = 0; i < check.errorByte; ++i) {
        if (i < text.size() && text[i] == '\n') {
            ++line;
            previousLineLength = column;
            column = 0;
        } else {
            ++column;  // past the end counts once, for "unexpected end of input"
        }
    }
    if (column == 0 && line > 1) {
        --line;
        column = previousLineLength + 1;
    }
    // Keep the reason from "[json.exception.parse_error.101] parse error at line 3, column 5: reason".
    std::string what = check.problem;
    // If the text doesn't have this form, `colon` stays npos and the whole message is kept.
    std::size_t at = what.find("parse error");
    std::size_t colon = at == std::string::npos ? std::string::npos : what.find(": ", at);
    if (colon != std::string::npos) what = what.substr(colon + 2);
    // The column is raised to 1 for an error at byte 0, where the loop never ran.
    what = "line " + std::to_string(line) + ", column " + std::to_string(std::max<std::size_t>(column, 1)) +
           ": " + what;
    if (!wording.badJson.empty()) what = std::string(wording.badJson) + ": " + what;
    Log::Error(doc->name + ": " + what);
    return std::nullopt;
}

// The root's path is empty, which is why child paths begin without a dot.
ContentNode ContentFile::Root() const {
    return ContentNode(_doc, &_doc->root, {});
}
const std::string& ContentFile::Name() const {
    return _doc->name;
}
// Covers what has been read so far: content is checked as the readers visit it, so ask once
// reading is done.
bool ContentFile::Ok() const {
    return _doc->errorCount == 0;
}
// Empty while Ok() holds; otherwise the full line as logged, with file name and path.
const std::string& ContentFile::FirstError() const {
    return _doc->firstError;
}
// Counts reports, not distinct faults: reading the same bad value twice adds two.
int ContentFile::ErrorCount() const {
    return _doc->errorCount;
}

// Affects all documents from now on, including open ones; problems already held back are not
// logged afterwards.
void ContentFile::LogEveryProblem(bool on) {
    detail::g_everyProblem = on;
}

}  // namespace platform
