// platform/audio/AudioListener.cpp
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Announces a listener component to the type registry and makes the enabled one the ears of its
// world's AudioSystem, giving the place up on disable.
void AudioListener::describe(TypeBuilder<AudioListener>& t) { t.name("AudioListener"); }
ZS_COMPONENT(AudioListener);

void AudioListener::onEnable() { world().system<AudioSystem>().setListener(*this); }

void AudioListener::onDisable() {
    if (auto* s = world().findSystem<AudioSystem>()) s->clearListener(*this);
}
