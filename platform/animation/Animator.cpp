// platform/animation/Animator.cpp
#include "platform/animation/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace {
// Runs one object's animation state machine on state that rebind() builds for the controller it
// was last bound to. Calls by name go through parameterFor() or stateFor(), which first bind a
// newly set controller and then turn the name into an index, or into -1 after a warning. Each
// tick() takes at most one transition, moves the playing state and any state fading in, collects
// the events their clip times crossed, and dispatches them last, because handlers may change the
// state they came from. Parameter values of every type share m_values, indexed like the
// controller's parameters.
const std::string kNoName;
// A frame longer than this many passes of a looping clip raises the events of the last passes only;
// a tiny clip played at a huge rate would otherwise flood the frame.
constexpr double kMaxPassesPerFrame = 64;
}  // namespace

void Animator::describe(TypeBuilder<Animator>& t) {
    t.name("Animator").field("controller", &Animator::controller).field("speed", &Animator::speed);
}
ZS_COMPONENT(Animator);

// ---- lifecycle ----

void Animator::onEnable() {
    // The state is rebuilt before the animator joins the system, so its first tick finds the
    // default state and default parameter values.
    rebind();
    world().system<AnimationSystem>().add(*this);
}

void Animator::onDisable() {
    if (auto* s = world().findSystem<AnimationSystem>()) s->remove(*this);
    // Dropping the binding makes the const readers report no state (index -1, time 0, weight 0)
    // while the animator is off.
    m_bound.reset();
}

void Animator::start() { checkEventHandlers(); }

// Compares pointers, not contents: assigning another controller rebinds at the next call that
// needs one, while editing the bound controller in place does not restart anything. Call it before
// using m_current, m_next or m_values, which belong to m_bound alone.
bool Animator::bound() {
    if (m_bound != controller) rebind();
    return m_bound != nullptr;
}

// Resets all per-controller state together, since state and parameter indices from one controller
// mean nothing in another. Without a controller, m_current goes back to state -1 and m_values
// stays empty.
void Animator::rebind() {
    m_bound = controller;
    m_inTransition = false;
    m_fadeElapsed = m_fadeDuration = 0;
    m_next = {};
    m_events.clear();
    m_values.clear();
    if (!m_bound) {
        m_current = {};
        return;
    }
    // One value per parameter, in the controller's order, so a parameter index also addresses
    // m_values. Triggers start unset.
    for (auto& p : m_bound->parameters)
        m_values.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue);
    m_current = {m_bound->defaultState, 0};
    m_currentPrevious = m_nextPrevious = 0;
}

// Logs a line the first time its key is seen on this animator. The keys outlive a rebind, and
// their prefixes (p:, t:, s:) let an unknown parameter, a wrong type and an unknown state of the
// same name each have their own warning.
void Animator::warnOnce(const std::string& key, const std::string& line) {
    if (std::find(m_warned.begin(), m_warned.end(), key) != m_warned.end()) return;
    m_warned.push_back(key);
    Log::warning(line);
}

// Gives the index into m_values, or -1 when there is no controller, no such parameter or a
// different type. Callers must test for -1 before indexing; setters then do nothing and getters
// give 0 or false.
int Animator::parameterFor(std::string_view name, AnimatorParameterType type, const char* what) {
    if (!bound()) {
        warnOnce("controller", fmt::format("animator: {}: {} '{}' without a controller", logName(), what, name));
        return -1;
    }
    const int i = m_bound->parameterIndex(name);
    if (i < 0) {
        warnOnce(fmt::format("p:{}", name),
                 fmt::format("animator: {}: {} has no parameter '{}'", logName(), m_bound->path, name));
        return -1;
    }
    const auto actual = m_bound->parameters[i].type;
    if (actual != type) {
        // Indexed by the enum's value, so the order must follow AnimatorParameterType.
        static const char* names[] = {"float", "bool", "trigger"};
        warnOnce(fmt::format("t:{}", name),
                 fmt::format("animator: {}: {}: parameter '{}' is a {}, not a {}", logName(), m_bound->path, name,
                             names[int(actual)], names[int(type)]));
        return -1;
    }
    return i;
}

int Animator::stateFor(std::string_view name, const char* what) {
    if (!bound()) {
        warnOnce("controller", fmt::format("animator: {}: {} '{}' without a controller", logName(), what, name));
        return -1;
    }
    const int i = m_bound->stateIndex(name);
    if (i < 0)
        warnOnce(fmt::format("s:{}", name),
                 fmt::format("animator: {}: {}: {} has no state '{}'", logName(), what, m_bound->path, name));
    return i;
}

