// platform/audio/AudioSource.cpp
#include "platform/audio/AudioSource.h"

#include <fmt/format.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Registers the source's settings by name and turns the component's calls into requests to the
// world's AudioSystem, where the voices are kept. Starting a sound passes through mayPlay and
// needs the system; stopping, seeking and asking accept that there is none and then do nothing or
// answer false or 0.
void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.name("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance);
}
ZS_COMPONENT(AudioSource);

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

// Without mainOnly the stop also ends one-shot voices, so nothing of this source sounds on after
// it is disabled.
void AudioSource::onDisable() {
    if (auto* s = world().findSystem<AudioSystem>()) s->stop(*this);
}

bool AudioSource::mayPlay(const char* what) {
    if (isActiveAndEnabled()) return true;
    if (!m_warnedInactive)
        Log::warning(fmt::format("audio: {}: {} on a disabled or inactive source plays nothing", logName(), what));
    // Never cleared here, so a source warns once in its life, whichever of play or playOneShot
    // came first.
    m_warnedInactive = true;
    return false;
}

void AudioSource::play() {
    if (!clip || !mayPlay("play")) return;
    // The scale is 1 because the system multiplies in the source's own volume each frame.
    world().system<AudioSystem>().start(*this, clip, 1, /*oneShot=*/false);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !mayPlay("playOneShot")) return;
    world().system<AudioSystem>().start(*this, oneShot, volumeScale, /*oneShot=*/true);
}

void AudioSource::stop() {
    if (auto* s = world().findSystem<AudioSystem>()) s->stop(*this);
}

bool AudioSource::isPlaying() const {
    auto* s = world().findSystem<AudioSystem>();
    return s && s->isPlaying(*this);
}

float AudioSource::time() const {
    auto* s = world().findSystem<AudioSystem>();
    return s ? s->time(*this) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    if (auto* s = world().findSystem<AudioSystem>()) s->setTime(*this, seconds);
}
