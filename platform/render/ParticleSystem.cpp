// platform/render/ParticleSystem.cpp
#include "platform/render/ParticleSystem.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    t.name("ParticleSystem")
        .field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("lightIntensity", &ParticleSystem::lightIntensity)
        .field("lightRange", &ParticleSystem::lightRange)
        .field("alongView", &ParticleSystem::alongView);
}
ZS_COMPONENT(ParticleSystem);

void ParticleSystem::play() {
    if (m_playing) return;
    m_playing = true;
    m_time = 0;
}

void ParticleSystem::stop() {
    if (!m_playing) return;
    m_playing = false;
    // The system stays alive as long as its youngest particle: born a moment ago while emitting,
    // at the end of the cycle for a one-shot system stopped after it.
    const float lifetime = std::max(0.0f, startLifetime);
    m_linger = (!looping && m_time > duration) ? std::max(0.0f, duration + lifetime - m_time) : lifetime;
}

void ParticleSystem::restart() {
    m_playing = false;
    m_linger = 0;
    play();
}

bool ParticleSystem::isEmitting() const { return m_playing && (looping || m_time < duration); }

void ParticleSystem::advance(float dt) {
    if (dt <= 0) return;
    if (m_playing) {
        m_time += dt;
        if (!looping && m_time >= duration + std::max(0.0f, startLifetime)) m_playing = false;
    } else if (m_linger > 0) {
        m_linger = std::max(0.0f, m_linger - dt);
    }
}

// The decision to play on creation waits for start: the components created with this one have all
// run their awake by then, so one that turns playOnAwake off (a weapon keeping its muzzle flash for
// its shots) is heard in time.
void ParticleSystem::start() {
    m_started = true;
    if (playOnAwake) play();
}

void ParticleSystem::onEnable() {
    world().system<RenderSystem>().add(*this);
    if (m_started && playOnAwake) play();
}

void ParticleSystem::onDisable() {
    world().system<RenderSystem>().remove(*this);
    m_playing = false;
    m_linger = 0;
}
