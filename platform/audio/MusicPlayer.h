// platform/audio/MusicPlayer.h — a scene's music: one looping track, heard the same everywhere,
// at its own volume times the player's music volume (AudioSystem::musicVolume).
//
// The track belongs to the mixer, not to the object: when a scene that plays a track loads
// another scene whose player asks for the same track, the music goes on from where it was
// (the intro runs into the home menu without a break); another track fades the old one out
// while the new one fades in.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class MusicPlayer : public Component {
public:
    std::shared_ptr<AudioClip> clip;  ///< the track, looped; none: this player plays nothing
    float volume = 1;                 ///< linear gain 0..1, under the player's music volume

    static void describe(TypeBuilder<MusicPlayer>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};
