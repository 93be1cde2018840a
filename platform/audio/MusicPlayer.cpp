// platform/audio/MusicPlayer.cpp
#include "platform/audio/MusicPlayer.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Asks the world's mixer for the clip when enabled and lets it go when disabled; the disabling
// side looks the mixer up and does nothing if there is none.
void MusicPlayer::describe(TypeBuilder<MusicPlayer>& t) {
    t.name("MusicPlayer").field("clip", &MusicPlayer::clip).field("volume", &MusicPlayer::volume);
}
ZS_COMPONENT(MusicPlayer);

void MusicPlayer::onEnable() {
    if (clip) world().system<AudioSystem>().requestMusic(*this);
}

void MusicPlayer::onDisable() {
    if (auto* a = world().findSystem<AudioSystem>()) a->releaseMusic(*this);
}
