// The colliders of one object tree without a rigid body (a character's body and head) share one
// Bullet object. Queries and triggers must still name the child collider that was met, and every
// change to one child (switched off, destroyed, resized, moved on its own, another layer, another
// parent) must reach the shared object.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {

/// What a ray along +z from x = 0 at a height meets: the struck collider's object, or "".
std::string struckAt(PhysicsTestWorld& w, float height, int mask = Physics::AllLayers, float x = 0) {
    auto hit = w.physics().raycast({x, height, -5}, {0, 0, 1}, 20, mask);
    if (!hit) return "";
    EXPECT_EQ(hit->object.get(), &hit->collider->object()) << "the hit names the child's own object";
    return hit->collider->object().name;
}

/// A walker at the origin: a body sphere (radius 0.3) on the root, a head sphere (0.2) 1 above.
struct Walker {
    PhysicsTestWorld& w;
    SceneObject& root;
    SceneObject& head;
    explicit Walker(PhysicsTestWorld& world)
        : w(world), root(w.sphere("Walker", {3, 0, 0}, 0.3f)), head(w.sphere("Head", {3, 1, 0}, 0.2f, &root)) {
        w.step();
        root.transform().setPosition({0, 0, 0});  // moved as one after its first step
        w.step();
    }
};

}  // namespace

TEST(PhysicsGroupedColliders, EachChildIsStruckAsItselfWhereItIsNow) {
    PhysicsTestWorld w;
    Walker z(w);
    EXPECT_EQ(w.physics().colliderCount(), 2u);
    EXPECT_EQ(struckAt(w, 0), "Walker");
    EXPECT_EQ(struckAt(w, 1), "Head");
    EXPECT_EQ(struckAt(w, 0.6f), "");
    EXPECT_EQ(struckAt(w, 1, Physics::AllLayers, 3), "") << "nothing left where it was first placed";
    // Turned on its side: the head now lies along +x.
    z.root.transform().setRotation(Quat::euler(0, 0, -90));
    EXPECT_EQ(struckAt(w, 1), "");
    EXPECT_EQ(struckAt(w, 0, Physics::AllLayers, 1), "Head");
    EXPECT_EQ(struckAt(w, 0), "Walker");
}

TEST(PhysicsGroupedColliders, CharactersUnderOneFolderMoveEachOnItsOwn) {
    // A folder without a collider (a spawner's) holds two characters; moving the folder carries
    // both, moving one character leaves the other where it is.
    PhysicsTestWorld w;
    SceneObject& folder = w.create("Folder");
    SceneObject& a = w.sphere("A", {0, 0, 0}, 0.3f, &folder);
    w.sphere("HeadA", {0, 1, 0}, 0.2f, &a);
    SceneObject& b = w.sphere("B", {2, 0, 0}, 0.3f, &folder);
    w.sphere("HeadB", {2, 1, 0}, 0.2f, &b);
    w.step();
    a.transform().setPosition({-2, 0, 0});
    EXPECT_EQ(struckAt(w, 1, Physics::AllLayers, -2), "HeadA");
    EXPECT_EQ(struckAt(w, 0, Physics::AllLayers, 2), "B");
    EXPECT_EQ(struckAt(w, 1, Physics::AllLayers, 0), "");
    folder.transform().setPosition({0, 5, 0});
    w.step();
    EXPECT_EQ(struckAt(w, 6, Physics::AllLayers, -2), "HeadA");
    EXPECT_EQ(struckAt(w, 6, Physics::AllLayers, 2), "HeadB");
    EXPECT_EQ(struckAt(w, 1, Physics::AllLayers, 2), "");
}

