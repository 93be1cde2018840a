// platform/render/RenderSystem.cpp
#include "platform/render/RenderSystem.h"

#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

void RenderSystem::render() {
    // Effects created late in the frame decide whether to play (in start) before they are advanced.
    world().flushStarts();
    const float dt = world().clock().deltaTime();
    for (ParticleSystem* p : m_particles) p->advance(dt);  // advance runs no game code
}
