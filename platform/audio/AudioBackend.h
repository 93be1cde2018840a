// platform/audio/AudioBackend.h — where the mixer's voices go: nowhere (the silent backend of tests
// and headless runs) or a sound device. The mixer (AudioSystem) keeps every voice's time itself, so
// what the game sees (isPlaying, time) is the same whichever backend listens.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/math/Vec.h"

class AudioClip;
class SceneObject;

/// What a voice sounds like this frame.
struct AudioVoiceParams {
    float volume = 1;        ///< linear gain, source volume × one-shot scale × master volume
    float pitch = 1;         ///< play-rate multiplier
    bool loop = false;
    float spatialBlend = 0;  ///< 0: plain stereo; 1: positioned at `position`
    Vec3 position{};         ///< world space, engine axes (left-handed, z forward)
    float minDistance = 1;   ///< metres within which the voice is heard at full volume
    float maxDistance = 500; ///< metres beyond which it gets no quieter
};

/// A voice as it starts.
struct AudioVoiceStart {
    std::uint64_t id = 0;  ///< unique within one mixer
    std::shared_ptr<const AudioClip> clip;
    AudioVoiceParams params;
    float offset = 0;       ///< seconds into the clip to start from
    bool oneShot = false;
    /// The source's object, for journals and log lines; valid only during the start call (a
    /// backend that keeps its path writes it out then, so a start costs no string when none does).
    const SceneObject* object = nullptr;
    float worldTime = 0;    ///< the world's scaled time when it started
};

/// The space the positioned voices ring in: a reverb, or none.
struct AudioReverbParams {
    bool on = false;
    float decayTime = 1;          ///< seconds the tail takes to fall by 60 dB
    float wet = 0.3f;             ///< level of the reverb against the dry sound, 0..1
    float highDecayRatio = 0.5f;  ///< the highs' decay time against the lows' (walls swallow highs), 0.1..2
    friend bool operator==(const AudioReverbParams&, const AudioReverbParams&) = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// "silent", "OpenAL (device name)".
    virtual std::string name() const = 0;
    virtual void start(const AudioVoiceStart& voice) = 0;
    virtual void update(std::uint64_t id, const AudioVoiceParams& params) = 0;
    virtual void stop(std::uint64_t id) = 0;
    /// The listener's pose (engine axes) once per frame, before the voices' updates.
    virtual void setListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    /// The reverb of the positioned voices (music and interface sounds stay dry). A backend that
    /// cannot make one ignores it.
    virtual void setReverb(const AudioReverbParams& /*reverb*/) {}
};
