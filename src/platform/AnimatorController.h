#pragma once
// A state machine over procedural clips, read from content/animations.json:
//
//   {"controllers": {"cannon": {
//       "defaultState": "Idle",                       // optional; the first state otherwise
//       "updateMode": "unscaled",                     // optional; "scaled" (game time) by default
//       "states": [{"name": "Idle", "speed": 1, "clip": {
//           "length": 1.2, "loop": true,
//           "tracks": [{"type": "squash", "amount": [0.03, -0.03], "frequency": 0.8333}],
//           "events": [{"time": 0.1, "function": "ThrowCharacter"}]}}],
//       "transitions": [{"from": "Idle", "to": "Throw",
//                        "conditions": [{"bool": "IsPressed", "equals": true}]},
//                       {"from": "Hit", "to": "Idle", "exitTime": 1}]}}}
//
// Tracks: every track has "type", optional "target" (child path, "" = the animated object), "ease"
// (linear, inQuad, outQuad, inOutQuad, outBack, sine), "start" and "end" (seconds, default the whole clip).
//   bob     amplitude, frequency (default 1)
//   squash  amount [x, y] (scale grows by amount at the peak); with "frequency" it oscillates, else one pulse
//   recoil  offset [x, y], attack (fraction of the track spent kicking out, default 0.2)
//   rotate  from, to (degrees) - or amplitude and frequency to oscillate
//   scale   from, to (number or [x, y]; from defaults to 1)
//   move    from, to ([x, y]; from defaults to [0, 0])
//   tint    from, to (colours; from defaults to white)
//   fade    from, to (alpha 0..1; from defaults to 1)
// from/to tracks take "pingPong": true to go there and back within start..end.
// Events: "time" (0..length), "function", optional "receiver" (child path whose components hear it).
// Transitions: "from" is a state, a list of states or "any"; all conditions must hold; "exitTime" is
// normalised time (1 = the end of the first pass). Conditions: {"bool": n, "equals": true/false},
// {"trigger": n}, {"float": n, "greater"/"less": x}, {"int": n, "equals"/"greater"/"less": k}.
// Keys starting with "_" are comments.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnimationClip.h"

namespace platform {

class ContentFile;

enum class ParameterType { Bool, Trigger, Float, Int };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
};

enum class ConditionKind { BoolEquals, Trigger, FloatGreater, FloatLess, IntEquals, IntGreater, IntLess };

struct AnimatorCondition {
    ConditionKind kind = ConditionKind::Trigger;
    int parameter = 0;  // index into the controller's parameters
    bool flag = true;
    float number = 0;
    int integer = 0;
};

struct AnimatorTransition {
    bool fromAny = false;
    std::vector<int> from;  // state indices, when not fromAny
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1;  // negative: none
    bool usesTrigger = false;
};

struct AnimatorState {
    std::string name;
    float speed = 1;
    AnimationClip clip;
    std::vector<int> transitions;  // those that can leave this state, in file order
};

// A transform (and its tintable) the clips of a controller reach, found once per animator.
struct AnimatorTarget {
    std::string path;       // "" is the animated object
    unsigned channels = 0;  // TrackChannel bits some track writes
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorParameter> parameters;  // every name a condition uses
    std::vector<AnimatorTarget> targets;        // [0] is always the animated object
    int defaultState = 0;
    bool unscaledTime = false;

    int FindState(std::string_view stateName) const;  // -1 when absent
    int FindParameter(std::string_view parameterName) const;
};

// Reads every controller of `file`. All or nothing: a problem is logged once (file, JSON path and
// what is wrong) and false returned with `out` untouched.
bool ReadAnimatorControllers(const ContentFile& file,
                             std::vector<std::shared_ptr<const AnimatorController>>& out);

}  // namespace platform
