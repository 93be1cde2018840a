// platform/animation/Animator.h — plays an AnimatorController's state machine on one object.
//
// The AnimationSystem advances every live animator once per frame, in the animate phase, on scaled
// time (a time scale of 0 freezes it: no time, no transitions, no events). A frame first takes the
// first transition whose conditions hold (transitions from any state before those of the current
// state; while a crossfade runs, only those from any state), then advances the playing state (and,
// during a crossfade, the state fading in), then dispatches the events whose times the play time
// crossed this frame, in time order, by name to every component on the animator's object that
// registered a handler of that name (TypeBuilder::handler), disabled ones too, as messages are.
// A handler that throws is one error line; the other receivers still hear the event.
//
// play() and crossFade() act at once; a transition or crossfade begun before the animate phase gets
// that frame's time. During a crossfade currentStateName() is still the state fading out and
// nextStateName() the one fading in.
//
// Event times are crossed half-open: an event at t fires in the frame whose play time goes from
// before-or-at t to past t, so an event at 0 fires on the first frame of its state and one at the
// clip's end fires on the frame that passes it. Looping states raise their events on every pass;
// during a crossfade both the state fading out and the state fading in raise theirs.
//
// Disabling the animator (or its object) forgets its state: when enabled again it starts over in the
// default state with the parameters' default values, so a weapon drawn again keeps no pose or flag
// from before it was put away.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class AnimationSystem;

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;  ///< the state machine; none: the animator idles
    float speed = 1;  ///< multiplier of every state's play rate

    static void describe(TypeBuilder<Animator>& t);

    /// Enters a state at once, from its start (also when it is the state already playing); ends any
    /// crossfade. An unknown name is one warning line.
    void play(std::string_view stateName);
    /// Fades from what plays now into a state over `fixedDurationSeconds` of scaled time; the state
    /// starts from its beginning (so fading into the playing state restarts it). A fade of 0 or less
    /// is play().
    void crossFade(std::string_view stateName, float fixedDurationSeconds);

    /// Triggers stay set until a transition that tests them is taken, or until reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name);
    void setFloat(std::string_view name, float value);
    /// 0 for an unknown name (one warning line per name).
    float getFloat(std::string_view name);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name);
    bool hasParameter(std::string_view name) const;

    /// The state playing (during a crossfade: the one fading out); empty without a controller.
    const std::string& currentStateName();
    /// Play time of the current state over its length: its integer part counts completed passes.
    float normalizedTime();
    /// Seconds of clip time the current state has played since it was entered.
    float stateTime();
    bool isInTransition();
    /// The state fading in during a crossfade; empty otherwise.
    const std::string& nextStateName();
    /// For what draws the states (a model's poses), read as the last frame left them without
    /// binding a newly set controller (so drawing never moves the state machine): the index into
    /// boundController()'s states of the state playing (during a crossfade, the one fading out) and
    /// of the one fading in, -1 when there is none; their seconds of clip time; and how far the
    /// crossfade has come, 0 (all the current state) to 1 (all the next), 0 outside one.
    int currentStateIndex() const;
    int nextStateIndex() const;
    float currentStateTime() const;
    float nextStateTime() const;
    float transitionWeight() const;
    /// The controller the runtime state was built for; nullptr when none.
    const AnimatorController* boundController() const { return m_bound.get(); }
    bool hasState(std::string_view stateName) const;

    /// Warns once per world about each event of the controller that no component on this object
    /// handles (called by the system when a scene loads, and by start for later copies).
    void checkEventHandlers();

protected:
    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    friend class AnimationSystem;

    struct Playing {
        int state = -1;
        double time = 0;  ///< seconds of clip time since the state was entered
    };

    /// Makes the runtime state follow `controller`: default state, default parameter values.
    bool bound();
    void rebind();
    int parameterFor(std::string_view name, AnimatorParameterType type, const char* what);
    int stateFor(std::string_view name, const char* what);
    void warnOnce(const std::string& key, const std::string& line);
    void enter(int state);
    void startFade(int state, float duration);
    double rateOf(int state) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(const AnimatorTransition& t) const;
    void takeTransitions();
    void advanceState(Playing& p, double& previous, float dt);
    /// One frame of `dt` seconds of scaled time (the system's animate phase).
    void tick(float dt);
    void dispatchEvents();

    std::shared_ptr<AnimatorController> m_bound;  ///< what the runtime state was built for
    Playing m_current;
    Playing m_next;
    double m_currentPrevious = 0;  ///< the current state's time at the start of the last frame
    double m_nextPrevious = 0;
    bool m_inTransition = false;
    float m_fadeDuration = 0;
    float m_fadeElapsed = 0;
    std::vector<float> m_values;  ///< per parameter: float value, or 0/1 for bools and triggers
    struct Crossed {
        double offset;  ///< seconds of scaled time into the frame at which it was crossed
        const AnimatorEvent* event;
    };
    std::vector<Crossed> m_events;  ///< crossed this frame
    std::vector<std::string> m_warned;
    bool m_eventsChecked = false;
    std::size_t m_systemSlot = static_cast<std::size_t>(-1);
};
