// platform/physics/PhysicsDump.cpp — the text dump of the physics world, for tests and bug reports.
#include <algorithm>
#include <fmt/format.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
// Builds a text picture of the physics world: a summary line, the total bounds, then one line per
// collider, body and trigger contact. The detail lines are gathered into separate strings while
// the counters run, because the summary that needs the totals is printed first. Colliders, bodies
// and contacts are each sorted before printing, so the text does not follow the order of the
// internal containers.
const char* kindName(ColliderKind k) {
    switch (k) {
        case ColliderKind::Box: return "box";
        case ColliderKind::Sphere: return "sphere";
        case ColliderKind::Capsule: return "capsule";
        case ColliderKind::Mesh: return "mesh";
        case ColliderKind::Terrain: return "terrain";
        case ColliderKind::Controller: return "controller";
    }
    // Reached for a value outside the listed kinds. Leaving out a default label lets compilers
    // warn when a new enumerator has no case.
    return "?";
}
const char* categoryName(PhysicsCategory c) {
    switch (c) {
        case PhysicsCategory::Static: return "static";
        case PhysicsCategory::Attached: return "attached";
        case PhysicsCategory::Mover: return "mover";
        case PhysicsCategory::Kinematic: return "kinematic";
        case PhysicsCategory::Dynamic: return "dynamic";
    }
    return "?";
}
std::string vec(Vec3 v) { return fmt::format("({:.3f}, {:.3f}, {:.3f})", v.x, v.y, v.z); }
}  // namespace

std::string PhysicsWorld::dump() {
    PhysicsWorldImpl& s = *m_impl;
    // Brings moved transforms and changed settings into Bullet first, so the categories, shapes
    // and members printed below match the scene.
    s.syncIfNeeded();
    // Indexed by the numeric value of ColliderKind, so the array size and the order of the names
    // in the summary must follow that enum.
    int kinds[6] = {};
    int triggers = 0;
    bool any = false;
    Bounds all{};
    std::vector<const ColliderState*> order;
    for (auto& cs : s.colliders) order.push_back(cs.get());
    // Stable output whatever the registration history: by object path, then kind.
    std::sort(order.begin(), order.end(), [](const ColliderState* a, const ColliderState* b) {
        const std::string pa = a->collider->object().path(), pb = b->collider->object().path();
        return pa != pb ? pa < pb : int(a->collider->kind()) < int(b->collider->kind());
    });
    std::string lines;
    for (const ColliderState* cs : order) {
        const Collider& c = *cs->collider;
        ++kinds[int(c.kind())];
        if (c.isTrigger) ++triggers;
        const Bounds b = c.bounds();
        // The first collider's bounds seed the total, so the default value of `all` never gets
        // mixed in.
        if (!any) {
            all = b;
            any = true;
        } else {
            all.encapsulate(b);
        }
        // A child of a compound is labelled by what holds it, its body or its group; a standalone
        // collider shows its category instead.
        lines += fmt::format("  {} {}{} {} layer {} min {} max {}{}\n", kindName(c.kind()), c.object().path(),
                             c.isTrigger ? " trigger" : "", cs->body ? "compound" : cs->group ? "group" : categoryName(cs->category),
                             c.layer(), vec(b.min()), vec(b.max()), cs->shape ? "" : " (no shape)");
    }
    int dynamicBodies = 0, kinematicBodies = 0, sleeping = 0;
    std::string bodyLines;
    std::vector<const BodyState*> bodies;
    for (auto& bs : s.bodies) bodies.push_back(bs.get());
    std::sort(bodies.begin(), bodies.end(),
              [](const BodyState* a, const BodyState* b) { return a->rb->object().path() < b->rb->object().path(); });
    for (const BodyState* bs : bodies) {
        // A state without a Bullet body counts as awake.
        const bool asleep = bs->body && !bs->body->isActive();
        (bs->kinematic ? kinematicBodies : dynamicBodies)++;
        if (asleep) ++sleeping;
        bodyLines += fmt::format("  body {} {} mass {:.3f} shapes {} position {} velocity {}{}\n", bs->rb->object().path(),
                                 bs->kinematic ? "kinematic" : "dynamic", bs->rb->mass, bs->members.size(),
                                 vec(bs->rb->transform().position()), vec(bs->rb->velocity()), asleep ? " sleeping" : "");
    }
    std::vector<std::string> contacts;
    // A contact whose side has been destroyed reads as an empty Ref and is skipped, so the summary
    // counts the lines kept here and not the map's size.
    for (auto& [key, tc] : s.triggerContacts)
        if (tc.a && tc.b) contacts.push_back(fmt::format("  touching {} <-> {}\n", tc.a->object().path(), tc.b->object().path()));
    // The map is ordered by handles; sorting the text makes the order depend on object paths
    // instead.
    std::sort(contacts.begin(), contacts.end());

    std::string out = fmt::format(
        "physics: {} colliders (box {}, sphere {}, capsule {}, mesh {}, terrain {}, controller {}), {} triggers, "
        "{} bodies ({} dynamic, {} kinematic, {} sleeping), {} trigger contacts\n",
        s.colliders.size(), kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], triggers, s.bodies.size(),
        dynamicBodies, kinematicBodies, sleeping, contacts.size());
    if (any) out += fmt::format("bounds min {} max {}\n", vec(all.min()), vec(all.max()));
    out += lines + bodyLines;
    for (auto& c : contacts) out += c;
    return out;
}
