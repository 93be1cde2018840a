// platform/audio/AudioReverb.cpp
#include "platform/audio/AudioReverb.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

void AudioReverb::describe(TypeBuilder<AudioReverb>& t) {
    t.name("AudioReverb")
        .field("decayTime", &AudioReverb::decayTime)
        .field("wet", &AudioReverb::wet)
        .field("highDecayRatio", &AudioReverb::highDecayRatio);
}
ZS_COMPONENT(AudioReverb);

void AudioReverb::onEnable() { world().system<AudioSystem>().setReverb(*this); }

void AudioReverb::onDisable() {
    // The system is looked up and tested, so disabling without one does nothing. Passing itself
    // tells the system which reverb is leaving, the counterpart of the call in `onEnable`.
    if (auto* a = world().findSystem<AudioSystem>()) a->clearReverb(*this);
}
