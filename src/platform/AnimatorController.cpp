/*
 * Turns the JSON description of animation controllers into state machines in which names have
 * become indices. ReadAnimatorControllers walks the "controllers" object and gives each entry to a
 * new Reader, which fills one AnimatorController in place. States and their clips go in first,
 * because the default state and the transitions look them up by name; targets and parameters are
 * collected on the way as tracks, events and conditions mention them. A structural mistake stops
 * the reading with false, while some bad values are reported and replaced by a fallback, so
 * file.Ok() has the last word on whether the result is kept.
 */
#include "platform/AnimatorController.h"

#include <algorithm>
#include <initializer_list>

#include "platform/ContentFile.h"
#include "platform/Format.h"

namespace platform {

// The index found here is what defaultState and the transitions store, so states must not be
// reordered after loading. During loading the search sees just the states added so far, which is
// how State notices a repeated name.
int AnimatorController::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Parameter calls this to choose between reusing an entry and adding one. The match is exact, so
// "run" and "Run" are two parameters.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

namespace {

// What a clip may do to its target: offsets in the target's own units (world units for a unit,
// canvas units for the interface), scales as factors, turns in degrees. Past these a typo would
// throw the target off the screen for good.
constexpr float MaxOffset = 10000;
// Applied as -100 to 100 on each axis, so negative factors are accepted too.
constexpr float MaxScale = 100;
// Ten full turns either way.
constexpr float MaxDegrees = 3600;

// A misspelt optional key would otherwise vanish without a word.
bool OnlyKeys(const ContentNode& node, std::initializer_list<std::string_view> allowed) {
    // Looks at the direct members alone; nested objects are checked by whichever method reads
    // them. The first unknown key ends the check.
    for (const auto& [key, child] : node.Members()) {
        // Keys such as "_note" are remarks in the content and pass at each level that is checked
        // here.
        if (!key.empty() && key[0] == '_') continue;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            // Reported on the child, not on the object around it, so the message points at the
            // offending entry.
            child.Error("unknown field " + Quoted(key));
            return false;
        }
    }
    return true;
}

// A time within a clip, compared as float: the length went through float, and "end": 0.9 with
// "length": 0.9 must pass although the double 0.9 is a hair above 0.9f.
float ClipTime(const ContentNode& node, float length, float def, bool required) {
    // A missing required time is reported but still yields def. The caller carries on, and the
    // error comes to light in file.Ok() at the end.
    if (!node.Exists()) {
        if (required) node.Error("missing");
        return def;
    }
    if (!node.IsNumber()) {
        node.ErrorExpected("a number");
        return def;
    }
    const float v = node.Float(def);
    // Both ends are allowed: in a clip of length 2, the times 0 and 2 pass and 2.1 is refused.
    if (v < 0 || v > length) {
        node.ErrorExpected("a number from 0 to " + FormatFloat(length));
        return def;
    }
    return v;
}

// Gives the words the content itself uses as condition keys, so the mismatch message in Parameter
// speaks the author's vocabulary.
const char* ParameterTypeName(ParameterType t) {
    switch (t) {
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
    }
    // Reached only by a value outside the enum; the switch covers each enumerator.
    return "?";
}

// Fills a single controller through a reference, so that controller has to outlive the Reader. Use
// one Reader per controller: the constructor adds the root target, and a second Reader on the same
// object would add it again.
class Reader {
public:
    // Puts the animated object at index 0 before any track is read. A track or event without a
    // path asks Target for "" and so gets 0.
    explicit Reader(AnimatorController& c) : _c(c) { _c.targets.push_back({"", 0}); }

