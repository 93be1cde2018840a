// platform/audio/AudioTypes.cpp
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioReverb.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/TypeRegistry.h"

// Enters the audio components in the type registry through one chain of calls, each add returning
// something the next can be called on.
void registerAudioTypes(TypeRegistry& registry) {
    registry.add<AudioSource>()
        .add<AudioListener>()
        .add<AudioReverb>()
        .add<MusicPlayer>()
        .add<SoundEmitter>();
}