TEST(PhysicsGroupedColliders, AChangeToOneChildReachesTheSharedObject) {
    struct Case {
        const char* what;
        std::function<void(Walker&)> change;
        std::vector<std::pair<float, std::string>> expected;  ///< ray height -> what it meets
        int mask = Physics::AllLayers;
    };
    const std::vector<Case> cases = {
        {"head collider disabled", [](Walker& z) { z.head.getComponent<SphereCollider>()->enabled = false; },
         {{0, "Walker"}, {1, ""}}},
        {"head object switched off", [](Walker& z) { z.head.setActive(false); }, {{0, "Walker"}, {1, ""}}},
        {"head collider destroyed",
         [](Walker& z) {
             z.w.destroy(*z.head.getComponent<SphereCollider>());
             z.w.step();  // destroys take effect at the end of the frame
         },
         {{0, "Walker"}, {1, ""}}},
        {"body collider destroyed (the head stays)",
         [](Walker& z) {
             z.w.destroy(*z.root.getComponent<SphereCollider>());
             z.w.step();
         },
         {{0, ""}, {1, "Head"}}},
        {"head grown",
         [](Walker& z) {
             auto* head = z.head.getComponent<SphereCollider>();
             head->radius = 0.5f;
             head->shapeChanged();  // seen at once by queries (a step notices it anyway)
         },
         {{0.6f, "Head"}, {1.45f, "Head"}, {0, "Walker"}}},
        {"head moved on its own", [](Walker& z) { z.head.transform().setLocalPosition({0, 2, 0}); },
         {{1, ""}, {2, "Head"}, {0, "Walker"}}},
        {"head scaled", [](Walker& z) { z.head.transform().setLocalScale({3, 3, 3}); }, {{1.55f, "Head"}}},
        {"head on a layer the ray masks out", [](Walker& z) { z.head.layer = 5; }, {{1, ""}, {0, "Walker"}},
         Physics::AllLayers & ~(1 << 5)},
        {"body on a layer the ray masks out", [](Walker& z) { z.root.layer = 5; }, {{1, "Head"}, {0, ""}},
         Physics::AllLayers & ~(1 << 5)},
        {"head re-parented to another walker",
         [](Walker& z) {
             SceneObject& other = z.w.sphere("Other", {0, 0, 0}, 0.3f);
             z.head.setParent(&other, false);
             other.transform().setPosition({0, 2, 0});
         },
         {{0, "Walker"}, {1, ""}, {2, "Other"}, {3, "Head"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsTestWorld w;
        Walker z(w);
        c.change(z);
        // Seen by a query at once and still after steps that move the walker back and forth.
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass);
            for (const auto& [height, name] : c.expected) EXPECT_EQ(struckAt(w, height, c.mask), name) << height;
            z.root.transform().setPosition({pass % 2 ? 0.0f : 4.0f, 0, 0});
            w.step();
            z.root.transform().setPosition({0, 0, 0});
            w.step();
        }
    }
}

TEST(PhysicsGroupedColliders, AChildSwitchedBackOnIsStruckAgain) {
    PhysicsTestWorld w;
    Walker z(w);
    auto& head = *z.head.getComponent<SphereCollider>();
    head.enabled = false;
    w.step();
    z.root.transform().setPosition({0, 0, 1});
    EXPECT_EQ(struckAt(w, 1), "");
    head.enabled = true;
    EXPECT_EQ(struckAt(w, 1), "Head");
    EXPECT_EQ(struckAt(w, 0), "Walker");
}

TEST(PhysicsGroupedColliders, AZoneHearsEachChildAndTheExitOfOneTakenAway) {
    std::vector<std::string> journal;
    PhysicsTestWorld w;
    w.frameTime = 0.02f;
    SceneObject& zone = w.box("Zone", {0, 0.5f, 0}, {2, 3, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.add<RigidBody>().isKinematic = true;
    auto& zr = zone.add<PhysicsRecorder>();
    zr.label = "zone";
    zr.journal = &journal;
    Walker z(w);  // inside the zone
    journal.clear();
    w.step();
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"zone.stay Head", "zone.stay Walker"}));
    journal.clear();
    z.head.getComponent<SphereCollider>()->enabled = false;
    EXPECT_EQ(journal, std::vector<std::string>{"zone.exit Head"});
    journal.clear();
    w.step();
    EXPECT_EQ(journal, std::vector<std::string>{"zone.stay Walker"});
    journal.clear();
    z.root.transform().setPosition({5, 0, 0});
    w.step();
    EXPECT_EQ(journal, std::vector<std::string>{"zone.exit Walker"});
}

