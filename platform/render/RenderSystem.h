// platform/render/RenderSystem.h — the scene's drawable state in one place: the enabled cameras,
// lights, mesh renderers, terrains, particle systems and posed figures, for the window's renderer
// to draw; and the particle clock, advanced after the frame's late updates (simulate), so the
// render phase only draws.
//
// Components add themselves when enabled and leave when disabled or destroyed, so every list holds
// only live, enabled components, in the order they were enabled. The lists keep handles, not
// pointers: a component that left without saying so (a bug elsewhere) reads as gone and is
// skipped, never drawn from freed memory.
#pragma once
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Vec.h"

class Camera;
class Decal;
class FigurePose;
class Light;
class MeshRenderer;
class ModelRenderer;
class ParticleSystem;
class TerrainRenderer;

/// What a shot did, for the crosshair's hit marker.
enum class HitMarker { Hit, Head, Kill };

/// Feedback the game reports for drawing only (hit markers, the direction a strike came from);
/// times are the world's unscaled seconds. No rule reads it back.
struct CombatFeedback {
    HitMarker hit = HitMarker::Hit;
    double hitAt = -1e9;
    Vec3 strikeFrom{0, 0, 0};
    double strikeAt = -1e9;
};

/// A list of handles read as the live targets' pointers (empty handles are skipped).
template <class T>
class LiveList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        iterator() = default;
        iterator(const Ref<T>* at, const Ref<T>* end) : m_at(at), m_end(end) { skip(); }
        T* operator*() const { return m_at->get(); }
        iterator& operator++() {
            ++m_at;
            skip();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }

    private:
        void skip() {
            while (m_at != m_end && !m_at->get()) ++m_at;
        }
        const Ref<T>* m_at = nullptr;
        const Ref<T>* m_end = nullptr;
    };

    explicit LiveList(const std::vector<Ref<T>>& refs) : m_refs(refs) {}
    iterator begin() const { return {m_refs.data(), m_refs.data() + m_refs.size()}; }
    iterator end() const { return {m_refs.data() + m_refs.size(), m_refs.data() + m_refs.size()}; }
    /// Entries listed (each component leaves its list when it is disabled or destroyed).
    std::size_t size() const { return m_refs.size(); }
    bool empty() const { return m_refs.empty(); }
    /// The last one enabled, or nullptr.
    T* back() const { return m_refs.empty() ? nullptr : m_refs.back().get(); }

private:
    const std::vector<Ref<T>>& m_refs;
};

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(World& world) : WorldSystem(world) {}
    SystemOrder order() const override { return SystemOrder::Default; }

    /// Called by the components themselves from onEnable / onDisable.
    void add(Camera& c);
    void remove(Camera& c);
    void add(Light& l);
    void remove(Light& l);
    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    void add(TerrainRenderer& t);
    void remove(TerrainRenderer& t);
    void add(ParticleSystem& p);
    void remove(ParticleSystem& p);
    void add(FigurePose& f);
    void remove(FigurePose& f);
    void add(Decal& d);
    void remove(Decal&) {}

    /// Decals enabled since the last call, for the renderer to take into its pool once (a run
    /// without a renderer keeps only the newest few hundred).
    std::vector<Ref<Decal>> takeNewDecals();

    /// The player's shot struck something that takes damage: a head, or a kill.
    void reportHit(HitMarker kind);
    /// The player was struck by something standing at `from`.
    void reportStrike(Vec3 from);
    const CombatFeedback& feedback() const { return m_feedback; }
    void add(ModelRenderer& m);
    void remove(ModelRenderer& m);

    /// The enabled components of each kind, in enabling order.
    LiveList<Camera> cameras() const { return LiveList<Camera>(m_cameras); }
    LiveList<Light> lights() const { return LiveList<Light>(m_lights); }
    LiveList<MeshRenderer> renderers() const { return LiveList<MeshRenderer>(m_renderers); }
    LiveList<TerrainRenderer> terrains() const { return LiveList<TerrainRenderer>(m_terrains); }
    LiveList<ParticleSystem> particleSystems() const { return LiveList<ParticleSystem>(m_particles); }
    LiveList<FigurePose> figures() const { return LiveList<FigurePose>(m_figures); }
    LiveList<ModelRenderer> models() const { return LiveList<ModelRenderer>(m_models); }

    /// Advances every enabled particle system by the frame's scaled time.
    void simulate(float deltaTime) override;

private:
    // By handle value, not by get(): a component leaving from its onDestroy is still resolvable,
    // but one whose handle was already cleared must still leave.
    template <class T>
    static void erase(std::vector<Ref<T>>& list, T& item) {
        const Handle h = item.handle();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->handle() == h) {
                list.erase(it);
                return;
            }
    }

    std::vector<Ref<Camera>> m_cameras;
    std::vector<Ref<Light>> m_lights;
    std::vector<Ref<MeshRenderer>> m_renderers;
    std::vector<Ref<TerrainRenderer>> m_terrains;
    std::vector<Ref<ParticleSystem>> m_particles;
    std::vector<Ref<FigurePose>> m_figures;
    std::vector<Ref<Decal>> m_newDecals;
    CombatFeedback m_feedback;
    std::vector<Ref<ModelRenderer>> m_models;
};
