// game/weapons/M870.cpp
#include "game/weapons/M870.h"

#include "game/services/SoundManager.h"
#include "platform/core/TypeRegistry.h"

// Turns the shell insertion and pump events into one-shot sounds, both sent through one helper to
// the SoundManager.
void M870::describe(TypeBuilder<M870>& t) {
    t.name("M870")
        .field("soundManager", &M870::soundManager)
        .field("insertSound", &M870::insertSound)
        .field("pumpSound", &M870::pumpSound)
        .handler("OnAmmoInsertion", &M870::OnAmmoInsertion)
        .handler("OnPump", &M870::OnPump);
}
ZS_COMPONENT(M870);

void M870::OnAmmoInsertion() { play(insertSound); }
void M870::OnPump() { play(pumpSound); }

// Stays silent without a manager; a null clip is dropped inside Play.
void M870::play(const std::shared_ptr<AudioClip>& clip) {
    if (SoundManager* s = soundManager.get()) s->Play(clip);
}
