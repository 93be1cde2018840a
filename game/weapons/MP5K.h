// game/weapons/MP5K.h — the compact submachine gun's mechanical sounds, played on its clips' magazine and bolt events.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

class SoundManager;

class MP5K : public Component {
public:
    Ref<SoundManager> soundManager;  ///< plays the clips once each
    std::shared_ptr<AudioClip> magOutSound;
    std::shared_ptr<AudioClip> magInSound;
    std::shared_ptr<AudioClip> boltSound;

    static void describe(TypeBuilder<MP5K>& t);

    void OnDraw();  ///< plays boltSound
    void OnMagOut();  ///< plays magOutSound
    void OnMagIn();  ///< plays magInSound
    void OnBoltPulled();  ///< plays boltSound

private:
    void play(const std::shared_ptr<AudioClip>& clip);
};