    // Reads in dependency order: states, default state, time mode, transitions. On false the
    // controller is left half filled and the caller drops it.
    bool Controller(const ContentNode& node) {
        if (!node.RequireObject()) return false;
        if (!OnlyKeys(node, {"defaultState", "updateMode", "states", "transitions"})) return false;

        ContentNode states = node["states"];
        if (!states.RequireArray()) return false;
        // Without this check defaultState, which starts at 0, would index an empty list.
        if (states.Size() == 0) {
            states.Error("a controller needs at least one state");
            return false;
        }
        for (const ContentNode& s : states.Elements())
            if (!State(s)) return false;

        ContentNode def = node["defaultState"];
        // When the key is absent defaultState keeps its 0, the first state in the file.
        if (def.Exists()) {
            _c.defaultState = _c.FindState(def.RequiredString());
            if (_c.defaultState < 0) {
                def.Error("no state named " + Quoted(def.String("")));
                return false;
            }
        }
        enum class Mode { Scaled, Unscaled };
        // The local enum only serves to map the two accepted words; what is kept is a bool, false
        // when the key is absent.
        _c.unscaledTime =
            node["updateMode"].Enum({EnumName<Mode>{"scaled", Mode::Scaled}, {"unscaled", Mode::Unscaled}},
                                    Mode::Scaled) == Mode::Unscaled;

        // Has to come after the states: StateRef resolves names against them, and each transition
        // also writes its index into the states it can leave.
        for (const ContentNode& t : node["transitions"].Elements())
            if (!Transition(t)) return false;
        return true;
    }

private:
    // Builds the state in a local and adds it only when its clip was read too, so a refused state
    // never shows up in FindState.
    bool State(const ContentNode& node) {
        if (!node.RequireObject() || !OnlyKeys(node, {"name", "speed", "clip"})) return false;
        AnimatorState state;
        state.name = node["name"].RequiredString();
        if (state.name.empty()) {
            // This extra message is for a name that is present but empty.
            if (node["name"].Exists()) node["name"].Error("must not be empty");
            return false;
        }
        // FindState returns the first match, so a second state of the same name could never be
        // reached by a transition.
        if (_c.FindState(state.name) >= 0) {
            node["name"].Error("a second state named " + Quoted(state.name));
            return false;
        }
        // Zero is accepted as a speed; the default is 1.
        state.speed = node["speed"].Range(0, 100, 1);
        ContentNode clip = node["clip"];
        if (!clip.RequireObject() || !Clip(clip, state.clip)) return false;
        // The state's transition list is still empty here. Transition fills it later.
        _c.states.push_back(std::move(state));
        return true;
    }

    bool Clip(const ContentNode& node, AnimationClip& clip) {
        if (!OnlyKeys(node, {"length", "loop", "tracks", "events"})) return false;
        // Read before tracks and events, whose times are checked against it. The lower bound asks
        // for a length above zero.
        clip.length = node["length"].Range(0.001f, 3600, 1);
        clip.loop = node["loop"].Bool(false);
        for (const ContentNode& t : node["tracks"].Elements()) {
            AnimationTrack track;
            if (!Track(t, clip.length, track)) return false;
            clip.tracks.push_back(track);
        }
        for (const ContentNode& e : node["events"].Elements()) {
            if (!e.RequireObject() || !OnlyKeys(e, {"time", "function", "receiver"})) return false;
            AnimationEvent ev;
            // Unlike the structural checks above, a bad time or function name does not return at
            // once. The error is recorded and ReadAnimatorControllers refuses the controller
            // afterwards.
            ev.time = ClipTime(e["time"], clip.length, 0, true);
            ev.function = e["function"].RequiredString();
            if (ev.function.empty() && e["function"].IsString()) e["function"].Error("must not be empty");
            // Receivers share the target table with the tracks. The channel mask is 0 because an
            // event writes nothing to the transform, and a missing receiver means index 0.
            ev.receiver = Target(e["receiver"].String(""), 0);
            clip.events.push_back(std::move(ev));
        }
        // Puts events in time order whatever their order in the file. The sort is stable, so
        // events at the same time keep file order: times 0.5, 0.1, 0.5 become 0.1, then the first
        // 0.5, then the second.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        return true;
    }

