// platform/animation/AnimationPlayer.cpp
#include "platform/animation/AnimationPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Plays named clips by keeping, for each entry of the clip list, a state with time, speed, weight
// and fade rate at the same index. Calls such as play, crossFade and stop only set these states;
// tick, run by the AnimationSystem while the player is enabled, moves weights and times on and
// stops clips that have faded out or ended. Names are resolved by indexOf, to which clipFor adds
// the sync of the states and a single warning per unknown name.
void AnimationPlayer::describe(TypeBuilder<AnimationPlayer>& t) {
    t.name("AnimationPlayer")
        .field("clips", &AnimationPlayer::clips)
        .field("clip", &AnimationPlayer::clip)
        .field("playAutomatically", &AnimationPlayer::playAutomatically);
}
ZS_COMPONENT(AnimationPlayer);

void AnimationPlayer::onEnable() {
    world().system<AnimationSystem>().add(*this);
    if (playAutomatically && !clip.empty()) play(clip);
}

void AnimationPlayer::onDisable() {
    // The lookup can give null, and then there is no list to leave.
    if (auto* s = world().findSystem<AnimationSystem>()) s->remove(*this);
}

void AnimationPlayer::sync() const {
    // The clip list is data and may be filled after the component was made; the states follow it.
    if (m_states.size() != clips.size()) m_states.resize(clips.size());
}

int AnimationPlayer::indexOf(std::string_view name) const {
    // With duplicate names the first clip wins, and the later ones cannot be reached by name.
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimationPlayer::clipFor(std::string_view name, const char* what) const {
    sync();
    const int i = indexOf(name);
    // The warned names are shared by all calls on this player, so a name that failed in play is
    // not reported again by setTime.
    if (i < 0 && std::find(m_warned.begin(), m_warned.end(), name) == m_warned.end()) {
        m_warned.emplace_back(name);
        Log::warning(fmt::format("animation player: {}: {}: no clip named '{}'", logName(), what, name));
    }
    return i;
}

void AnimationPlayer::stopAt(ClipState& s) {
    s.playing = false;
    s.time = 0;
    s.weight = 0;
    s.fadeRate = 0;
}

bool AnimationPlayer::play(std::string_view name) {
    const int i = clipFor(name, "play");
    if (i < 0) return false;
    for (std::size_t k = 0; k < m_states.size(); ++k)
        if (int(k) != i) stopAt(m_states[k]);
    ClipState& s = m_states[i];
    s.playing = true;
    s.weight = 1;
    // Ends a fade left by crossFade, which tick would otherwise go on applying to the full weight.
    s.fadeRate = 0;
    return true;
}

bool AnimationPlayer::crossFade(std::string_view name, float fadeLength) {
    // Written as a negation so that NaN also falls back to play, as do zero and negative lengths,
    // which must not reach the divisions below.
    if (!(fadeLength > 0)) return play(name);
    const int i = clipFor(name, "crossFade");
    if (i < 0) return false;
    for (std::size_t k = 0; k < m_states.size(); ++k) {
        ClipState& s = m_states[k];
        if (int(k) == i) {
            if (!s.playing) s.weight = 0;
            s.playing = true;
            // The rate covers the distance still to go, so the fade takes fadeLength from any
            // starting weight: from 0.4 over 0.3 seconds it is 0.6 / 0.3 = 2 per second.
            s.fadeRate = (1 - s.weight) / fadeLength;
            // To tick a rate of 0 means no fade, so a clip already at full weight, or whose rate
            // rounds to 0, gets its end weight here.
            if (s.fadeRate == 0) s.weight = 1;
        } else if (s.playing) {
            s.fadeRate = -s.weight / fadeLength;
            // A clip whose own fade-in has not ticked yet has weight 0 and so rate 0; tick would
            // never fade it out, so it is stopped now.
            if (s.fadeRate == 0) stopAt(s);
        }
    }
    return true;
}

void AnimationPlayer::rewind(std::string_view name) {
    const int i = clipFor(name, "rewind");
    if (i >= 0) m_states[i].time = 0;
}

void AnimationPlayer::rewind() {
    sync();
    for (auto& s : m_states) s.time = 0;
}

void AnimationPlayer::stop() {
    sync();
    for (auto& s : m_states) stopAt(s);
}

void AnimationPlayer::stop(std::string_view name) {
    const int i = clipFor(name, "stop");
    if (i >= 0) stopAt(m_states[i]);
}

bool AnimationPlayer::isPlaying() const {
    sync();
    return std::any_of(m_states.begin(), m_states.end(), [](const ClipState& s) { return s.playing; });
}

bool AnimationPlayer::isPlaying(std::string_view name) const {
    // Uses indexOf and not clipFor, so asking about an unknown clip gives false without a warning.
    sync();
    const int i = indexOf(name);
    return i >= 0 && m_states[i].playing;
}

bool AnimationPlayer::hasClip(std::string_view name) const { return indexOf(name) >= 0; }

float AnimationPlayer::clipLength(std::string_view name) const {
    const int i = indexOf(name);
    return i >= 0 ? clips[i].length : 0.0f;
}

float AnimationPlayer::time(std::string_view name) const {
    const int i = clipFor(name, "time");
    return i >= 0 ? m_states[i].time : 0.0f;
}

void AnimationPlayer::setTime(std::string_view name, float seconds) {
    const int i = clipFor(name, "setTime");
    if (i >= 0) m_states[i].time = seconds;
}

float AnimationPlayer::speed(std::string_view name) const {
    const int i = clipFor(name, "speed");
    return i >= 0 ? m_states[i].speed : 1.0f;
}

void AnimationPlayer::setSpeed(std::string_view name, float speed) {
    const int i = clipFor(name, "setSpeed");
    if (i >= 0) m_states[i].speed = speed;
}

float AnimationPlayer::weight(std::string_view name) const {
    const int i = clipFor(name, "weight");
    return i >= 0 ? m_states[i].weight : 0.0f;
}

void AnimationPlayer::tick(float dt) {
    sync();
    for (std::size_t k = 0; k < m_states.size(); ++k) {
        ClipState& s = m_states[k];
        if (!s.playing) continue;
        if (s.fadeRate != 0) {
            s.weight += s.fadeRate * dt;
            if (s.fadeRate > 0 && s.weight >= 1) {
                s.weight = 1;
                s.fadeRate = 0;
            } else if (s.fadeRate < 0 && s.weight <= 0) {
                // A clip that has faded out is also rewound, and its time does not advance in this
                // frame.
                stopAt(s);
                continue;
            }
        }
        const AnimationClipInfo& c = clips[k];
        s.time += s.speed * dt;
        if (c.loop) {
            // A length of 0 is left out because fmod by zero gives NaN, which would stay in the
            // time.
            if (c.length > 0 && (s.time >= c.length || s.time < 0)) {
                s.time = std::fmod(s.time, c.length);
                // fmod keeps the sign of the time, so in a clip of 2 seconds a time of -0.5 stays
                // -0.5 and becomes 1.5 here, while 5 has already become 1.
                if (s.time < 0) s.time += c.length;
            }
        } else if ((s.speed > 0 && s.time >= c.length) || (s.speed < 0 && s.time <= 0)) {
            // Played backwards, a clip ends at 0, so one started at time 0 with a negative speed
            // stops on its first tick. At speed 0 neither end applies and it keeps playing in
            // place.
            stopAt(s);
        }
    }
}
