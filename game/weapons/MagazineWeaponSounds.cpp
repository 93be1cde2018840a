// game/weapons/MagazineWeaponSounds.cpp
#include "game/weapons/MagazineWeaponSounds.h"

#include "game/services/SoundManager.h"
#include "platform/core/TypeRegistry.h"

// Turns the draw, magazine and bolt events of its derived weapon components into one-shot sounds.
// Each handler chooses a clip and hands it to one helper, which passes it to the SoundManager.
void MagazineWeaponSounds::describe(TypeBuilder<MagazineWeaponSounds>& t) {
    t.name("MagazineWeaponSounds")
        .field("soundManager", &MagazineWeaponSounds::soundManager)
        .field("magOutSound", &MagazineWeaponSounds::magOutSound)
        .field("magInSound", &MagazineWeaponSounds::magInSound)
        .field("boltSound", &MagazineWeaponSounds::boltSound)
        .handler("OnDraw", &MagazineWeaponSounds::OnDraw)
        .handler("OnMagOut", &MagazineWeaponSounds::OnMagOut)
        .handler("OnMagIn", &MagazineWeaponSounds::OnMagIn)
        .handler("OnBoltPulled", &MagazineWeaponSounds::OnBoltPulled);
}

// Drawing shares the bolt clip with OnBoltPulled, so replacing boltSound changes both events.
void MagazineWeaponSounds::OnDraw() { play(boltSound); }
void MagazineWeaponSounds::OnMagOut() { play(magOutSound); }
void MagazineWeaponSounds::OnMagIn() { play(magInSound); }
void MagazineWeaponSounds::OnBoltPulled() { play(boltSound); }

// With no manager set the event passes silently; Play drops a null clip.
void MagazineWeaponSounds::play(const std::shared_ptr<AudioClip>& clip) {
    if (SoundManager* s = soundManager.get()) s->Play(clip);
}
