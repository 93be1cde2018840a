// kit/Health.cpp
#include "kit/Health.h"

#include <any>
#include <limits>

#include "kit/Respawner.h"
#include "kit/utils/ComponentExtensions.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "shooter/LevelCache.h"

namespace Fieldcraft {

using Utils::Action;
using Utils::ComponentExtensions;

// Turns hits, healing and death into changes of the whole-number health points. A hit runs from
// TakeDamage through DecrementHealth, which ends either in OnDie or in a restarted regeneration
// routine that climbs back through IncrementHealth. OnDie packs what the spawns need into a
// self-contained DeathSpawns value, runs it at once or after a delay, and hands the body to
// Respawner last. start() has to store nativeHealth before OnRespawn can restore it.
void Health::describe(TypeBuilder<Health>& t) {
    t.name("Health")
        .base<DamageHandler>()
        .field("immortal", &Health::immortal)
        .field("maxHealth", &Health::maxHealth).range(0, 1000000)  // kept far from the top of an int
        .field("currentHealth", &Health::currentHealth).range(0, 1000000)
        .field("regeneration", &Health::regeneration)
        .field("regAmount", &Health::regAmount).range(0, 1000000)
        .field("regDelay", &Health::regDelay)
        .field("regInterval", &Health::regInterval)
        .field("spawnObjectsDelay", &Health::spawnObjectsDelay)
        .field("destroyBodyDelay", &Health::destroyBodyDelay)
        .field("deathObjects", &Health::deathObjects)
        .field("dropOnlyOnePickup", &Health::dropOnlyOnePickup)
        .field("deathDrops", &Health::deathDrops)
        .field("OnDamage", &Health::OnDamage)
        .field("OnDead", &Health::OnDead)
        .handler("OnRespawn", &Health::OnRespawn);
}
ZS_COMPONENT(Health);

namespace {

/// What the death spawns need, taken at the moment of death: the body may be gone when a delayed
/// spawn runs, so nothing here points into it.
struct DeathSpawns {
    World* world;
    std::vector<TemplateRef> objects;
    std::vector<TemplateRef> drops;
    bool onlyOne;
    Ref<DamageHandler> owner;
    Vec3 point;

    void operator()() const {
        World& w = *world;
        for (const TemplateRef& t : objects) {
            if (!t) continue;
            SceneObject& copy = w.instantiate(*t, point, w.random().rotation());
            LevelCache::add(copy);
            // Sent before OnSpawn, so a copy that acts on spawning has already been told the owner
            // of the last damage.
            copy.sendMessage("SetOwner", std::any(owner));
            copy.sendMessage("OnSpawn");
        }
        for (const TemplateRef& t : drops) {
            if (!t) continue;
            // Drawn in this order: up, sideways, forward, then the rotation.
            const float up = w.random().range(0.0f, 1.0f);
            const float side = w.random().range(-1.0f, 1.0f);
            const float forward = w.random().range(-1.0f, 1.0f);
            // Drawn ahead of the call because C++ leaves the evaluation order of call arguments
            // open.
            const Quat rot = w.random().rotation();
            SceneObject* copy = ComponentExtensions::SpawnCopy(w, t, point + Vec3{side, up, forward}, rot);
            if (!copy) continue;
            LevelCache::add(*copy);
            copy->sendMessage("OnSpawn");
            // Reached only after a real copy: from an empty entry, A and B, only A drops.
            if (onlyOne) break;
        }
    }
};

}  // namespace

void Health::start() {
    nativeHealth = currentHealth;
    if (isAlive() && regeneration && currentHealth < maxHealth)
        startRoutine(StartRegeneration(), kRegenerationRoutine);
}

void Health::TakeDamage(DamageRecord record) {
    if (!record) return;
    // Read first, because the record is moved away on the next line.
    const float raw = record->damage;
    DamageHandler::TakeDamage(std::move(record));
    DecrementHealth(CalcDamage(raw));
    // On a killing hit OnDead has already fired by now, from inside DecrementHealth.
    OnDamage.invoke(*this);
}

int Health::HealthInPercent() const {
    if (maxHealth <= 0) return 0;
    // Divided as floats, since int division would give 0 below full health. 1 of 300 still rounds
    // to 0 while alive.
    return roundToInt(float(currentHealth) / float(maxHealth) * 100.0f);
}

bool Health::IncrementHealth(int amount) {
    if (currentHealth < maxHealth && amount > 0) {
        // A partial gain counts as success: 95 + 10 under a maximum of 100 gives 100 and true.
        currentHealth = std::min(maxHealth, addSat(currentHealth, amount));
        return true;
    }
    return false;
}

bool Health::DecrementHealth(int damage) {
    if (immortal) return false;
    if (damage <= 0 || !isAlive()) return false;
    currentHealth = std::max(0, subSat(currentHealth, damage));
    if (!isAlive())
        OnDie();
    else if (regeneration)
        restartRegeneration();
    return true;
}

void Health::restartRegeneration() {
    // Stopping first makes each hit start the regDelay wait over.
    stopRoutine(std::string_view(kRegenerationRoutine));
    // A body switched off (waiting for its respawn) cannot carry a routine; it regenerates from
    // the next hit after it is back.
    if (object().activeInHierarchy()) startRoutine(StartRegeneration(), kRegenerationRoutine);
}

Routine Health::StartRegeneration() {
    if (regDelay > 0) co_await waitSeconds(regDelay);
    float elapsed = 0;
    bool stepped = true;
    for (;;) {
        elapsed += world().clock().deltaTime();
        // The overshoot is dropped, so steps fall on whole frames: at 0.5 s a frame and an
        // interval of 1.25, one comes every 1.5 s.
        if (elapsed > RegInterval()) {
            elapsed = 0;
            stepped = IncrementHealth(RegAmount());
        }
        co_await nextFrame();
        // Ends one frame after a step that added nothing, so the routine runs one more interval
        // after health becomes full.
        if (!stepped) co_return;
    }
}

void Health::OnRespawn() { currentHealth = nativeHealth; }

void Health::OnDie() {
    if (regeneration) stopRoutine(std::string_view(kRegenerationRoutine));
    // Taken before OnDead, whose listeners may move the body.
    const Vec3 point = transform().position() + Vec3{0, 0.15f, 0};
    OnDead.invoke(*this);
    DamageRecord last = lastDamage();
    // The owner stays empty when health was removed without any damage record.
    DeathSpawns spawns{&world(), deathObjects, deathDrops, dropOnlyOnePickup,
                       last ? last->owner : Ref<DamageHandler>(), point};
    if (spawnObjectsDelay > 0)
        ComponentExtensions::RunAction(*this, Action(spawns), spawnObjectsDelay);
    else
        spawns();
    Respawner::StartRespawn(object(), destroyBodyDelay);
}

}  // namespace Fieldcraft