    // The type is read first because the permitted keys, the channels claimed on the target and
    // the default easing all depend on it.
    bool Track(const ContentNode& node, float length, AnimationTrack& track) {
        if (!node.RequireObject()) return false;
        ContentNode typeNode = node["type"];
        const std::string type = typeNode.RequiredString();
        if (!typeNode.IsString()) return false;
        if (!ParseTrackType(type, track.type)) {
            typeNode.Error("unknown track " + Quoted(type) + " (known: " + std::string(TrackTypeNames()) +
                           ")");
            return false;
        }

        // Rotate is left out here because it is a from/to track only when it has no amplitude,
        // which is known further down.
        const bool fromTo = track.type == TrackType::Scale || track.type == TrackType::Move ||
                            track.type == TrackType::Tint || track.type == TrackType::Fade;
        bool keysOk = false;
        // One key list per type, so an "amplitude" on a fade is reported rather than ignored.
        switch (track.type) {
            case TrackType::Bob:
                keysOk = OnlyKeys(node, {"type", "target", "ease", "start", "end", "amplitude", "frequency"});
                break;
            case TrackType::Squash:
                keysOk = OnlyKeys(node, {"type", "target", "ease", "start", "end", "amount", "frequency"});
                break;
            case TrackType::Recoil:
                keysOk = OnlyKeys(node, {"type", "target", "ease", "start", "end", "offset", "attack"});
                break;
            case TrackType::Rotate:
                // Takes the keys of both rotate forms. Mixing them is refused below, with a
                // message that says why.
                keysOk = OnlyKeys(node, {"type", "target", "ease", "start", "end", "amplitude", "frequency",
                                         "from", "to", "pingPong"});
                break;
            default:
                keysOk = OnlyKeys(node, {"type", "target", "ease", "start", "end", "from", "to", "pingPong"});
                break;
        }
        if (!keysOk) return false;

        // Start falls back to 0 and end to the clip length, so in a clip of 2 seconds a lone
        // "start": 0.5 gives 0.5 to 2.
        track.start = ClipTime(node["start"], length, 0, false);
        track.end = ClipTime(node["end"], length, length, false);
        // Start cannot exceed the length, so this fires only for an "end" that was written out,
        // such as start 1.2 with end 0.8. Equal times pass.
        if (track.end < track.start) {
            node["end"].Error("must not be before start");
            return false;
        }
        // Registers the path together with the channels this type of track writes, so the target's
        // mask grows with each track that uses it.
        track.target = Target(node["target"].String(""), ChannelOf(track.type));

        switch (track.type) {
            case TrackType::Bob:
                track.oscillate = true;
                track.amplitude = node["amplitude"].RequiredRange(-MaxOffset, MaxOffset);
                track.frequency = node["frequency"].Range(0.001f, 1000, 1);
                break;
            case TrackType::Squash:
                track.vTo = node["amount"].RequiredVec2In({-MaxScale, -MaxScale}, {MaxScale, MaxScale});
                // Whether the key is there decides, not its value: without "frequency" the squash
                // is a single pulse, though the field still receives the default 1.
                track.oscillate = node.Has("frequency");
                track.frequency = node["frequency"].Range(0.001f, 1000, 1);
                break;
            case TrackType::Recoil:
                track.vTo = node["offset"].RequiredVec2In({-MaxOffset, -MaxOffset}, {MaxOffset, MaxOffset});
                // A fraction of the track, not seconds: with the default 0.2, a track of 0.5
                // seconds kicks out for 0.1.
                track.attack = node["attack"].Range(0, 1, 0.2f);
                break;
            case TrackType::Rotate:
                // The presence of "amplitude" selects the oscillating form. Anything belonging to
                // the from/to form beside it is an error, since one of the two would have to be
                // dropped.
                if (node.Has("amplitude")) {
                    if (node.Has("from") || node.Has("to") || node.Has("pingPong")) {
                        node["amplitude"].Error("a rotate track takes either amplitude or from/to");
                        return false;
                    }
                    track.oscillate = true;
                    track.amplitude = node["amplitude"].RequiredRange(-MaxDegrees, MaxDegrees);
                    track.frequency = node["frequency"].Range(0.001f, 1000, 1);
                } else {
                    // A frequency on a from/to turn would have no effect, so it is refused rather
                    // than ignored.
                    if (node.Has("frequency")) {
                        node["frequency"].Error("frequency needs an amplitude");
                        return false;
                    }
                    track.fFrom = node["from"].Range(-MaxDegrees, MaxDegrees, 0);
                    track.fTo = node["to"].RequiredRange(-MaxDegrees, MaxDegrees);
                }
                break;
            case TrackType::Scale:
                // The "from" values of scale, move, tint and fade default to the unchanged look:
                // factor 1, no offset, white, alpha 1. "to" is required for each of them.
                track.vFrom = ScaleValue(node["from"], false);
                track.vTo = ScaleValue(node["to"], true);
                break;
            case TrackType::Move:
                track.vFrom = node["from"].Vec2In({-MaxOffset, -MaxOffset}, {MaxOffset, MaxOffset}, {0, 0});
                track.vTo = node["to"].RequiredVec2In({-MaxOffset, -MaxOffset}, {MaxOffset, MaxOffset});
                break;
            case TrackType::Tint:
                track.cFrom = node["from"].ColorValue(Color::White());
                track.cTo = node["to"].RequiredColor();
                break;
            case TrackType::Fade:
                track.fFrom = node["from"].Range(0, 1, 1);
                track.fTo = node["to"].RequiredRange(0, 1);
                break;
        }
        // Only from/to tracks look at the key. For an oscillating rotate the left side is already
        // false and the node is not read.
        track.pingPong =
            (fromTo || (track.type == TrackType::Rotate && !track.oscillate)) && node["pingPong"].Bool(false);

        // Swings and pulses want a smooth curve; a kick wants a fast start; ramps default to straight.
        const bool smooth = track.oscillate || track.type == TrackType::Squash;
        // The default goes in before "ease" is examined, so an absent key leaves it standing and a
        // known name overwrites it.
        track.ease = smooth                            ? Ease::InOutSine
                     : track.type == TrackType::Recoil ? Ease::OutQuad
                                                       : Ease::Linear;
        ContentNode ease = node["ease"];
        if (ease.Exists()) {
            const std::string name = ease.RequiredString();
            if (!ease.IsString()) return false;
            if (!ParseTrackEase(name, track.ease)) {
                ease.Error("unknown easing " + Quoted(name) + " (known: " + std::string(TrackEaseNames()) +
                           ")");
                return false;
            }
        }
        return true;
    }

