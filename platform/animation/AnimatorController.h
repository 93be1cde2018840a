// platform/animation/AnimatorController.h — an animator's state machine, read from a data file
// (data/animators/*.json) and shared by every Animator that names it.
//
// The file:
//
//   {
//     "parameters": [
//       {"name": "ReloadSpeed", "type": "float", "default": 1},
//       {"name": "IsEmpty",     "type": "bool",  "default": false},
//       {"name": "Attack",      "type": "trigger"}
//     ],
//     "defaultState": "FPSHand|Stand",
//     "states": [
//       {"name": "FPSHand|Stand", "length": 2.0, "loop": true},
//       {"name": "FPSHand|Reload", "length": 2.2, "speed": 1, "speedParameter": "ReloadSpeed",
//        "events": [{"name": "OnMagIn", "time": 1.3}, {"name": "OnReloadEnd", "time": 2.1}]}
//     ],
//     "transitions": [
//       {"from": "FPSHand|Reload", "to": "FPSHand|Stand", "exitTime": 1.0, "duration": 0.1},
//       {"from": "*", "to": "Dead", "conditions": [{"parameter": "Dead"}]},
//       {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "SpeedMultiplier", "greater": 0.1}]},
//       {"from": "Stand", "to": "StandEmpty", "conditions": [{"parameter": "IsEmpty", "equals": true}]}
//     ]
//   }
//
// parameters   name (unique), type "float" | "bool" | "trigger", optional "default" (a number for
//              float, true/false for bool; 0 / false when left out; a trigger has none).
// states       name (unique), "length" of the clip in seconds (> 0), "loop" (false), "speed" (1, a
//              multiplier of the play rate), "speedParameter" (optional: a float parameter that also
//              multiplies the rate), "events": [{name, time}] with 0 <= time <= length, seconds of
//              clip time; "clip" (optional: the name of the model's clip that poses the state,
//              when it is not the state's own name; the pose only, never the events or the length).
// defaultState the state an animator starts in; the first state when left out.
// transitions  "from" a state name or "*" (any state), "to" a state name, "conditions" (all must
//              hold; see below), "exitTime" (optional: normalised time of the source state from which
//              the transition may be taken; with no conditions it is taken there), "duration" (a
//              crossfade in seconds, 0 by default), "toSelf" (any-state transitions only: whether it
//              may re-enter the state already playing; false by default).
// conditions   {"parameter": trigger}                      the trigger is set (consumed when taken)
//              {"parameter": bool, "equals": true|false}
//              {"parameter": float, "greater": x} or {"parameter": float, "less": x}
// A transition must have a condition or an exit time. Unknown keys, wrong kinds of value, names that
// name nothing and duplicate names refuse the file with "file: json-path: what is wrong".
#pragma once
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  ///< the float's value; 0 or 1 for a bool
};

struct AnimatorEvent {
    std::string name;  ///< the handler name dispatched to the animator's object
    float time = 0;    ///< seconds of clip time
    std::string label; ///< "animation event <name>", named in the error line of a handler that throws
};

struct AnimatorState {
    std::string name;
    std::string clip;              ///< the model clip that poses it; empty: the one named like the state
    float length = 1;              ///< seconds of clip time in one pass of the clip
    bool loop = false;
    float speed = 1;               ///< multiplier of the play rate
    int speedParameter = -1;       ///< index of a float parameter multiplying the rate, or -1
    std::vector<AnimatorEvent> events;  ///< sorted by time (file order among equal times)
    std::vector<int> transitions;  ///< indices into AnimatorController::transitions, in file order
};

struct AnimatorCondition {
    enum class Mode { Trigger, IfTrue, IfFalse, Greater, Less };
    int parameter = -1;
    Mode mode = Mode::Trigger;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  ///< a state index, or -1 for any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;   ///< normalised time of the source state
    float duration = 0;   ///< crossfade, seconds
    bool toSelf = false;  ///< any-state transitions: may re-enter the playing state
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  ///< indices into transitions, in file order
    int defaultState = 0;

    /// Index of a state or parameter by name, or -1.
    int stateIndex(std::string_view name) const;
    int parameterIndex(std::string_view name) const;
    /// Every event name the states raise, each once, in order of first appearance.
    std::vector<std::string> eventNames() const;

    /// Reads a controller file; nullptr with `error` = "file: json-path: what is wrong" when refused.
    static std::shared_ptr<AnimatorController> loadAsset(Assets& assets, const std::string& path,
                                                         const std::filesystem::path& file, std::string& error);
    /// Builds a controller from JSON already read (tests, generated content); `name` is used in errors.
    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& json, const std::string& name,
                                                        std::string& error);
};