// ---- API ----

void Animator::play(std::string_view stateName) {
    const int s = stateFor(stateName, "play");
    if (s >= 0) enter(s);
}

void Animator::crossFade(std::string_view stateName, float fixedDurationSeconds) {
    const int s = stateFor(stateName, "crossFade");
    if (s >= 0) startFade(s, fixedDurationSeconds);
}

void Animator::setTrigger(std::string_view name) {
    const int i = parameterFor(name, AnimatorParameterType::Trigger, "setTrigger");
    if (i >= 0) m_values[i] = 1;
}

void Animator::resetTrigger(std::string_view name) {
    const int i = parameterFor(name, AnimatorParameterType::Trigger, "resetTrigger");
    if (i >= 0) m_values[i] = 0;
}

bool Animator::isTriggerSet(std::string_view name) {
    const int i = parameterFor(name, AnimatorParameterType::Trigger, "isTriggerSet");
    return i >= 0 && m_values[i] != 0;
}

void Animator::setFloat(std::string_view name, float value) {
    const int i = parameterFor(name, AnimatorParameterType::Float, "setFloat");
    if (i >= 0) m_values[i] = value;
}

float Animator::getFloat(std::string_view name) {
    const int i = parameterFor(name, AnimatorParameterType::Float, "getFloat");
    return i >= 0 ? m_values[i] : 0.0f;
}

void Animator::setBool(std::string_view name, bool value) {
    const int i = parameterFor(name, AnimatorParameterType::Bool, "setBool");
    if (i >= 0) m_values[i] = value ? 1.0f : 0.0f;
}

bool Animator::getBool(std::string_view name) {
    const int i = parameterFor(name, AnimatorParameterType::Bool, "getBool");
    return i >= 0 && m_values[i] != 0;
}

// Looks in `controller` itself, so it stays const, binds nothing and logs nothing when the name is
// unknown.
bool Animator::hasParameter(std::string_view name) const { return controller && controller->parameterIndex(name) >= 0; }

bool Animator::hasState(std::string_view stateName) const {
    return controller && controller->stateIndex(stateName) >= 0;
}

// The reference points into the bound controller, or to kNoName, which lives for the whole
// program; copy the string if it must outlast the controller.
const std::string& Animator::currentStateName() {
    if (!bound() || m_current.state < 0) return kNoName;
    return m_bound->states[m_current.state].name;
}

float Animator::normalizedTime() {
    if (!bound() || m_current.state < 0) return 0;
    return static_cast<float>(m_current.time / m_bound->states[m_current.state].length);
}

float Animator::stateTime() {
    if (!bound() || m_current.state < 0) return 0;
    return static_cast<float>(m_current.time);
}

// bound() has to come first: a rebind clears m_inTransition, so the flag is read for the
// controller now set.
bool Animator::isInTransition() { return bound() && m_inTransition; }

// These read the runtime state as the last frame left it and never bind a new controller, so
// drawing an animator cannot move its state machine.
int Animator::currentStateIndex() const { return m_bound ? m_current.state : -1; }

int Animator::nextStateIndex() const { return m_bound && m_inTransition ? m_next.state : -1; }

float Animator::currentStateTime() const { return m_bound ? static_cast<float>(m_current.time) : 0.0f; }

float Animator::nextStateTime() const { return m_bound && m_inTransition ? static_cast<float>(m_next.time) : 0.0f; }

// Linear in elapsed time: 0.1 s into a fade of 0.4 s gives 0.25. The duration test keeps the
// division away from zero.
float Animator::transitionWeight() const {
    if (!m_bound || !m_inTransition || !(m_fadeDuration > 0)) return 0;
    return std::min(1.0f, m_fadeElapsed / m_fadeDuration);
}

const std::string& Animator::nextStateName() {
    if (!bound() || !m_inTransition) return kNoName;
    return m_bound->states[m_next.state].name;
}

// ---- the state machine ----

void Animator::enter(int state) {
    m_inTransition = false;
    m_current = {state, 0};
    m_currentPrevious = 0;
}

