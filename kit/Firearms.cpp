// kit/Firearms.cpp
#include "kit/Firearms.h"

#include <fmt/format.h>

#include <algorithm>

#include "kit/FirstPersonWeaponSway.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "shooter/AmmoBackpack.h"
#include "shooter/HudWeaponDisplay.h"
#include "shooter/Projectile.h"
#include "shooter/WeaponHolder.h"

namespace Fieldcraft {

// Turns a trigger pull into spawned projectiles, counted ammunition and effects. The first stage
// decides between firing, a dry click and a reload; the second spends the round and starts the
// flash; the final one spawns the projectiles and reloads an emptied magazine. Rounds live in the
// slot chosen by projectileIndex, and a reload moves them there from the backpack. isReloading
// joins these paths: it holds back the player's shots and a second reload until PlayReload ends.
void Firearms::ProjectileSlot::describe(TypeBuilder<ProjectileSlot>& t) {
    t.name("ProjectileSlot")
        .field("ammoIndex", &ProjectileSlot::ammoIndex).range(0, 63)  // a backpack grows to the index it is given
        .field("currentAmmo", &ProjectileSlot::currentAmmo).range(0, 10000)  // summed with the reserve on a reload
        .field("projectileObject", &ProjectileSlot::projectileObject);
}

// The slot index, the muzzle's rest angles and the effect references are runtime state, so they
// are absent here; awake fills them in.
void Firearms::describe(TypeBuilder<Firearms>& t) {
    t.name("Firearms")
        .base<ShooterWeapon>()
        .field("infiniteAmmo", &Firearms::infiniteAmmo)
        .field("maxAmmo", &Firearms::maxAmmo).range(0, 10000)
        .field("addDamage", &Firearms::addDamage)
        .field("addSpeed", &Firearms::addSpeed)
        .field("dispersion", &Firearms::dispersion)
        .field("projectilesPerShot", &Firearms::projectilesPerShot).range(0, 64)  // each is an aim ray and an object
        .field("emptySFX", &Firearms::emptySFX)
        .field("reloadSFX", &Firearms::reloadSFX)
        .field("shelloutForce", &Firearms::shelloutForce)
        .field("shellOuter", &Firearms::shellOuter)
        .field("projectiles", &Firearms::projectiles);
}
ZS_COMPONENT(Firearms);

void Firearms::awake() {
    ShooterWeapon::awake();
    projectileIndex = 0;
    refuseWithoutSlots();
    ParticleSystem* particle = object().getComponentInChildren<ParticleSystem>(true);
    shotParticle = Ref<ParticleSystem>(particle);
    // The flash has to run once per shot: PlayVisualEffects restarts it, so it may neither start
    // by itself nor loop.
    if (particle) {
        particle->playOnAwake = false;
        particle->looping = false;
    }
    Light* light = object().getComponentInChildren<Light>(true);
    shotLight = Ref<Light>(light);
    if (light) light->enabled = false;
    // Rest angles of the muzzle; FinalStageShooting returns to them after each projectile, so that
    // the random turns of dispersion do not add up.
    if (Transform* muzzle = projectileOuter.get()) nativeOuterAngles = muzzle->localEulerAngles();
}

void Firearms::onEnable() {
    // The base's enable step only sets weaponReady; a firearm also forgets a reload cut short.
    weaponReady = true;
    isReloading = false;
}

bool Firearms::refuseWithoutSlots() const {
    if (!projectiles.empty()) return false;
    // A firearm with no projectile slot has nothing to count rounds in: it never fires. Said once.
    if (!m_reportedNoSlots) {
        m_reportedNoSlots = true;
        Log::error(fmt::format("{}: the firearm has no projectile slots and cannot fire", logName()));
    }
    return true;
}

// The owner's backpack wins; the weapon's own parents are searched only when there is no owner or
// the search from the owner finds none.
AmmoBackpack* Firearms::backpack() const {
    const DamageHandler* o = owner.get();
    if (o)
        if (AmmoBackpack* b = o->object().getComponentInParent<AmmoBackpack>()) return b;
    return object().getComponentInParent<AmmoBackpack>();
}

bool Firearms::reserveEmpty() const {
    const AmmoBackpack* b = backpack();
    return !b || !hasSlot() || b->isEmpty(currentSlot().ammoIndex);
}

int Firearms::reserveCount() const {
    const AmmoBackpack* b = backpack();
    return b && hasSlot() ? b->count(currentSlot().ammoIndex) : 0;
}

FirstPersonWeaponSway* Firearms::view() const { return dynamic_cast<FirstPersonWeaponSway*>(fpWeaponSway.get()); }

void Firearms::showAmmo() const {
    if (HudWeaponDisplay* hud = HudWeaponDisplay::find(world())) {
        hud->ShowAmmo(magazineCount());
        hud->ShowReserve(reserveCount());
    }
}

// For a player, rounds left mean a shot unless a reload is running; an empty magazine with an
// empty reserve clicks and locks the trigger for 0.75; an empty magazine with a reserve starts a
// reload. An NPC goes straight to the second stage, and a weapon owned by neither does nothing.
void Firearms::FirstStageShooting() {
    if (refuseWithoutSlots()) return;
    if (ownerIsPlayer()) {
        if (infiniteAmmo || currentSlot().currentAmmo > 0) {
            if (isReloading) return;
            ShooterWeapon::FirstStageShooting();
        } else if (reserveEmpty()) {
            if (AudioSource* a = m_Audio.get()) {
                a->pitch = world().clock().timeScale();
                a->playOneShot(emptySFX);
            }
            startFireRateLock(0.75f);
        } else {
            StartReloading();
        }
    } else if (ownerIsNPC()) {
        SecondStageShooting();
    }
}

void Firearms::SecondStageShooting() {
    if (refuseWithoutSlots()) return;
    if (ownerIsPlayer()) {
        // One round per shot, however many projectiles it spawns; an NPC's shots leave the
        // magazine untouched.
        if (!infiniteAmmo) currentSlot().currentAmmo = subSat(currentSlot().currentAmmo, 1);
        if (HudWeaponDisplay* hud = HudWeaponDisplay::find(world())) hud->ShowAmmo(currentSlot().currentAmmo);
    }
    if (shotParticle && shotLight) startRoutine(PlayVisualEffects());
    ShooterWeapon::SecondStageShooting();
}

void Firearms::MuzzleToCameraPoint() {
    ShooterWeapon::MuzzleToCameraPoint();
    Transform* muzzle = projectileOuter.get();
    if (!muzzle) return;
    Random& r = world().random();
    // The random turn comes on top of the base call's aim. With dispersion 50, yaw stays within 50
    // / 25 = 2 degrees and pitch within 60 / 25 = 2.4.
    const float yaw = r.range(-dispersion, dispersion);
    const float pitch = r.range(-1.2f * dispersion, 1.2f * dispersion);
    muzzle->rotate(Vec3{pitch / 25.0f, yaw / 25.0f, 0}, Space::Self);
}

void Firearms::FinalStageShooting() {
    if (refuseWithoutSlots()) return;
    Transform* muzzle = projectileOuter.get();
    const TemplateRef projectile = currentSlot().projectileObject;
    if (projectile) {
        // Each of several projectiles gets its own aim and random turn; a single one leaves along
        // the muzzle as it already stands.
        if (projectilesPerShot >= 2) {
            for (int i = 0; i < projectilesPerShot; ++i) {
                MuzzleToCameraPoint();
                Projectile::SpawnFromWeapon(*this, projectile, addDamage, addSpeed);
                if (muzzle) muzzle->setLocalEulerAngles(nativeOuterAngles);
            }
        } else {
            Projectile::SpawnFromWeapon(*this, projectile, addDamage, addSpeed);
            if (muzzle) muzzle->setLocalEulerAngles(nativeOuterAngles);
        }
        // The shell is named by the projectile's template and thrown once per shot, not once per
        // projectile.
        if (const Projectile* p = projectile->root().getComponent<Projectile>(); p && p->shell)
            Shell::SpawnFromWeapon(*this, p->shell, shellOuter.get(), shelloutForce);
    } else {
        Log::error("ERROR: Projectile is not setup! Error in: " + object().name);
    }
    ShooterWeapon::FinalStageShooting();
    if (ownerIsPlayer() && !infiniteAmmo && currentSlot().currentAmmo <= 0 && !reserveEmpty()) StartReloading();
}

void Firearms::StartReloading() {
    if (isReloading || !hasSlot()) return;
    if (currentSlot().currentAmmo < maxAmmo && !reserveEmpty()) {
        if (object().activeInHierarchy()) startRoutine(PlayReload(), "PlayReload");
    }
}

Routine Firearms::PlayReload() {
    isReloading = true;
    singleShotReady = true;
    // Lowers the sights, then waits out a zoom or clip still running, so that the reload clip does
    // not cut into either.
    FirstPersonWeaponSway::IronsightUnzoom(world());
    while (FirstPersonWeaponSway::state(world()).ironsightZooming || FirstPersonWeaponSway::isPlaying(world()))
        co_await nextFrame();

    FirstPersonWeaponSway* v = view();
    // Length of the reload: the shorter of clip and sound when both exist, the one present
    // otherwise, 0.15 with neither. A clip of 2 and a sound of 1.5 give 1.5.
    float time = 0.15f;
    const bool hasClip = v && !v->reloadClip.name.empty();
    if (hasClip && reloadSFX)
        time = std::min(v->reloadClip.length, reloadSFX->length());
    else if (hasClip)
        time = v->reloadClip.length;
    else if (reloadSFX)
        time = reloadSFX->length();
    if (v) v->PlayReloadAnimation();
    if (AudioSource* a = m_Audio.get()) {
        a->pitch = world().clock().timeScale();
        a->playOneShot(reloadSFX);
    }
    float elapsed = 0;
    while (elapsed < time) {
        elapsed += world().clock().deltaTime();
        co_await nextFrame();
    }
    // The slot current now: a switch during the reload fills the newly chosen slot.
    if (hasSlot()) {
        ProjectileSlot& slot = currentSlot();
        AmmoBackpack* b = backpack();
        const int reserve = b ? b->count(slot.ammoIndex) : 0;
        // Example with maxAmmo 32 and 5 rounds loaded: room is 27. A reserve of 100 moves 27 and
        // keeps 73; a reserve of 20 moves all 20, leaving 25 loaded and 0 in reserve. A magazine
        // above maxAmmo has room 0, so nothing moves.
        const int room = std::max(subSat(maxAmmo, slot.currentAmmo), 0);
        const int moved = std::min(std::max(reserve, 0), room);
        slot.currentAmmo = addSat(slot.currentAmmo, moved);
        if (b) b->setCount(slot.ammoIndex, std::max(subSat(reserve, room), 0));
    }
    showAmmo();
    isReloading = false;
}

Routine Firearms::PlayVisualEffects() {
    ParticleSystem* p = shotParticle.get();
    Light* l = shotLight.get();
    if (!p || !l) co_return;
    p->stop();
    p->restart();
    l->enabled = true;
    const float lifetime = p->startLifetime;
    float elapsed = 0;
    while (lifetime > elapsed) {
        elapsed += world().clock().deltaTime();
        co_await nextFrame();
    }
    // Fetched anew, because the light may have gone away during the wait.
    if (Light* light = shotLight.get()) light->enabled = false;
}

bool Firearms::SwitchProjectileType() {
    if (projectiles.size() < 2) return false;
    // Wraps round: with three slots, index 2 goes back to 0. Rounds stay in the slot left behind.
    projectileIndex = projectileIndex + 1 >= int(projectiles.size()) ? 0 : projectileIndex + 1;
    SceneObject* p = object().parent();
    if (WeaponHolder* m = p ? p->getComponentInParent<WeaponHolder>() : nullptr) m->RefreshWeaponHud();
    return true;
}

}  // namespace Fieldcraft
