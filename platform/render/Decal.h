// platform/render/Decal.h — marks left on surfaces (bullet holes, blood splats) and the bounded pool
// the renderer keeps them in.
//
// A Decal component on an effect's object (the impact template, the blood effect) says what mark
// the effect leaves. The renderer takes each new one into its DecalPool once, the first frame it
// sees it, and draws the pool; the mark then outlives the effect's object (the game destroys that
// after seconds) until the pool reuses its slot for a newer mark, oldest first. A mark sticks to the
// object under it (it moves with a pushed crate) and goes when that object goes.
//
// Drawing only: no game rule reads a decal, and headless runs never fill a pool.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;
class SceneObject;

enum class DecalKind : std::uint8_t { BulletHole, Blood };
ZS_ENUM_NAMES(DecalKind, {DecalKind::BulletHole, "BulletHole"}, {DecalKind::Blood, "Blood"});

class Decal : public Component {
public:
    static void describe(TypeBuilder<Decal>& t);

    DecalKind kind = DecalKind::BulletHole;
    /// Width of the mark, metres.
    float size = 0.08f;
    Color color{0.1f, 0.1f, 0.1f, 0.9f};
    /// False: the mark lies at the object, facing along its forward axis (the surface normal of a
    /// hit). True: the mark is thrown from the object onward along the line from the main camera
    /// through it, and lies on the first surface within `reach` metres that is not the object's
    /// own (blood behind a struck zombie, on the floor or the wall).
    bool project = false;
    float reach = 4;

protected:
    void onEnable() override;
    void onDisable() override;
};

/// The marks the renderer draws: a fixed number of slots, the oldest reused when full.
class DecalPool {
public:
    struct Entry {
        DecalKind kind = DecalKind::BulletHole;
        Color color;
        float size = 0;
        /// Placement relative to `anchor` (world space when it has none): the mark's centre on the
        /// surface, x and y across it, z along the surface normal.
        Mat4 local;
        Ref<SceneObject> anchor;
        bool anchored = false;
        std::uint32_t seed = 0;  ///< shapes the splat (render-side variety)
        std::uint64_t order = 0;
    };

    explicit DecalPool(std::size_t capacity = 256) : m_capacity(capacity) {}

    /// Adds a mark centred at `point` facing along `normal`, stuck to `anchor` (may be null).
    void add(DecalKind kind, Vec3 point, Vec3 normal, float size, Color color, SceneObject* anchor, std::uint32_t seed);
    /// Drops marks whose anchor is gone.
    void prune();
    /// The mark's world matrix: a unit square in x and y becomes the mark, z the surface normal.
    Mat4 worldMatrix(const Entry& e) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    std::size_t capacity() const { return m_capacity; }
    void clear() { m_entries.clear(); }

private:
    std::size_t m_capacity;
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;   ///< the slot the next mark takes once the pool is full
    std::uint64_t m_count = 0;
};
