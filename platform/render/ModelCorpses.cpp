// platform/render/ModelCorpses.cpp
#include "platform/render/ModelCorpses.h"

#include <algorithm>

namespace {

std::uint64_t keyOf(Handle h) { return (std::uint64_t(h.index) << 32) | h.generation; }
Handle handleOf(std::uint64_t key) {
    Handle h;
    h.index = std::uint32_t(key >> 32);
    h.generation = std::uint32_t(key);
    return h;
}

}  // namespace

void ModelCorpses::noteDead(Handle owner, const std::shared_ptr<const ModelAsset>& model,
                            const std::vector<float>& palette, const Mat4& world, Vec3 centre, float radius,
                            int layer, bool shadows) {
    if (!model) return;
    const std::uint64_t key = keyOf(owner);
    // The entry of last frame is taken over, so its palette's storage is reused.
    auto it = m_last.find(key);
    Dead d = it != m_last.end() ? std::move(it->second) : Dead{};
    if (it != m_last.end()) m_last.erase(it);
    d.model = model;
    d.palette.assign(palette.begin(), palette.end());
    d.world = world;
    d.centre = centre;
    d.radius = radius;
    d.layer = layer;
    d.shadows = shadows;
    m_now[key] = std::move(d);
}

void ModelCorpses::endFrame(float dt) {
    // Sinking eases in: the body settles before it goes under.
    for (Corpse& c : m_corpses) {
        c.age += dt;
        const float t = std::min(c.age / kSinkSeconds, 1.0f);
        const float drop = kSinkDepth * t * t;
        c.world = c.laid;
        c.world.m[13] -= drop;
        c.centre = c.laidCentre - Vec3{0, drop, 0};
    }
    m_corpses.erase(std::remove_if(m_corpses.begin(), m_corpses.end(),
                                   [](const Corpse& c) { return c.age >= kSinkSeconds; }),
                    m_corpses.end());
    // What is left of last frame's dead was not seen this frame: destroyed, or only switched off
    // (a figure hidden keeps no corpse).
    for (auto& [key, d] : m_last) {
        const Handle h = handleOf(key);
        if (Object::resolve(h) || m_capacity == 0) continue;
        Corpse c{h, std::move(d.model), std::move(d.palette), d.world, d.world, d.centre, d.centre, d.radius, d.layer, d.shadows, 0};
        if (m_corpses.size() < m_capacity) {
            m_corpses.push_back(std::move(c));
        } else {
            auto oldest = std::max_element(m_corpses.begin(), m_corpses.end(),
                                           [](const Corpse& a, const Corpse& b) { return a.age < b.age; });
            *oldest = std::move(c);
        }
    }
    m_last.swap(m_now);
    m_now.clear();
}