// Leaves the current state running and starts the new one at time 0 beside it. The negated test
// also sends a NaN duration to enter().
void Animator::startFade(int state, float duration) {
    if (!(duration > 0)) {
        enter(state);
        return;
    }
    if (m_inTransition) {
        // A new fade cuts the running one short: the state that was fading in becomes the one that
        // fades out, so only two states are ever heard from.
        m_current = m_next;
        m_currentPrevious = m_nextPrevious;
    }
    // If A was fading to B and C is asked for, m_current is now B with its play time kept, m_next
    // is C, and the weight starts again from 0.
    m_inTransition = true;
    m_next = {state, 0};
    m_nextPrevious = 0;
    m_fadeDuration = duration;
    m_fadeElapsed = 0;
}

// Product of the state's speed, the animator's speed and, if the state names one, a float
// parameter: 1.5 * 2 * 0.5 plays at 1.5. Zero holds the state still and a negative rate plays it
// backwards.
double Animator::rateOf(int state) const {
    const AnimatorState& s = m_bound->states[state];
    double r = double(s.speed) * double(speed);
    if (s.speedParameter >= 0) r *= double(m_values[s.speedParameter]);
    return r;
}

// All conditions must hold, so an empty list is true; such a transition is governed by its exit
// time. Greater and Less are strict: a value equal to the threshold passes neither.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = m_values[c.parameter];
        switch (c.mode) {
            case AnimatorCondition::Mode::Trigger:
            case AnimatorCondition::Mode::IfTrue:
                if (v == 0) return false;
                break;
            case AnimatorCondition::Mode::IfFalse:
                if (v != 0) return false;
                break;
            case AnimatorCondition::Mode::Greater:
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    return true;
}

bool Animator::exitTimeReached(const AnimatorTransition& t) const {
    const AnimatorState& s = m_bound->states[m_current.state];
    const double n = m_current.time / s.length;
    // Here n counts whole passes, so an exit time of 2.5 on a looping state holds from the middle
    // of its third pass on. A state that does not loop also runs past its length, so n can go
    // beyond 1.
    if (!s.loop || t.exitTime >= 1) return n >= t.exitTime;
    // A looping state offers an exit time below 1 on every pass: from that point of the pass to its
    // end, or when the last frame jumped over it into the next pass.
    if (n - std::floor(n) >= t.exitTime) return true;
    // With an exit time of 0.9 and a frame that went from 0.8 to 1.1, the fraction 0.1 fails the
    // test above, but floor(0.2) = 0 exceeds floor(-0.1) = -1, so the jump is noticed.
    const double before = m_currentPrevious / s.length;
    return std::floor(n - t.exitTime) > std::floor(before - t.exitTime);
}

