// game/enemies/Pursuer.cpp
#include "game/enemies/Pursuer.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/Vec.h"
#include "platform/render/MinimapMarker.h"
#include "platform/render/RenderSystem.h"

float Pursuer::GetDistanceFrom(Vec3 src, Vec3 dist) { return distance(src, dist); }

float Pursuer::GetActualDistanceFromTarget() const {
    const SceneObject* t = target.get();
    return t ? GetDistanceFrom(t->transform().position(), transform().position()) : 0.0f;
}

float Pursuer::refreshPeriod(float distance) {
    if (distance <= 40) return 2;
    if (distance <= 60) return 3;
    if (distance <= 80) return 4;
    return 5;
}

void Pursuer::start() {
    animator = getComponent<Animator>();
    healthManager = getComponent<HealthManager>();
    agent = getComponent<NavAgent>();
    audioSource = getComponent<AudioSource>();
    // Nothing here uses the bootstrap; a level without one still has working zombies.
    SceneObject* gm = world().find("GameManager");
    // Found by its registered name: the bootstrap sits above this folder.
    networkManager = gm ? findComponentByTypeName(*gm, "NetworkManager") : nullptr;
}

void Pursuer::prepareUpdate() {
    if (!shouldUpdate) return;
    const SceneObject* goal = target.get();
    m_sight.goal = goal;
    if (!goal) return;
    m_sight.at = goal->transform().position();
    m_sight.own = transform().position();
    m_sight.forward = transform().forward();
    m_sight.distance = GetDistanceFrom(m_sight.at, m_sight.own);
    m_sight.offAxis = angle(m_sight.at - m_sight.own, m_sight.forward);
    m_sight.aimed = true;
}

float Pursuer::distanceTo(const SceneObject& goal) {
    // Other updates may have run since the preparation (or the last look): the target, its
    // position or this zombie's own may have changed meanwhile.
    const Vec3 at = goal.transform().position();
    const Vec3 own = transform().position();
    if (m_sight.goal != &goal || !(m_sight.at == at) || !(m_sight.own == own)) {
        m_sight.goal = &goal;
        m_sight.at = at;
        m_sight.own = own;
        m_sight.distance = GetDistanceFrom(at, own);
        m_sight.aimed = false;
    }
    return m_sight.distance;
}

const Pursuer::Sight& Pursuer::aimAt(const SceneObject& goal) {
    distanceTo(goal);
    const Vec3 forward = transform().forward();
    if (!m_sight.aimed || !(m_sight.forward == forward)) {
        m_sight.forward = forward;
        m_sight.offAxis = angle(m_sight.at - m_sight.own, forward);
        m_sight.aimed = true;
    }
    return m_sight;
}

void Pursuer::update() {
    if (!shouldUpdate) return;
    refreshTarget();
    if (const HealthManager* hm = healthManager.get(); hm && hm->IsDead()) {
        die();
        return;
    }
    // A pursuer never given a target (or whose target is gone) has nothing to walk to or strike.
    SceneObject* goal = target.get();
    if (!goal) return;
    NavAgent* nav = agent.get();
    if (!isAttacking) {
        const float d = distanceTo(*goal);
        if (d <= kNearRange) {
            if (distanceRefresh) stopRoutine(distanceRefresh);
            distanceRefresh = {};
            isInLateUpdate = false;
            if (nav) nav->setDestination(m_sight.at, Destination::Shared);
        } else if (!isInLateUpdate) {
            distanceRefresh = startRoutine(LateDistanceUpdate(refreshPeriod(d)), "LateDistanceUpdate");
        }
    }
    if (Animator* a = animator.get()) a->setFloat("SpeedMultiplier", nav ? nav->speed : 0.0f);
    if (nav && !nav->pathPending()) CheckAttack();
}

Routine Pursuer::LateDistanceUpdate(float duration) {
    isInLateUpdate = true;
    // The target may move on meanwhile: a distant zombie walks to where it was, up to 5 s ago.
    // The whole horde hunts the same target, so its way is planned once for all of them.
    if (NavAgent* nav = agent.get())
        if (const SceneObject* goal = target.get())
            nav->setDestination(goal->transform().position(), Destination::Shared);
    co_await waitSeconds(duration);
    isInLateUpdate = false;
    distanceRefresh = {};
}

void Pursuer::CheckAttack() {
    SceneObject* goal = target.get();
    if (!goal) return;
    const Sight& seen = aimAt(*goal);
    const Vec3 own = seen.own;
    const float d = seen.distance;
    if (seen.offAxis > kStrikeCone) return;
    if (d > kStrikeRange || isAttacking) return;
    isAttacking = true;
    shouldChase = false;
    if (NavAgent* nav = agent.get()) {
        origSpeed = nav->speed;
        nav->speed = 0;
    }
    if (AudioSource* s = audioSource.get()) s->playOneShot(attackSound);
    if (Animator* a = animator.get()) a->setTrigger("Attack");
    // The damage lands as the strike starts, not at a frame of the animation. A target that is
    // already dead is struck all the same; its holder ignores the damage.
    if (HealthManager* victim = goal->getComponent<HealthManager>()) {
        victim->ApplyDamage(damage);
        // Drawing only: the edge of the player's screen shows where the blow came from.
        if (victim->isPlayer) world().system<RenderSystem>().reportStrike(own);
        strikeLanded();
    }
    startRoutine(ResetAttacking(), "ResetAttacking");
}

Routine Pursuer::ResetAttacking() {
    co_await waitSeconds(kRecoverySeconds);
    isAttacking = false;
    shouldChase = true;
    // A zombie that died meanwhile has no agent any more and stays where it fell.
    const HealthManager* hm = healthManager.get();
    if (hm && hm->IsDead()) co_return;
    if (NavAgent* nav = agent.get()) nav->speed = origSpeed;
}

void Pursuer::die() {
    shouldUpdate = false;
    shouldChase = false;
    if (AudioSource* s = audioSource.get()) s->playOneShot(deathSound);
    if (NavAgent* nav = agent.get()) world().destroy(*nav);
    // The agent leaves the crowd at once but lives to the end of the frame: forget it now so
    // that no routine of this zombie reaches it afterwards.
    agent = nullptr;
    // The body lies on for a while; the minimap shows the living only.
    if (MinimapMarker* mark = object().getComponent<MinimapMarker>()) mark->enabled = false;
    startRoutine(removeBody(), "removeBody");
}

Routine Pursuer::removeBody() {
    co_await waitSeconds(kRemovalSeconds);
    world().destroy(object());
}
