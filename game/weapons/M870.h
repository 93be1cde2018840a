// game/weapons/M870.h — the pump shotgun's mechanical sounds, played on its clips' shell and pump events.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class SoundManager;

class M870 : public Component {
public:
    Ref<SoundManager> soundManager;  ///< plays the clips once each
    std::shared_ptr<AudioClip> insertSound;
    std::shared_ptr<AudioClip> pumpSound;

    static void describe(TypeBuilder<M870>& t);

    void OnAmmoInsertion();  ///< plays insertSound
    void OnPump();  ///< plays pumpSound

private:
    void play(const std::shared_ptr<AudioClip>& clip);
};
