// game/services/SoundManager.h — plays a clip once on its own object: each call adds an audio
// source of its own and removes it after the clip's length, so sounds overlap freely.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

/// The shared "play once and clean up" behaviour of SoundManager and GlobalSoundManager.
class OneShotPlayer : public Component {
public:
    void Play(const std::shared_ptr<AudioClip>& clip);
    /// Waits the clip's length (scaled time), then destroys the source.
    Routine RemoveSoundComponent(Ref<AudioSource> source);
};

class SoundManager : public OneShotPlayer {
public:
    static void describe(TypeBuilder<SoundManager>& t);
};

class GlobalSoundManager : public OneShotPlayer {
public:
    static void describe(TypeBuilder<GlobalSoundManager>& t);
    /// The GlobalSoundManager on the scene object named "GlobalSoundManager"; searched on every call.
    static GlobalSoundManager* Get(World& world);
};
