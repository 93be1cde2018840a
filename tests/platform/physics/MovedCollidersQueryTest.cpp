// Queries between steps see the world as it is: a query brings only the colliders whose transforms
// moved since the last query into Bullet, so whatever moves a collider (its own transform, a
// parent's with or without a collider of its own, a re-parenting) must put it on that short list,
// and whatever did not move must stay where it was.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {

struct Shape {
    SceneObject* object;
    Collider* collider;
    float top;  ///< from the object's origin up to the top of its shape
};

/// Casts straight down onto where each collider's object is now: the ray must meet that collider's
/// top, and nothing may be left where a collider was before it moved away.
void expectFoundWhereTheyAre(PhysicsTestWorld& w, const std::vector<Shape>& shapes, const std::vector<Vec3>& before) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        const Vec3 p = s.object->transform().position();
        auto hit = w.physics().raycast({p.x, 30, p.z}, {0, -1, 0}, 60);
        ASSERT_TRUE(hit.has_value()) << s.object->name;
        EXPECT_EQ(hit->collider.get(), s.collider) << s.object->name << " is met by " << hit->collider->object().name;
        // A ray meets a small box a few millimetres off its face (Bullet casts convex shapes by
        // approximation); a stale pose would be off by a metre.
        EXPECT_NEAR(hit->point.y, p.y + s.top, 0.01f) << s.object->name;
        const Vec3 old = before[i];
        if (std::abs(old.x - p.x) + std::abs(old.z - p.z) < 1.5f) continue;
        auto left = w.physics().raycast({old.x, 30, old.z}, {0, -1, 0}, 60);
        EXPECT_TRUE(!left || left->collider.get() != s.collider) << s.object->name << " is still met where it was";
    }
}

}  // namespace

TEST(PhysicsMovedColliders, QueriesBetweenStepsSeeExactlyTheNewPosesOfWhatMoved) {
    PhysicsTestWorld w;
    w.frameTime = 0.02f;
    std::vector<Shape> shapes;
    std::vector<SceneObject*> posts;
    // Level geometry (one Bullet object each) and loose props (each its own group), side by side.
    for (int i = 0; i < 48; ++i) {
        SceneObject& o = w.sphere("Post" + std::to_string(i), {3.0f * float(i % 8), 0, 3.0f * float(i / 8)}, 0.4f);
        o.getComponent<SphereCollider>()->navigationStatic = i % 2 == 0;
        posts.push_back(&o);
        shapes.push_back({&o, o.getComponent<Collider>(), 0.4f});
    }
    // A character: a body with a head below it in the tree, one group.
    SceneObject& character = w.box("Character", {30, 0, 0}, {0.8f, 1, 0.8f});
    SceneObject& head = w.sphere("Head", {30, 0.5f, 0.9f}, 0.3f, &character);
    // A rack that carries no collider itself, holding two.
    SceneObject& rack = w.create("Rack");
    rack.transform().setPosition({30, 0, 6});
    SceneObject& rackA = w.box("RackA", {29, 0, 6}, {0.5f, 0.5f, 0.5f}, &rack);
    SceneObject& rackB = w.box("RackB", {31, 0, 6}, {0.5f, 0.5f, 0.5f}, &rack);
    SceneObject& loose = w.sphere("Loose", {30, 0, 12}, 0.35f);
    // A kinematic body carrying a box below it.
    SceneObject& cart = w.create("Cart");
    cart.transform().setPosition({36, 0, 0});
    cart.add<RigidBody>().isKinematic = true;
    SceneObject& cartBox = w.box("CartBox", {36, 0.5f, 0}, {1, 0.4f, 1}, &cart);
    for (auto [o, top] : std::vector<std::pair<SceneObject*, float>>{
             {&character, 0.5f}, {&head, 0.3f}, {&rackA, 0.25f}, {&rackB, 0.25f}, {&loose, 0.35f}, {&cartBox, 0.2f}})
        shapes.push_back({o, o->getComponent<Collider>(), top});
    w.step();

    struct Phase {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Phase> phases = {
        {"nothing moved", [] {}},
        {"a few posts of either kind moved",
         [&] {
             for (int i : {3, 17, 40, 41}) {
                 const Vec3 p = posts[std::size_t(i)]->transform().position();
                 posts[std::size_t(i)]->transform().setPosition({p.x, 2, p.z + 1.5f});
             }
         }},
        {"a character moved with its head", [&] { character.transform().setPosition({33, 1, 3}); }},
        {"a head moved alone", [&] { head.transform().setLocalPosition({0, 0.5f, -0.9f}); }},
        {"a rack without a collider moved and turned",
         [&] {
             rack.transform().setPosition({30, 0, 9});
             rack.transform().setRotation(Quat::euler(0, 90, 0));
         }},
        {"an object re-parented under the character", [&] { loose.setParent(&character, false); }},
        {"the new parent moved", [&] { character.transform().setPosition({36, 0, 4}); }},
        {"a kinematic body moved with its box", [&] { cart.transform().setPosition({40, 0, 0}); }},
        {"an object re-parented back to the root",
         [&] {
             loose.setParent(nullptr, false);
             loose.transform().setPosition({30, 0, 14});
         }},
        {"most posts moved",
         [&] {
             for (SceneObject* o : posts) {
                 const Vec3 p = o->transform().position();
                 o->transform().setPosition({p.x, p.y + 1, p.z});
             }
         }},
        {"one post moved back", [&] { posts[3]->transform().setPosition({9, 0, 0}); }},
    };
    for (const Phase& ph : phases) {
        SCOPED_TRACE(ph.what);
        std::vector<Vec3> before;
        for (const Shape& s : shapes) before.push_back(s.object->transform().position());
        ph.change();
        expectFoundWhereTheyAre(w, shapes, before);
        // A second look without a change in between sees the same.
        expectFoundWhereTheyAre(w, shapes, before);
    }
    // And a step taken after all of it leaves everything where the queries found it.
    std::vector<Vec3> before;
    for (const Shape& s : shapes) before.push_back(s.object->transform().position());
    w.step();
    expectFoundWhereTheyAre(w, shapes, before);
}

TEST(PhysicsMovedColliders, AShapeChangedWithoutAMoveIsTakenUpAtTheNextStep) {
    // Query syncs visit only what moved; a step also looks at the fields of what did not.
    PhysicsTestWorld w;
    w.frameTime = 0.02f;
    SceneObject& ball = w.sphere("Ball", {0, 0, 0}, 0.5f);
    SceneObject& other = w.sphere("Other", {5, 0, 0}, 0.5f);
    w.step();
    ball.getComponent<SphereCollider>()->radius = 1.5f;
    other.transform().setPosition({6, 0, 0});
    w.step();
    auto hit = w.physics().raycast({0, 30, 0}, {0, -1, 0}, 60);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-3f);
    auto moved = w.physics().raycast({6, 30, 0}, {0, -1, 0}, 60);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->collider->object().name, "Other");
}
