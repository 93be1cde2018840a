// tests/platform/physics/PhysicsTestSupport.h — small builders for physics test worlds and a
// component that records the physics hooks it receives.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ControllerHit.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/TestWorld.h"

/// Appends "label.enter Other", "label.stay Other", "label.exit Other" and "label.hit Other" lines.
class PhysicsRecorder : public Component {
public:
    static void describe(TypeBuilder<PhysicsRecorder>& t) { t.name("PhysicsRecorder"); }
    std::string label;
    // Not owned, so it must outlive the recorder's use of it. Several recorders may share one
    // journal, which then keeps their events in the order they arrived. While null, no lines are
    // written.
    std::vector<std::string>* journal = nullptr;
    std::vector<ControllerHit> hits;

protected:
    void onTriggerEnter(Collider& other) override { note("enter", other); }
    void onTriggerStay(Collider& other) override { note("stay", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    // Keeps the hit even when there is no journal or the hit names no collider; a line is added
    // only when both are present.
    void onControllerHit(const ControllerHit& hit) override {
        hits.push_back(hit);
        if (hit.collider) note("hit", *hit.collider);
    }

private:
    void note(const char* what, Collider& other) {
        if (journal) journal->push_back(label + "." + what + " " + other.object().name);
    }
};

/// A world with the physics types registered.
class PhysicsTestWorld : public TestWorld {
public:
    // Runs for each world built, so a test that makes several worlds registers the same types
    // again.
    PhysicsTestWorld() { registerPhysicsTypes(TypeRegistry::instance()); }
    PhysicsWorld& physics() { return system<PhysicsWorld>(); }

    // The position is in world space even with a parent: a child placed at (0, 1.5, 5) under a
    // parent at (0, 0, 5) stands at z = 5, not 10. The parent is therefore given to `create`
    // before the position is set. The collider is added last, when the object already stands in
    // its place.
    SceneObject& box(const std::string& name, Vec3 position, Vec3 size, SceneObject* parent = nullptr) {
        SceneObject& o = create(name, parent);
        o.transform().setPosition(position);
        o.add<BoxCollider>().size = size;
        return o;
    }
    // Places the object as `box` does; the radius is in the object's own units, so a scaled parent
    // would affect the resulting size.
    SceneObject& sphere(const std::string& name, Vec3 position, float radius, SceneObject* parent = nullptr) {
        SceneObject& o = create(name, parent);
        o.transform().setPosition(position);
        o.add<SphereCollider>().radius = radius;
        return o;
    }
    /// A floor whose top face is at y = top.
    SceneObject& floor(float top = 0, Vec3 size = {40, 1, 40}) { return box("Floor", {0, top - size.y * 0.5f, 0}, size); }
};
