// A warm level frame takes nothing from the heap: zombies hunting and striking the player, their
// strike and groan voices starting on the silent backend, routines waiting out the recoveries,
// the crowd and the colliders moving. Every table such a frame writes keeps its room, so once the
// level has run a while, frames only reuse. This binary counts every operator new of the process
// (its own replacement, in this binary only), so the count is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/navigation/ChaseLevel.h"
#include "bench/support/CountingNew.h"
#include "bench/support/ZombieHorde.h"
#include "game/GameTypes.h"
#include "game/enemies/Chasing.h"
#include "game/services/HealthManager.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Asset.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Template.h"


namespace {

struct Case {
    const char* name;
    int zombies;
    bool colliders;
    bool walking;  ///< the player walks the chase circle (zombies follow, corridors replan)
};

struct Outcome {
    long allocations = 0;
    int voicesStarted = 0;  ///< during the counted frames
    float healthTaken = 0;  ///< by the player during the counted frames
};

Outcome runWarmLevel(const Case& c, int warmFrames, int countedFrames) {
    static bool registered = false;
    if (!registered) {
        registerPlatformTypes(TypeRegistry::instance());
        registerGameTypes(TypeRegistry::instance());
        registered = true;
    }
    Outcome out;
    World world{99};
    world.frameTime = 1.0f / 60.0f;
    world.updateThreads = 1;
    world.system<PhysicsWorld>();
    AudioSystem& audio = world.system<AudioSystem>();
    static const ChaseLevel level;
    buildChaseLevel(world, level);
    NavMesh& nav = world.system<NavMesh>();
    nav.crowdThreads = 1;

    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    std::string error;
    auto zombie = assets.load<Template>("templates/zombie.json", error);
    EXPECT_TRUE(zombie) << error;
    if (!zombie) return out;
    SceneObject& player = world.create("Player");
    player.tag = "Player";
    auto& health = player.add<HealthManager>();
    constexpr float kFullHealth = 1e5f;  // small enough that a strike of 15 shows in a float
    health.SetHealth(kFullHealth);
    const Vec3 start{ChaseLevel::kCircleRadius, 0.9f, 0};
    player.transform().setPosition(start);
    // The horde close around him, so that they strike within the warm-up.
    Random random(5);
    for (int i = 0; i < c.zombies; ++i) {
        Vec3 p;
        do {
            const float a = random.range(0.0f, 6.2831853f), r = random.range(3.0f, 10.0f);
            p = start + Vec3{std::cos(a) * r, 0, std::sin(a) * r};
        } while (level.blocked(p.x, p.z, 1.0f));
        SceneObject& z = world.instantiate(*zombie, p, Quat::euler(0, random.range(0.0f, 360.0f), 0));
        if (!c.colliders)
            for (Collider* col : z.getComponentsInChildren<Collider>()) world.destroy(*col);
        z.getComponent<Chasing>()->target = player;
    }

    float angle = 0;
    auto frame = [&] {
        if (c.walking) {
            angle += 1.5f / ChaseLevel::kCircleRadius / 60.0f;
            player.transform().setPosition(
                {ChaseLevel::kCircleRadius * std::cos(angle), 0.9f, ChaseLevel::kCircleRadius * std::sin(angle)});
        }
        world.step();
    };
    for (int f = 0; f < warmFrames; ++f) frame();
    const float from = world.clock().time();
    const float healthBefore = health.health();
    const long before = counting_new::allocations.load();
    for (int f = 0; f < countedFrames; ++f) frame();
    out.allocations = counting_new::allocations.load() - before;
    out.healthTaken = healthBefore - health.health();
    for (const auto& e : audio.silent()->journal()) out.voicesStarted += e.time >= from;
    return out;
}

}  // namespace

TEST(WarmFrame, AllocatesNothingWhileZombiesStrikeAndSound) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer routine frames come from plain new, so that misuse is caught";
#endif
    const Case cases[] = {
        {"standing, colliders", 16, true, false},
        {"standing, no colliders", 16, false, false},
        {"walking, colliders", 40, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 30 s to reach him and strike a few times (every table and routine frame list then has
        // its room), 10 s counted.
        const Outcome o = runWarmLevel(c, 1800, 600);
        EXPECT_EQ(o.allocations, 0);
        // The frames did what they are meant to exercise.
        EXPECT_GT(o.voicesStarted, 0);
        // He outwalks them: strikes are the standing cases'.
        if (!c.walking) {
            EXPECT_GT(o.healthTaken, 0);
        }
    }
}
