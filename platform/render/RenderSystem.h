// platform/render/RenderSystem.h — the scene's drawable state in one place: the enabled cameras,
// lights, mesh renderers, terrains, particle systems and posed figures, for the window's renderer
// to draw; and the particle clock, advanced in the frame's render phase (order 0, before the
// interface).
//
// Components add themselves when enabled and leave when disabled or destroyed, so every list holds
// only live, enabled components, in the order they were enabled.
#pragma once
#include <vector>

#include "platform/core/WorldSystem.h"

class Camera;
class FigurePose;
class Light;
class MeshRenderer;
class ParticleSystem;
class TerrainRenderer;

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(World& world) : WorldSystem(world) {}
    int order() const override { return 0; }

    /// Called by the components themselves from onEnable / onDisable.
    void add(Camera& c) { m_cameras.push_back(&c); }
    void remove(Camera& c) { erase(m_cameras, &c); }
    void add(Light& l) { m_lights.push_back(&l); }
    void remove(Light& l) { erase(m_lights, &l); }
    void add(MeshRenderer& r) { m_renderers.push_back(&r); }
    void remove(MeshRenderer& r) { erase(m_renderers, &r); }
    void add(TerrainRenderer& t) { m_terrains.push_back(&t); }
    void remove(TerrainRenderer& t) { erase(m_terrains, &t); }
    void add(ParticleSystem& p) { m_particles.push_back(&p); }
    void remove(ParticleSystem& p) { erase(m_particles, &p); }
    void add(FigurePose& f) { m_figures.push_back(&f); }
    void remove(FigurePose& f) { erase(m_figures, &f); }

    /// The enabled components of each kind, in enabling order.
    const std::vector<Camera*>& cameras() const { return m_cameras; }
    const std::vector<Light*>& lights() const { return m_lights; }
    const std::vector<MeshRenderer*>& renderers() const { return m_renderers; }
    const std::vector<TerrainRenderer*>& terrains() const { return m_terrains; }
    const std::vector<ParticleSystem*>& particleSystems() const { return m_particles; }
    const std::vector<FigurePose*>& figures() const { return m_figures; }

    /// Advances every enabled particle system by the frame's scaled time.
    void render() override;

private:
    template <class T>
    static void erase(std::vector<T*>& list, T* item) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == item) {
                list.erase(it);
                return;
            }
    }

    std::vector<Camera*> m_cameras;
    std::vector<Light*> m_lights;
    std::vector<MeshRenderer*> m_renderers;
    std::vector<TerrainRenderer*> m_terrains;
    std::vector<ParticleSystem*> m_particles;
    std::vector<FigurePose*> m_figures;
};