void Animator::takeTransitions() {
    const AnimatorController& c = *m_bound;
    // During a crossfade the state fading in counts as active. Otherwise a transition from any
    // state whose conditions keep holding would restart its own fade every frame.
    const int active = m_inTransition ? m_next.state : m_current.state;
    const AnimatorTransition* taken = nullptr;
    for (int i : c.anyStateTransitions) {
        const AnimatorTransition& t = c.transitions[i];
        if (t.to == active && !t.toSelf) continue;
        // Exit times are measured on m_current, which is the state fading out during a crossfade,
        // so these transitions wait until the fade is over.
        if (t.hasExitTime && (m_inTransition || !exitTimeReached(t))) continue;
        if (conditionsHold(t)) {
            taken = &t;
            break;
        }
    }
    // A crossfade under way runs to its end; only transitions from any state cut it short.
    if (!taken && !m_inTransition)
        for (int i : c.states[m_current.state].transitions) {
            const AnimatorTransition& t = c.transitions[i];
            if (t.hasExitTime && !exitTimeReached(t)) continue;
            if (conditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    if (!taken) return;
    // Only the triggers of the transition taken are used up; a trigger tested by a transition that
    // was passed over stays set for later frames.
    for (const AnimatorCondition& cond : taken->conditions)
        if (cond.mode == AnimatorCondition::Mode::Trigger) m_values[cond.parameter] = 0;
    startFade(taken->to, taken->duration);
}

// Moves one state by dt and records the events crossed in [from, to). Time never drops below 0,
// and a state that stands still or runs backwards raises no events.
void Animator::advanceState(Playing& p, double& previous, float dt) {
    const AnimatorState& s = m_bound->states[p.state];
    const double rate = rateOf(p.state);
    const double from = p.time;
    const double to = std::max(0.0, from + rate * double(dt));
    previous = from;
    p.time = to;
    if (!(rate > 0) || s.events.empty()) return;
    if (!s.loop) {
        // Dividing by the rate turns clip time into frame time, so events of two states playing at
        // different rates can be ordered together. At rate 2, going from 0.9 to 1.1 crosses an
        // event at 1.0 after 0.05 s.
        for (const AnimatorEvent& e : s.events)
            if (e.time >= from && e.time < to) m_events.push_back({(e.time - from) / rate, &e});
        return;
    }
    const double len = s.length;
    double first = std::floor(from / len);
    const double last = std::floor(to / len);
    // With a length of 0.5 and a frame from 0 to 100, last is 200 and first is raised from 0 to
    // 136.
    first = std::max(first, last - kMaxPassesPerFrame);
    for (double k = first; k <= last; k += 1)
        for (const AnimatorEvent& e : s.events) {
            // Places the event of pass k on the unwrapped time line. For a length of 2 and a frame
            // from 1.5 to 2.5 at rate 1, an event at 0 is crossed in pass 1, at 2.0, with offset
            // 0.5.
            const double at = k * len + e.time;
            if (at >= from && at < to) m_events.push_back({(at - from) / rate, &e});
        }
}

void Animator::tick(float dt) {
    if (!bound()) return;
    takeTransitions();
    m_events.clear();
    advanceState(m_current, m_currentPrevious, dt);
    if (m_inTransition) {
        advanceState(m_next, m_nextPrevious, dt);
        m_fadeElapsed += dt;
        // With a fade of 0.25 s and frames of 0.1 s, the third frame ends it. The new state keeps
        // the time it has already played, so its clip does not jump when it becomes current.
        if (m_fadeElapsed >= m_fadeDuration) {
            m_inTransition = false;
            m_current = m_next;
            m_currentPrevious = m_nextPrevious;
        }
    }
    if (!m_events.empty()) dispatchEvents();
}

void Animator::dispatchEvents() {
    // Handlers may change this animator (another crossfade, even another controller): keep the
    // controller that owns these events alive, and work on a list of our own.
    std::shared_ptr<AnimatorController> hold = m_bound;
    std::vector<Crossed> events;
    events.swap(m_events);
    // Stable, so events at the same offset keep the order in which they were collected: those of
    // the state fading out before those of the state fading in.
    std::stable_sort(events.begin(), events.end(),
                     [](const Crossed& a, const Crossed& b) { return a.offset < b.offset; });
    Ref<Animator> self(this);
    std::vector<Ref<Component>> receivers;
    for (const Crossed& crossed : events) {
        // A handler that switched the object off (a weapon put away) ends the frame's events for it.
        if (!self || !isActiveAndEnabled()) break;
        const std::string& name = crossed.event->name;
        // Collected afresh for each event, since a handler may add or remove components: walking
        // the object's own list would break, and a component added by one event can hear the next.
        receivers.clear();
        for (auto& c : object().components()) receivers.emplace_back(c.get());
        for (auto& r : receivers) {
            Component* c = r.get();  // empty: removed by an earlier handler of this event
            if (!c || c->destroyPending()) continue;
            const TypeInfo* type = TypeRegistry::instance().of(*c);
            if (!type || !type->fromComponent) continue;
            void* owner = type->fromComponent(c);
            const HandlerInfo* h = type->findHandler(name, owner);
            if (!h) continue;
            const char* what = crossed.event->label.empty() ? "animation event" : crossed.event->label.c_str();
            ComponentHooks::guarded(*c, what, [&] { h->call(owner, nullptr); });
        }
    }
    events.clear();
    if (m_events.empty()) m_events.swap(events);  // keep the capacity for the next frame
}

void Animator::checkEventHandlers() {
    // Without a controller the check is not marked as done, so a later call can still make it.
    if (m_eventsChecked || !controller) return;
    m_eventsChecked = true;
    for (const std::string& name : controller->eventNames()) {
        bool handled = false;
        for (auto& c : object().components()) {
            const TypeInfo* type = TypeRegistry::instance().of(*c);
            if (type && type->hasHandler(name)) {
                handled = true;
                break;
            }
        }
        if (handled) continue;
        world().system<AnimationSystem>().warnOnce(
            object().path() + "\n" + controller->path + "\n" + name,
            fmt::format("animator: {}: event '{}' of {} has no handler on the object", object().path(), name,
                        controller->path));
    }
}
