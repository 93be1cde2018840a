// game/weapons/AKM.cpp
#include "game/weapons/AKM.h"

#include "game/bootstrap/SoundManager.h"

void AKM::describe(TypeBuilder<AKM>& t) {
    t.name("AKM")
        .field("soundManager", &AKM::soundManager)
        .field("magOutSound", &AKM::magOutSound)
        .field("magInSound", &AKM::magInSound)
        .field("boltSound", &AKM::boltSound)
        .handler("OnDraw", &AKM::OnDraw)
        .handler("OnMagOut", &AKM::OnMagOut)
        .handler("OnMagIn", &AKM::OnMagIn)
        .handler("OnBoltPulled", &AKM::OnBoltPulled);
}
ZS_COMPONENT(AKM);

void AKM::OnDraw() { play(boltSound); }
void AKM::OnMagOut() { play(magOutSound); }
void AKM::OnMagIn() { play(magInSound); }
void AKM::OnBoltPulled() { play(boltSound); }

void AKM::play(const std::shared_ptr<AudioClip>& clip) {
    if (SoundManager* s = soundManager.get()) s->Play(clip);
}
