// bench/physics/RaycastBench.cpp — 10,000 ray casts per frame through PhysicsWorld against the same
// casts made straight on a Bullet world holding the same shapes. The ratio of the two medians is the
// cost of our layer (layer masks, trigger choice, hit records with references, lazy sync check).
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

namespace {

constexpr int kRaysPerFrame = 10000;
constexpr float kRayLength = 60;

struct Shape {
    int kind;  // 0 box, 1 sphere, 2 capsule
    Vec3 position;
    Vec3 size;  // box: edges; sphere: x = radius; capsule: x = radius, y = height
    float yaw;
};

struct Ray {
    Vec3 origin, direction;
};

// A 200 × 200 m level: a floor and 1,500 crates, pillars and barrels, with 10,000 rays fired from
// head height in random directions, slightly downward or upward.
struct Level {
    std::vector<Shape> shapes;
    std::vector<Ray> rays;
    Level() {
        Random r(42);
        shapes.push_back({0, {0, -0.5f, 0}, {200, 1, 200}, 0});
        for (int i = 0; i < 1500; ++i) {
            const Vec3 p{r.range(-95.0f, 95.0f), 0, r.range(-95.0f, 95.0f)};
            const int kind = i % 3;
            if (kind == 0) {
                const Vec3 s{r.range(0.5f, 4.0f), r.range(0.5f, 3.0f), r.range(0.5f, 4.0f)};
                shapes.push_back({0, {p.x, s.y * 0.5f, p.z}, s, r.range(0.0f, 90.0f)});
            } else if (kind == 1) {
                const float rad = r.range(0.3f, 1.5f);
                shapes.push_back({1, {p.x, rad, p.z}, {rad, 0, 0}, 0});
            } else {
                const float rad = r.range(0.3f, 0.6f), h = r.range(1.5f, 2.5f);
                shapes.push_back({2, {p.x, h * 0.5f, p.z}, {rad, h, 0}, 0});
            }
        }
        for (int i = 0; i < kRaysPerFrame; ++i) {
            const Vec3 o{r.range(-90.0f, 90.0f), 1.6f, r.range(-90.0f, 90.0f)};
            const float yaw = r.range(0.0f, 360.0f), pitch = r.range(-10.0f, 10.0f);
            rays.push_back({o, Quat::euler(pitch, yaw, 0) * Vec3::forward()});
        }
    }
};

const Level& level() {
    static const Level l;
    return l;
}

struct OurWorld {
    World world{1};
    PhysicsWorld& physics;
    std::vector<SceneObject*> objects;
    OurWorld() : physics(world.system<PhysicsWorld>()) {
        for (const Shape& s : level().shapes) {
            SceneObject& o = world.create("Shape");
            o.transform().setPosition(s.position);
            o.transform().setEulerAngles({0, s.yaw, 0});
            if (s.kind == 0) {
                o.add<BoxCollider>().size = s.size;
            } else if (s.kind == 1) {
                o.add<SphereCollider>().radius = s.size.x;
            } else {
                auto& c = o.add<CapsuleCollider>();
                c.radius = s.size.x;
                c.height = s.size.y;
            }
            objects.push_back(&o);
        }
        physics.syncTransforms();
    }
};

struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    BulletWorld() {
        for (const Shape& s : level().shapes) {
            btCollisionShape* shape = nullptr;
            if (s.kind == 0)
                shape = new btBoxShape(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f);
            else if (s.kind == 1)
                shape = new btSphereShape(s.size.x);
            else
                shape = new btCapsuleShape(s.size.x, std::max(0.0f, s.size.y - 2 * s.size.x));
            shapes.emplace_back(shape);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape);
            const Quat q = Quat::euler(0, s.yaw, 0);
            o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(s.position.x, s.position.y, s.position.z)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            dynamics.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        // Boxes as addCollisionObject makes them, as in PhysicsWorld (updateAabbs would fatten them).
    }
};

void BM_RaycastsThroughPhysicsWorld(benchmark::State& state) {
    OurWorld w;
    const auto& rays = level().rays;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays)
            if (auto h = w.physics.raycast(r.origin, r.direction, kRayLength)) {
                benchmark::DoNotOptimize(h->distance);
                ++hits;
            }
    }
    state.counters["hits"] = hits;
    state.counters["rays/s"] = benchmark::Counter(double(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RaycastsStraightOnBullet(benchmark::State& state) {
    BulletWorld w;
    const auto& rays = level().rays;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays) {
            const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
            // The end point worked out as PhysicsWorld does, so both cast exactly the same segment.
            const Vec3 end = r.origin + (r.direction / r.direction.magnitude()) * kRayLength;
            const btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            w.dynamics.rayTest(from, to, cb);
            if (cb.hasHit()) {
                benchmark::DoNotOptimize(cb.m_hitPointWorld);
                ++hits;
            }
        }
    }
    state.counters["hits"] = hits;
    state.counters["rays/s"] = benchmark::Counter(double(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The same frame after one object moved: the first cast brings every moved transform into Bullet.
void BM_RaycastsThroughPhysicsWorldAfterAMove(benchmark::State& state) {
    OurWorld w;
    const auto& rays = level().rays;
    SceneObject* mover = w.objects[1];
    float x = 0;
    for (auto _ : state) {
        x = x > 1 ? 0 : x + 0.01f;
        mover->transform().setPosition({x, 1, 0});
        for (const Ray& r : rays) benchmark::DoNotOptimize(w.physics.raycast(r.origin, r.direction, kRayLength));
    }
}

// What a query's sync costs when `moved` of 20,000 characters (a body capsule with a head sphere
// below it, as the zombies have) moved since the last one: the timed part is the first cast after
// the moves (the sync and one short ray), not the moves.
void BM_SyncAfterMoves(benchmark::State& state) {
    const int moved = int(state.range(0));
    World world{1};
    PhysicsWorld& physics = world.system<PhysicsWorld>();
    std::vector<SceneObject*> bodies;
    for (int i = 0; i < 20000; ++i) {
        SceneObject& o = world.create("Body");
        o.transform().setPosition({float(i % 200) * 2, 0, float(i / 200) * 2});
        o.add<CapsuleCollider>().radius = 0.4f;
        SceneObject& head = world.create("Head", &o);
        head.transform().setLocalPosition({0, 1.6f, 0});
        head.add<SphereCollider>().radius = 0.2f;
        bodies.push_back(&o);
    }
    physics.syncTransforms();
    float y = 0;
    for (auto _ : state) {
        state.PauseTiming();
        y = y > 1 ? 0 : y + 0.01f;
        // Spread over the crowd, as agents moving here and there are.
        for (int k = 0; k < moved; ++k) {
            SceneObject* o = bodies[std::size_t(k) * bodies.size() / std::size_t(moved)];
            const Vec3 p = o->transform().position();
            o->transform().setPosition({p.x, y, p.z});
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(physics.raycast({-5, 50, -5}, {0, 1, 0}, 1));
    }
}

}  // namespace

BENCHMARK(BM_RaycastsThroughPhysicsWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastsStraightOnBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastsThroughPhysicsWorldAfterAMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncAfterMoves)->ArgName("moved")->Arg(0)->Arg(10)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
