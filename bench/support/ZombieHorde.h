// bench/support/ZombieHorde.h — the chase benchmarks' horde: `count` copies of the shipped "Zombie"
// template at seeded random free spots of the chase level, each hunting `player` at the speeds
// the benchmarks compare at (1.5 m/s, 200 °/s), with or without the template's colliders.
#pragma once
#include "bench/navigation/ChaseLevel.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "game/enemies/Chasing.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Template.h"

/// The chase level in `world`: its floor and boxes as static navigation geometry under "Level", as
/// a scene file gives them, and the navigation mesh built from them.
inline void buildChaseLevel(World& world, const ChaseLevel& level) {
    SceneObject& geometry = world.create("Level");
    auto addBox = [&](Vec3 lo, Vec3 hi) {
        SceneObject& b = world.create("Box", &geometry);
        b.transform().setPosition((lo + hi) * 0.5f);
        auto& c = b.add<BoxCollider>();
        c.size = hi - lo;
        c.navigationStatic = true;
    };
    addBox({-ChaseLevel::kHalfSize, -1.0f, -ChaseLevel::kHalfSize}, {ChaseLevel::kHalfSize, 0.0f, ChaseLevel::kHalfSize});
    for (const auto& b : level.boxes) addBox(b.min, b.max);
    world.system<NavMesh>().rebuild();
}

inline void spawnZombieHorde(World& world, const Template& zombie, const ChaseLevel& level, int count, bool colliders,
                             SceneObject& player) {
    Random random(7);
    for (int i = 0; i < count; ++i) {
        Vec3 p;
        do {
            p = {random.range(-ChaseLevel::kHalfSize + 2, ChaseLevel::kHalfSize - 2), 0.9f,
                 random.range(-ChaseLevel::kHalfSize + 2, ChaseLevel::kHalfSize - 2)};
        } while (level.blocked(p.x, p.z, 1.0f));
        SceneObject& z = world.instantiate(zombie, p, Quat::euler(0, random.range(0.0f, 360.0f), 0));
        if (!colliders)
            for (Collider* c : z.getComponentsInChildren<Collider>()) world.destroy(*c);
        z.getComponent<Chasing>()->target = player;
        auto* nav = z.getComponent<NavAgent>();
        nav->speed = 1.5f;
        nav->angularSpeed = 200;
    }
}
