// game/weapons/MagazineWeaponSounds.h — what the two magazine-fed automatics (AKM, MP5K) share: the
// mechanical sounds played on their clips' draw, magazine and bolt events.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class SoundManager;

class MagazineWeaponSounds : public Component {
public:
    Ref<SoundManager> soundManager;  ///< plays the clips once each
    std::shared_ptr<AudioClip> magOutSound;
    std::shared_ptr<AudioClip> magInSound;
    std::shared_ptr<AudioClip> boltSound;

    static void describe(TypeBuilder<MagazineWeaponSounds>& t);

    void OnDraw();        ///< plays boltSound
    void OnMagOut();      ///< plays magOutSound
    void OnMagIn();       ///< plays magInSound
    void OnBoltPulled();  ///< plays boltSound

private:
    void play(const std::shared_ptr<AudioClip>& clip);
};
