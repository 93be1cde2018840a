// platform/render/RenderSystem.cpp
#include "platform/render/RenderSystem.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Decal.h"
#include "platform/render/FigurePose.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TerrainRenderer.h"

// Keeps one handle list per kind of drawable component and advances the particle clocks once a
// frame. Adding appends without looking for duplicates, so each add needs its matching remove;
// removing an unlisted component changes nothing.
void RenderSystem::add(Camera& c) { m_cameras.emplace_back(c); }
void RenderSystem::remove(Camera& c) { erase(m_cameras, c); }

void RenderSystem::add(Light& l) { m_lights.emplace_back(l); }
void RenderSystem::remove(Light& l) { erase(m_lights, l); }

void RenderSystem::add(MeshRenderer& r) { m_renderers.emplace_back(r); }
void RenderSystem::remove(MeshRenderer& r) { erase(m_renderers, r); }

void RenderSystem::add(TerrainRenderer& t) { m_terrains.emplace_back(t); }
void RenderSystem::remove(TerrainRenderer& t) { erase(m_terrains, t); }

void RenderSystem::add(ParticleSystem& p) { m_particles.emplace_back(p); }
void RenderSystem::remove(ParticleSystem& p) { erase(m_particles, p); }

void RenderSystem::add(FigurePose& f) { m_figures.emplace_back(f); }
void RenderSystem::remove(FigurePose& f) { erase(m_figures, f); }

void RenderSystem::add(Decal& d) {
    // Nobody takes them in a headless run: the oldest half goes once the list grows long.
    constexpr std::size_t kMaxWaiting = 512;
    if (m_newDecals.size() >= kMaxWaiting)
        m_newDecals.erase(m_newDecals.begin(), m_newDecals.begin() + std::ptrdiff_t(kMaxWaiting / 2));
    m_newDecals.emplace_back(d);
}

std::vector<Ref<Decal>> RenderSystem::takeNewDecals() {
    std::vector<Ref<Decal>> out;
    out.swap(m_newDecals);
    return out;
}

void RenderSystem::reportHit(HitMarker kind) {
    // A kill outranks a head shot outranks a hit among the pellets of one shot.
    const double now = world().clock().unscaledTimePrecise();
    if (now == m_feedback.hitAt && int(kind) < int(m_feedback.hit)) return;
    m_feedback.hit = kind;
    m_feedback.hitAt = now;
}

void RenderSystem::reportStrike(Vec3 from) {
    m_feedback.strikeFrom = from;
    m_feedback.strikeAt = world().clock().unscaledTimePrecise();
}
void RenderSystem::add(ModelRenderer& m) { m_models.emplace_back(m); }
void RenderSystem::remove(ModelRenderer& m) { erase(m_models, m); }

void RenderSystem::simulate(float dt) {
    // Effects created late in the frame decide whether to play (in start) before they are advanced.
    world().flushStarts();
    for (ParticleSystem* p : particleSystems()) p->advance(dt);  // advance runs no game code
}