TEST(PhysicsGroupedColliders, OneChildLeftOutOfAZonesPairsKeepsItsSiblingsPairs) {
    struct Case {
        const char* what;
        std::function<void(PhysicsTestWorld&, Collider& zone, Walker&)> leaveOut;
    };
    const std::vector<Case> cases = {
        {"pair ignored",
         [](PhysicsTestWorld& w, Collider& zone, Walker& z) {
             w.physics().ignoreCollision(zone, *z.head.getComponent<SphereCollider>());
         }},
        {"head on a layer the zone's does not meet",
         [](PhysicsTestWorld& w, Collider&, Walker& z) {
             w.physics().setLayerCollision(0, 7, false);
             z.head.layer = 7;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        PhysicsTestWorld w;
        w.frameTime = 0.02f;
        SceneObject& zone = w.box("Zone", {0, 0.5f, 0}, {2, 3, 2});
        auto& zoneCollider = *zone.getComponent<BoxCollider>();
        zoneCollider.isTrigger = true;
        zone.add<RigidBody>().isKinematic = true;
        auto& zr = zone.add<PhysicsRecorder>();
        zr.label = "zone";
        zr.journal = &journal;
        Walker z(w);
        c.leaveOut(w, zoneCollider, z);
        w.step();
        journal.clear();
        for (int i = 0; i < 3; ++i) {
            z.root.transform().setPosition({0.1f * float(i), 0, 0});
            w.step();
            EXPECT_EQ(journal, std::vector<std::string>{"zone.stay Walker"}) << i;
            journal.clear();
        }
        EXPECT_EQ(struckAt(w, 1, Physics::AllLayers, 0.2f), "Head") << "queries still find it";
    }
}

namespace {

/// A crowd of walkers large enough that their groups are posed on several threads: every frame
/// they move, turn, and some heads move on their own; rays at where each head is now.
std::vector<std::string> crowdRays(int threads, int count) {
    PhysicsTestWorld w;
    w.updateThreads = threads;
    std::vector<SceneObject*> roots, heads;
    for (int i = 0; i < count; ++i) {
        const float x = float(i % 40) * 2.0f, z = float(i / 40) * 2.0f;
        SceneObject& root = w.sphere(fmt::format("W{}", i), {x, 0, z}, 0.3f);
        heads.push_back(&w.sphere(fmt::format("H{}", i), {x, 1, z}, 0.2f, &root));
        roots.push_back(&root);
    }
    w.step();
    std::vector<std::string> seen;
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < count; ++i) {
            if ((i + f) % 3 == 0) roots[i]->transform().setPosition(roots[i]->transform().position() + Vec3{0, 0, 0.1f});
            if ((i + f) % 5 == 0) roots[i]->transform().setRotation(Quat::euler(0, float(f * 30), 0));
            if ((i + f) % 7 == 0) heads[i]->transform().setLocalPosition({0.4f, 1, 0});
        }
        w.step();
        for (int i = f; i < count; i += 37) {
            const Vec3 at = heads[i]->transform().position();
            auto hit = w.physics().raycast(at + Vec3{0, 0, -0.9f}, {0, 0, 1}, 0.8f);
            seen.push_back(hit ? fmt::format("{} {:.4f}", hit->collider->object().name, hit->distance) : "-");
        }
    }
    return seen;
}

}  // namespace

TEST(PhysicsGroupedColliders, ACrowdIsPosedAlikeOnOneThreadOrFour) {
    const std::vector<std::string> one = crowdRays(1, 900);
    EXPECT_EQ(crowdRays(4, 900), one);
    // Each ray went from just in front of a head to just behind it: it found that head.
    for (const std::string& s : one) EXPECT_EQ(s.front(), 'H') << s;
}
