// platform/animation/AnimationPlayer.h — the simple per-clip player: clips by name, each with its own
// time, speed and weight, played one at a time or crossfaded. No state machine and no events.
//
// A clip that does not loop stops and rewinds when its time reaches its length. Playing a clip
// stops every other one at once; a crossfade raises the clip's weight to 1 over the fade while the
// others fall to 0, and stops them when they get there. Times advance in the animate phase on scaled
// time (the AnimationSystem), so a time scale of 0 holds every clip where it is.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClipInfo.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class AnimationSystem;

class AnimationPlayer : public Component {
public:
    std::vector<AnimationClipInfo> clips;  ///< the clips it can play, by name
    std::string clip;                      ///< played when the player is enabled; empty: none
    bool playAutomatically = true;         ///< whether `clip` plays on enable

    static void describe(TypeBuilder<AnimationPlayer>& t);

    /// Plays a clip from where its time stands (0 unless it was playing or its time was set), and
    /// stops every other clip at once. False (and one warning line) for an unknown name.
    bool play(std::string_view name);
    /// Fades a clip in over `fadeLength` seconds and the others out; the others stop once faded.
    bool crossFade(std::string_view name, float fadeLength = 0.3f);
    /// Puts a clip's time back to 0 (it keeps playing if it played).
    void rewind(std::string_view name);
    void rewind();
    /// Stops every clip and rewinds it.
    void stop();
    void stop(std::string_view name);

    /// Whether any clip plays.
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    bool hasClip(std::string_view name) const;
    /// Seconds of one pass; 0 for an unknown name.
    float clipLength(std::string_view name) const;
    /// Seconds of clip time into the clip.
    float time(std::string_view name) const;
    void setTime(std::string_view name, float seconds);
    /// Multiplier of the clip's play rate (1 by default).
    float speed(std::string_view name) const;
    void setSpeed(std::string_view name, float speed);
    /// The clip's blend weight, 0..1 (1 for a clip that plays on its own).
    float weight(std::string_view name) const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AnimationSystem;

    struct ClipState {
        float time = 0;
        float speed = 1;
        float weight = 0;
        float fadeRate = 0;  ///< weight per second while fading (signed); 0: not fading
        bool playing = false;
    };

    void sync() const;
    int indexOf(std::string_view name) const;
    int clipFor(std::string_view name, const char* what) const;
    void stopAt(ClipState& s);
    /// One frame of `dt` seconds of scaled time (the system's animate phase).
    void tick(float dt);

    mutable std::vector<ClipState> m_states;  ///< parallel to `clips`
    mutable std::vector<std::string> m_warned;
    std::size_t m_systemSlot = static_cast<std::size_t>(-1);
};
