// platform/audio/SoundEmitter.h — the sounds a creature makes on its own: calls (groans) at random
// intervals and footsteps paced by the distance it walks, heard from where it is.
//
// An emitter never plays through an AudioSource and never gets a sound-device voice of its own:
// it tells the mixer what it would be sounding, and the mixer gives a voice each frame only to the
// nearest sounding emitters, up to AudioSystem::emitterVoiceLimit, so a horde of thousands costs a
// fixed number of device voices. What an emitter sounds is a choice of the sound alone: its
// generator is seeded from its object's handle, never the world's Random, and it writes no log
// line, so a run plays the same game with or without it. The seed is the emitter's id in its
// world's mixer (the order in which emitters first sounded) mixed with its object's name, so a
// world that is made the same way sounds the same, whatever else the process did before.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"

class AudioSource;

class SoundEmitter : public Component {
public:
    std::vector<std::shared_ptr<AudioClip>> calls;  ///< one is picked at random for each call
    float callVolume = 1;                           ///< linear gain of a call
    float callInterval = 6;                         ///< mean seconds of scaled time between calls (0.6..1.4 of it)
    std::vector<std::shared_ptr<AudioClip>> steps;  ///< one is picked at random for each footstep
    float stepVolume = 0.5f;                        ///< linear gain of a footstep
    float stride = 0.8f;                            ///< metres walked (across the ground) per footstep
    float pitchJitter = 0.08f;                      ///< each sound plays at a pitch of 1 ± up to this
    float minDistance = 2;                          ///< metres within which it is heard at full volume
    float maxDistance = 35;                         ///< metres beyond which it is not heard at all
    /// A component type name ("NavAgent"); once the object carries no such component the emitter
    /// makes no new sound (a body whose pursuer has taken its agent away). Empty: never.
    std::string silentWithout;

    static void describe(TypeBuilder<SoundEmitter>& t);

    /// What one of the emitter's two channels (0 its call, 1 its step) sounds now.
    struct Sounding {
        std::shared_ptr<AudioClip> clip;  ///< none: the channel is quiet
        double time = 0;                  ///< seconds into the clip
        float pitch = 1;
        float gain = 1;
        bool fresh = true;  ///< started this frame: no time yet
    };
    static constexpr std::size_t kChannels = 2;
    const std::array<Sounding, kChannels>& sounding() const { return m_sounding; }

    /// Advances the channels by `realSeconds`, then starts a call when one is due (after
    /// `gameSeconds` of scaled time) and a footstep when the object has walked a stride. Run by
    /// the mixer at the end of each frame; `serial` is the emitter's id in the mixer, the seed
    /// of its generator the first time it runs.
    void advance(double realSeconds, double gameSeconds, std::uint64_t serial);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::uint32_t nextRandom();
    float unit();  ///< [0, 1)
    void begin(std::size_t channel, const std::vector<std::shared_ptr<AudioClip>>& clips, float volume);
    bool mayMakeSound();

    std::array<Sounding, kChannels> m_sounding;
    std::uint64_t m_random = 0;  ///< the emitter's own generator state (seeded at first enable)
    bool m_seeded = false;  ///< seeded on the first advance, when the fields are final
    double m_untilCall = 0;
    Vec3 m_lastPosition{};
    bool m_placed = false;  ///< m_lastPosition holds a position
    float m_walked = 0;     ///< metres since the last footstep
    bool m_silenced = false;
};
