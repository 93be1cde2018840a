// game/weapons/MP5K.cpp
#include "game/weapons/MP5K.h"

#include "game/bootstrap/SoundManager.h"

void MP5K::describe(TypeBuilder<MP5K>& t) {
    t.name("MP5K")
        .field("soundManager", &MP5K::soundManager)
        .field("magOutSound", &MP5K::magOutSound)
        .field("magInSound", &MP5K::magInSound)
        .field("boltSound", &MP5K::boltSound)
        .handler("OnDraw", &MP5K::OnDraw)
        .handler("OnMagOut", &MP5K::OnMagOut)
        .handler("OnMagIn", &MP5K::OnMagIn)
        .handler("OnBoltPulled", &MP5K::OnBoltPulled);
}
ZS_COMPONENT(MP5K);

void MP5K::OnDraw() { play(boltSound); }
void MP5K::OnMagOut() { play(magOutSound); }
void MP5K::OnMagIn() { play(magInSound); }
void MP5K::OnBoltPulled() { play(boltSound); }

void MP5K::play(const std::shared_ptr<AudioClip>& clip) {
    if (SoundManager* s = soundManager.get()) s->Play(clip);
}
