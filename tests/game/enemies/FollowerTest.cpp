// The sight follower (registered as "zombie"): it sets off after its player only once he was inside
// its sight sphere, within its field of view and in plain view; it keeps following after he leaves
// the sphere, and only a later look that fails clears the flag.
#include <gtest/gtest.h>

#include "game/enemies/Follower.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "tests/game/enemies/EnemyArena.h"

namespace {

struct Watch : EnemyArena {
    SceneObject& follower = w.create("Follower");
    Follower* z = nullptr;
    NavAgent* nav = nullptr;
    SceneObject* playerObject = nullptr;

    Watch() : EnemyArena(80) {
        follower.transform().setPosition({0, 0.9f, 0});
        nav = &follower.add<NavAgent>();
        nav->baseOffset = 0.9f;
        auto& sight = follower.add<SphereCollider>();
        sight.isTrigger = true;
        sight.radius = 10;
        z = &follower.add<Follower>();
        playerObject = &walker("Player", {0, 0.9f, 30});
        z->player = *playerObject;
        w.simulate(0.1f);
    }
    /// A character like the player: a capsule that static triggers notice.
    SceneObject& walker(const char* name, Vec3 at) {
        auto& o = w.create(name);
        o.transform().setPosition(at);
        auto& c = o.add<CharacterController>();
        c.radius = 0.4f;
        c.height = 1.8f;
        return o;
    }
    /// A solid box to hide behind.
    SceneObject& body(const char* name, Vec3 at, Vec3 size = {1, 1, 1}) {
        auto& o = w.create(name);
        o.transform().setPosition(at);
        o.add<BoxCollider>().size = size;
        return o;
    }
    void movePlayer(Vec3 at) {
        playerObject->transform().setPosition(at);
        w.simulate(0.1f);
    }
};

}  // namespace

TEST(Follower, SeesThePlayerOnlyInsideTheSphereWithinTheConeAndInPlainView) {
    struct Case {
        const char* what;
        Vec3 at;
        bool wall;
        bool seen;
    };
    for (Case k : {Case{"ahead", {0, 0.9f, 6}, false, true}, Case{"50 degrees off", {4.6f, 0.9f, 3.86f}, false, true},
                   Case{"60 degrees off", {5.2f, 0.9f, 3.0f}, false, false},
                   Case{"behind", {0, 0.9f, -6}, false, false}, Case{"outside the sphere", {0, 0.9f, 14}, false, false},
                   Case{"behind a wall", {0, 0.9f, 6}, true, false}}) {
        SCOPED_TRACE(k.what);
        Watch s;
        if (k.wall) s.body("Wall", {0, 1, 3}, {4, 2, 0.5f});
        s.movePlayer(k.at);
        EXPECT_EQ(s.z->playerInSight, k.seen);
        s.w.step();
        EXPECT_EQ(s.nav->hasPath() || s.nav->pathPending(), k.seen);
    }
}

TEST(Follower, KeepsFollowingOutsideTheSphereUntilALaterLookFails) {
    Watch s;
    s.movePlayer({0, 0.9f, 6});
    ASSERT_TRUE(s.z->playerInSight);
    s.movePlayer({20, 0.9f, 20});  // out of the sphere: nothing looks again
    EXPECT_TRUE(s.z->playerInSight);
    EXPECT_EQ(s.nav->destination(), s.playerObject->transform().position());
    s.movePlayer({-25, 0.9f, 15});
    EXPECT_EQ(s.nav->destination(), s.playerObject->transform().position());
    // Back inside the sphere, but behind it: the look fails and clears the flag.
    const Vec3 own = s.follower.transform().position();
    const Vec3 back = own - s.follower.transform().forward() * 5;
    s.movePlayer({back.x, 0.9f, back.z});
    EXPECT_FALSE(s.z->playerInSight);
}

TEST(Follower, IgnoresEverythingButItsPlayer) {
    Watch s;
    auto& other = s.walker("Stranger", {0, 0.9f, 5});
    s.w.simulate(0.2f);
    EXPECT_FALSE(s.z->playerInSight);
    s.movePlayer({1.5f, 0.9f, 7});
    ASSERT_TRUE(s.z->playerInSight);
    // Something else in view does not clear the flag either.
    other.transform().setPosition({-2, 0.9f, -4});
    s.w.simulate(0.2f);
    EXPECT_TRUE(s.z->playerInSight);
}