    // A number scales both axes; [x, y] each.
    static Vector2 ScaleValue(const ContentNode& node, bool required) {
        // The one-argument Vector2 spreads the number over both axes: 1.5 becomes (1.5, 1.5).
        if (node.IsNumber()) return Vector2(node.RequiredRange(-MaxScale, MaxScale));
        if (!node.Exists() && !required) return {1, 1};
        if (node.IsArray()) return node.RequiredVec2In({-MaxScale, -MaxScale}, {MaxScale, MaxScale});
        // Errors here still return (1, 1) and Track goes on; the reported error makes the whole
        // read fail later.
        if (!node.Exists())
            node.Error("missing");
        else
            node.ErrorExpected("a number or [x, y]");
        return {1, 1};
    }

    // Finds the path or adds it, so tracks and events on one path share one index. Indices stay
    // valid because entries are only ever appended.
    int Target(const std::string& path, unsigned channels) {
        for (std::size_t i = 0; i < _c.targets.size(); ++i)
            if (_c.targets[i].path == path) {
                // Merges masks: a move and a fade on the same child leave one entry carrying the
                // bits of both.
                _c.targets[i].channels |= channels;
                return static_cast<int>(i);
            }
        _c.targets.push_back({path, channels});
        return static_cast<int>(_c.targets.size() - 1);
    }

