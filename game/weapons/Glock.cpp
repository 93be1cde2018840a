// game/weapons/Glock.cpp
#include "game/weapons/Glock.h"

#include "game/services/SoundManager.h"
#include "platform/core/TypeRegistry.h"

// Turns four named animation events into one-shot sounds. Each handler picks its clip and passes
// it to the shared play helper, which forwards it to the SoundManager. Drawing and releasing the
// slide have separate clips here.
void Glock::describe(TypeBuilder<Glock>& t) {
    t.name("Glock")
        .field("soundManager", &Glock::soundManager)
        .field("magOutSound", &Glock::magOutSound)
        .field("magInSound", &Glock::magInSound)
        .field("slideReleasedSound", &Glock::slideReleasedSound)
        .field("slideDrawSound", &Glock::slideDrawSound)
        .handler("OnDraw", &Glock::OnDraw)
        .handler("OnMagOut", &Glock::OnMagOut)
        .handler("OnMagIn", &Glock::OnMagIn)
        .handler("OnBoltPulled", &Glock::OnBoltPulled);
}
ZS_COMPONENT(Glock);

void Glock::OnDraw() { play(slideDrawSound); }
void Glock::OnMagOut() { play(magOutSound); }
void Glock::OnMagIn() { play(magInSound); }
void Glock::OnBoltPulled() { play(slideReleasedSound); }

// An empty manager reference means silence, and Play itself ignores a null clip, so unset fields
// do no harm.
void Glock::play(const std::shared_ptr<AudioClip>& clip) {
    if (SoundManager* s = soundManager.get()) s->Play(clip);
}
