// shooter/ShooterAudio.cpp
#include "shooter/ShooterAudio.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

SceneObject* ShooterAudio::playClipAtPoint(World& world, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                                           float volume) {
    if (!clip) return nullptr;
    SceneObject& o = world.create(kObjectName);
    o.transform().setPosition(position);
    auto& source = o.add<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1;
    source.volume = volume;
    source.clip = clip;
    source.play();
    // A little past the end, so the last samples are not cut off by the object going first.
    world.destroy(o, clip->length() + 0.05f);
    return &o;
}