    bool Transition(const ContentNode& node) {
        if (!node.RequireObject() || !OnlyKeys(node, {"from", "to", "conditions", "exitTime"})) return false;
        AnimatorTransition tr;
        ContentNode from = node["from"];
        if (from.IsArray()) {
            for (const ContentNode& f : from.Elements()) {
                // Inside a list each entry is taken as a state name. "any" has its special meaning
                // only as a plain string.
                int s = StateRef(f);
                if (s < 0) return false;
                tr.from.push_back(s);
            }
        } else if (from.IsString() && from.String("") == "any") {
            // The source list stays empty in this case; the flag alone stands for all states.
            tr.fromAny = true;
        } else {
            int s = StateRef(from);
            if (s < 0) return false;
            tr.from.push_back(s);
        }
        tr.to = StateRef(node["to"]);
        if (tr.to < 0) return false;

        ContentNode exit = node["exitTime"];
        // When absent, exitTime keeps -1 for "none". That is why 0 is a real exit time and the
        // test below is for a negative value.
        if (exit.Exists()) tr.exitTime = exit.RequiredRange(0, 1000);
        ContentNode conditions = node["conditions"];
        for (const ContentNode& c : conditions.Elements()) {
            AnimatorCondition cond;
            if (!Condition(c, cond)) return false;
            // Remembers for the whole transition whether at least one condition is a trigger,
            // sparing later readers a walk over the conditions.
            tr.usesTrigger = tr.usesTrigger || cond.kind == ConditionKind::Trigger;
            tr.conditions.push_back(cond);
        }
        // With neither, nothing would say when the transition is to be taken.
        if (tr.conditions.empty() && tr.exitTime < 0) {
            node.Error("a transition needs conditions or an exitTime");
            return false;
        }

        // The slot the transition will occupy once it is pushed below, so nothing may be added to
        // the list in between.
        const int index = static_cast<int>(_c.transitions.size());
        // Walks the states rather than tr.from, so a state listed twice gets the index once. If
        // the third transition is from "any" and there are four states, each of the four lists
        // gains a 2, the target state's own list included. Lists grow in file order.
        for (std::size_t s = 0; s < _c.states.size(); ++s)
            if (tr.fromAny || std::find(tr.from.begin(), tr.from.end(), static_cast<int>(s)) != tr.from.end())
                _c.states[s].transitions.push_back(index);
        _c.transitions.push_back(std::move(tr));
        return true;
    }

    // Turns a state name into its index, with -1 for a value that is not a string or names no
    // state. The callers stop on -1.
    int StateRef(const ContentNode& node) {
        const std::string name = node.RequiredString();
        if (!node.IsString()) return -1;
        int s = _c.FindState(name);
        if (s < 0) node.Error("no state named " + Quoted(name));
        return s;
    }

    bool Condition(const ContentNode& node, AnimatorCondition& cond) {
        if (!node.RequireObject()) return false;
        // Same order as ParameterType, because the position found is cast to that enum below.
        // Change both together.
        const char* kinds[] = {"bool", "trigger", "float", "int"};
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (!node.Has(kinds[i])) continue;
            // The kind is told by which key is present, so two such keys would leave it open which
            // parameter is meant.
            if (found >= 0) {
                node.Error("a condition tests one parameter (has both \"" + std::string(kinds[found]) +
                           "\" and \"" + kinds[i] + "\")");
                return false;
            }
            found = i;
        }
        if (found < 0) {
            node.Error("a condition needs \"bool\", \"trigger\", \"float\" or \"int\"");
            return false;
        }
        // For example "float" sits at position 2, which is ParameterType::Float.
        const ParameterType type = static_cast<ParameterType>(found);
        ContentNode nameNode = node[kinds[found]];
        const std::string name = nameNode.RequiredString();
        if (!nameNode.IsString()) return false;
        if (name.empty()) {
            nameNode.Error("must not be empty");
            return false;
        }
        cond.parameter = Parameter(nameNode, name, type);
        if (cond.parameter < 0) return false;

