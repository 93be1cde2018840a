// platform/render/Decal.cpp
#include "platform/render/Decal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

void Decal::describe(TypeBuilder<Decal>& t) {
    t.name("Decal")
        .field("kind", &Decal::kind)
        .field("size", &Decal::size)
        .field("color", &Decal::color)
        .field("project", &Decal::project)
        .field("reach", &Decal::reach);
}
ZS_COMPONENT(Decal);

void Decal::onEnable() { world().system<RenderSystem>().add(*this); }
void Decal::onDisable() { world().system<RenderSystem>().remove(*this); }

void DecalPool::add(DecalKind kind, Vec3 point, Vec3 normal, float size, Color color, SceneObject* anchor,
                    std::uint32_t seed) {
    if (m_capacity == 0) return;
    const Vec3 n = normal.sqrMagnitude() > 1e-12f ? normal.normalized() : Vec3::up();
    // Any side of the square may face up: the seed turns it, so marks side by side differ.
    const Vec3 up = std::abs(n.y) > 0.9f ? Vec3::forward() : Vec3::up();
    const float turn = float(seed % 360u);
    const Quat rotation = Quat::angleAxis(turn, n) * Quat::lookRotation(n, up);
    const Mat4 world = Mat4::trs(point, rotation, {size, size, 1});
    Entry e;
    e.kind = kind;
    e.color = color;
    e.size = size;
    e.seed = seed;
    e.order = m_count++;
    e.anchored = anchor != nullptr;
    e.anchor = anchor;
    e.local = anchor ? anchor->transform().worldToLocalMatrix() * world : world;
    if (m_entries.size() < m_capacity) {
        m_entries.push_back(e);
        return;
    }
    // Full: the slot after the newest holds the oldest (slots fill and are reused in turn).
    m_entries[m_next] = e;
    m_next = (m_next + 1) % m_capacity;
}

void DecalPool::prune() {
    const auto gone = [](const Entry& e) { return e.anchored && !e.anchor.get(); };
    if (std::none_of(m_entries.begin(), m_entries.end(), gone)) return;
    // Keep the ring's order (oldest first from m_next) while closing the gaps.
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[(m_next + i) % m_entries.size()];
        if (!gone(e)) kept.push_back(e);
    }
    m_entries = std::move(kept);
    m_next = 0;
}

Mat4 DecalPool::worldMatrix(const Entry& e) const {
    const SceneObject* a = e.anchor.get();
    return a ? a->transform().localToWorldMatrix() * e.local : e.local;
}
