// game/weapons/Glock.h — the pistol's mechanical sounds, played on its clips' magazine and slide events.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class SoundManager;

class Glock : public Component {
public:
    Ref<SoundManager> soundManager;  ///< plays the clips once each
    std::shared_ptr<AudioClip> magOutSound;
    std::shared_ptr<AudioClip> magInSound;
    std::shared_ptr<AudioClip> slideReleasedSound;
    std::shared_ptr<AudioClip> slideDrawSound;

    static void describe(TypeBuilder<Glock>& t);

    void OnDraw();  ///< plays slideDrawSound
    void OnMagOut();  ///< plays magOutSound
    void OnMagIn();  ///< plays magInSound
    void OnBoltPulled();  ///< plays slideReleasedSound

private:
    void play(const std::shared_ptr<AudioClip>& clip);
};
