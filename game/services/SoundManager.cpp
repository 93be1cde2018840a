// game/services/SoundManager.cpp
#include "game/services/SoundManager.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

void OneShotPlayer::Play(const std::shared_ptr<AudioClip>& clip) {
    // An absent clip plays nothing and leaves no source behind.
    if (!clip) return;
    auto& source = object().add<AudioSource>();
    source.playOnAwake = false;
    source.clip = clip;
    source.play();
    startRoutine(RemoveSoundComponent(Ref<AudioSource>(source)));
}

Routine OneShotPlayer::RemoveSoundComponent(Ref<AudioSource> source) {
    const float length = source ? (source->clip ? source->clip->length() : 0.0f) : 0.0f;
    co_await waitSeconds(length);
    // The source may already be gone with its object; a stale Ref simply reads as empty.
    if (AudioSource* s = source.get()) world().destroy(*s);
}

void SoundManager::describe(TypeBuilder<SoundManager>& t) { t.name("SoundManager"); }
ZS_COMPONENT(SoundManager);

void GlobalSoundManager::describe(TypeBuilder<GlobalSoundManager>& t) { t.name("GlobalSoundManager"); }
ZS_COMPONENT(GlobalSoundManager);

GlobalSoundManager* GlobalSoundManager::Get(World& world) {
    SceneObject* o = world.find("GlobalSoundManager");
    return o ? o->getComponent<GlobalSoundManager>() : nullptr;
}
