// A level frame with a horde big enough that navigation's passes go over several threads: the
// same frames on one thread and on seven must leave every zombie where the other run left it,
// with the same health, and log the same lines. The player walks the chase level's circle and
// shoots along his heading, so zombies strike, are hit, die and are removed on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/navigation/ChaseLevel.h"
#include "bench/support/ZombieHorde.h"
#include "game/GameTypes.h"
#include "game/enemies/Chasing.h"
#include "game/services/HealthManager.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Template.h"

namespace {

struct Zombie {
    std::uint64_t id;  ///< spawn order
    Vec3 position;
    float health;
    bool operator==(const Zombie&) const = default;
};

struct Outcome {
    std::vector<Zombie> zombies;
    float playerHealth = 0;
    int shotsLanded = 0;
    std::vector<std::string> log;
};

Outcome runHorde(int threads, int count, int frames) {
    static bool registered = false;
    if (!registered) {
        registerPlatformTypes(TypeRegistry::instance());
        registerGameTypes(TypeRegistry::instance());
        registered = true;
    }
    LogCapture log;
    Outcome out;
    World world{20240601};
    world.frameTime = 1.0f / 60.0f;
    world.system<PhysicsWorld>();
    static const ChaseLevel level;
    buildChaseLevel(world, level);
    NavMesh& nav = world.system<NavMesh>();
    nav.crowdThreads = threads;
    world.updateThreads = threads;

    Assets assets{{Application::defaultDataDir(), Application::defaultGeneratedDir()}};
    std::string error;
    auto zombie = assets.load<Template>("templates/zombie.json", error);
    EXPECT_TRUE(zombie) << error;
    if (!zombie) return out;
    SceneObject& player = world.create("Player");
    player.tag = "Player";
    auto& hm = player.add<HealthManager>();
    hm.SetHealth(1e6f);
    spawnZombieHorde(world, *zombie, level, count, true, player);
    std::vector<Ref<SceneObject>> horde;
    std::vector<Ref<HealthManager>> healths;
    for (Chasing* c : world.findComponents<Chasing>()) {
        horde.emplace_back(c->object());
        healths.emplace_back(c->getComponent<HealthManager>());
    }
    EXPECT_EQ(int(horde.size()), count);

    float angle = 0;
    for (int f = 0; f < frames; ++f) {
        angle += 3.0f / ChaseLevel::kCircleRadius / 60.0f;
        const Vec3 at{ChaseLevel::kCircleRadius * std::cos(angle), 0.9f, ChaseLevel::kCircleRadius * std::sin(angle)};
        player.transform().setPosition(at);
        if (f % 6 == 0) {
            // A shot along his heading: 40 damage to the zombie it meets.
            const Vec3 heading{-std::sin(angle), 0, std::cos(angle)};
            if (auto hit = world.system<PhysicsWorld>().raycast(at + Vec3{0, 0.7f, 0} + heading * 0.5f, heading, 50.0f))
                if (SceneObject* o = hit->object.get())
                    if (HealthManager* h = o->root()->getComponent<HealthManager>(); h && h != &hm) {
                        h->ApplyDamage(40);
                        ++out.shotsLanded;
                    }
        }
        world.step();
    }
    for (std::size_t i = 0; i < horde.size(); ++i) {
        SceneObject* z = horde[i].get();
        const HealthManager* h = healths[i].get();
        out.zombies.push_back({i, z ? z->transform().position() : Vec3{-1e9f, 0, 0}, h ? h->health() : -1e9f});
    }
    out.playerHealth = hm.health();
    for (const auto& line : log.lines()) out.log.push_back(line.text);
    return out;
}

}  // namespace

TEST(Horde, ALevelFrameGivesTheSameZombiesAndLogOnOneThreadOrSeven) {
    // Above the size from which navigation spreads its passes over the threads.
    constexpr int kZombies = 900;
    constexpr int kFrames = 600;
    const Outcome one = runHorde(1, kZombies, kFrames);
    const Outcome seven = runHorde(7, kZombies, kFrames);
    ASSERT_EQ(one.zombies.size(), std::size_t(kZombies));
    ASSERT_EQ(seven.zombies.size(), one.zombies.size());
    int moved = 0;
    for (std::size_t i = 0; i < one.zombies.size(); ++i) {
        const Zombie& a = one.zombies[i];
        const Zombie& b = seven.zombies[i];
        ASSERT_EQ(a.position.x, b.position.x) << "zombie " << i;
        ASSERT_EQ(a.position.y, b.position.y) << "zombie " << i;
        ASSERT_EQ(a.position.z, b.position.z) << "zombie " << i;
        ASSERT_EQ(a.health, b.health) << "zombie " << i;
        moved += a.position.y > -1e8f;
    }
    EXPECT_EQ(one.playerHealth, seven.playerHealth);
    EXPECT_EQ(one.shotsLanded, seven.shotsLanded);
    EXPECT_EQ(one.log, seven.log);
    // The run did what it is meant to exercise: zombies struck the player and shots landed.
    EXPECT_LT(one.playerHealth, 1e6f);
    EXPECT_GT(one.shotsLanded, 0);
    EXPECT_GT(moved, 0);
}