        switch (type) {
            case ParameterType::Bool:
                if (!OnlyKeys(node, {"bool", "equals"})) return false;
                cond.kind = ConditionKind::BoolEquals;
                // {"bool": "IsPressed"} alone therefore tests for true.
                cond.flag = node["equals"].Bool(true);
                return true;
            case ParameterType::Trigger:
                if (!OnlyKeys(node, {"trigger"})) return false;
                cond.kind = ConditionKind::Trigger;
                return true;
            case ParameterType::Float:
                if (!OnlyKeys(node, {"float", "greater", "less"})) return false;
                // Equal answers mean both keys or neither, so one comparison refuses both cases.
                if (node.Has("greater") == node.Has("less")) {
                    node.Error("a float condition needs one of \"greater\" or \"less\"");
                    return false;
                }
                cond.kind = node.Has("greater") ? ConditionKind::FloatGreater : ConditionKind::FloatLess;
                cond.number = node[node.Has("greater") ? "greater" : "less"].RequiredFloat();
                return true;
            case ParameterType::Int: {
                if (!OnlyKeys(node, {"int", "equals", "greater", "less"})) return false;
                // Counts the tests present: "greater" together with "less" gives 2 and is refused,
                // as is 0.
                const int tests = int(node.Has("equals")) + int(node.Has("greater")) + int(node.Has("less"));
                if (tests != 1) {
                    node.Error("an int condition needs one of \"equals\", \"greater\" or \"less\"");
                    return false;
                }
                // Exactly one key is present by now, so the order of these choices does not
                // matter.
                const char* key = node.Has("equals") ? "equals" : node.Has("greater") ? "greater" : "less";
                cond.kind = node.Has("equals")    ? ConditionKind::IntEquals
                            : node.Has("greater") ? ConditionKind::IntGreater
                                                  : ConditionKind::IntLess;
                cond.integer = node[key].RequiredInt();
                return true;
            }
        }
        return false;
    }

    // The first use of a name fixes its type. After {"bool": "Run"}, a {"float": "Run"} gets -1
    // and an error on the later use that names the earlier type.
    int Parameter(const ContentNode& at, const std::string& name, ParameterType type) {
        int p = _c.FindParameter(name);
        if (p < 0) {
            _c.parameters.push_back({name, type});
            return static_cast<int>(_c.parameters.size() - 1);
        }
        if (_c.parameters[static_cast<std::size_t>(p)].type != type) {
            at.Error("parameter " + Quoted(name) + " is used as a " +
                     ParameterTypeName(_c.parameters[static_cast<std::size_t>(p)].type) + " elsewhere");
            return -1;
        }
        return p;
    }

    AnimatorController& _c;
};

}  // namespace

bool ReadAnimatorControllers(const ContentFile& file,
                             std::vector<std::shared_ptr<const AnimatorController>>& out) {
    ContentNode root = file.Root();
    if (!root.RequireObject() || !OnlyKeys(root, {"controllers"})) return false;
    ContentNode controllers = root["controllers"];
    if (!controllers.RequireObject()) return false;

    // Collected apart from out, so a failure in the last controller leaves the caller's list as it
    // was.
    std::vector<std::shared_ptr<const AnimatorController>> read;
    for (const auto& [name, node] : controllers.Members()) {
        if (!name.empty() && name[0] == '_') continue;
        auto c = std::make_shared<AnimatorController>();
        c->name = name;
        // Controller may return true after reporting a bad value for which a fallback was used;
        // Ok() is asked afterwards to catch exactly that.
        if (!Reader(*c).Controller(node) || !file.Ok()) return false;
        read.push_back(std::move(c));
    }
    if (!file.Ok()) return false;
    // Appends, so controllers read earlier from other files stay in the list.
    out.insert(out.end(), read.begin(), read.end());
    return true;
}

}  // namespace platform
