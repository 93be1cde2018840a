// platform/render/ModelCorpses.h — what the model pass goes on drawing of a dead figure after the
// game destroys it: its model in the last pose it held, sinking into the ground over two seconds,
// then gone. Drawing only: the game's objects are long gone, and nothing here feeds back to them.
//
// Each frame the model pass notes every ModelRenderer in its death pose (model, bone palette,
// transform); one noted last frame that is missing now and whose component no longer exists was
// destroyed, and becomes a corpse. The corpses are few and short-lived: a bounded list, where a new
// one takes the place of the oldest when it is full.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"

struct ModelAsset;

class ModelCorpses {
public:
    /// Seconds a corpse takes to sink and how deep it goes, metres (a fallen figure lies lower).
    static constexpr float kSinkSeconds = 2.0f;
    static constexpr float kSinkDepth = 0.9f;

    struct Corpse {
        Handle owner;  ///< the ModelRenderer it was
        std::shared_ptr<const ModelAsset> model;
        std::vector<float> palette;  ///< bone rows in the object's space (ModelRenderer::palette)
        Mat4 laid;                   ///< the object's transform when last seen
        Mat4 world;                  ///< `laid`, sunk by the corpse's age
        Vec3 laidCentre;             ///< of the bounds, when last seen
        Vec3 centre;                 ///< `laidCentre`, sunk
        float radius = 0;
        int layer = 0;
        bool shadows = true;
        float age = 0;               ///< seconds since it was destroyed
    };

    explicit ModelCorpses(std::size_t capacity = 32) : m_capacity(capacity) {}

    /// A figure in its death pose this frame.
    void noteDead(Handle owner, const std::shared_ptr<const ModelAsset>& model, const std::vector<float>& palette,
                  const Mat4& world, Vec3 centre, float radius, int layer, bool shadows);
    /// Ends the frame, `dt` seconds after the last (0 while the game is paused): the corpses age
    /// and sink, the spent ones go, and the dead noted last frame that were destroyed since join.
    void endFrame(float dt);

    /// Forgets every corpse and every dead figure (a new scene: the old one's bodies do not lie in it).
    void clear() {
        m_corpses.clear();
        m_last.clear();
        m_now.clear();
    }

    const std::vector<Corpse>& corpses() const { return m_corpses; }
    /// No corpses, and no dead figure that could become one next frame.
    bool idle() const { return m_corpses.empty() && m_last.empty() && m_now.empty(); }
    std::size_t capacity() const { return m_capacity; }

private:
    struct Dead {
        std::shared_ptr<const ModelAsset> model;
        std::vector<float> palette;
        Mat4 world;
        Vec3 centre;
        float radius;
        int layer;
        bool shadows;
    };
    std::size_t m_capacity;
    std::unordered_map<std::uint64_t, Dead> m_last, m_now;  ///< by handle: last frame's, this one's
    std::vector<Corpse> m_corpses;
};
