// shooter/ShooterWeapon.cpp
#include "shooter/ShooterWeapon.h"

#include <fmt/format.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "shooter/IWeaponView.h"
#include "shooter/PlayerCamera.h"
#include "shooter/WeaponHolder.h"

// Runs a shot from trigger to release and paces the next one. StartShooting checks weaponReady and
// the muzzle, the first stage applies the firing mode, the second plays and aims the shot, and the
// last shakes the player's camera. The second stage also starts the fire-rate lock, whose routine
// calls that stage again for the rest of a burst, past both gates. WeaponHolder sets
// singleShotReady again when the trigger is released.
void ShooterWeapon::describe(TypeBuilder<ShooterWeapon>& t) {
    t.name("ShooterWeapon")
        .field("weaponName", &ShooterWeapon::weaponName)
        .field("hitMask", &ShooterWeapon::hitMask)
        .field("rateOfFire", &ShooterWeapon::rateOfFire)
        .field("shotSFX", &ShooterWeapon::shotSFX)
        .field("shotDelay", &ShooterWeapon::shotDelay)
        .field("minCameraShake", &ShooterWeapon::minCameraShake)
        .field("maxCameraShake", &ShooterWeapon::maxCameraShake)
        .field("firingModes", &ShooterWeapon::firingModes)
        .field("projectileOuter", &ShooterWeapon::projectileOuter);
}
ZS_COMPONENT(ShooterWeapon);

void ShooterWeapon::awake() {
    if (!projectileOuter) Log::error(fmt::format("{}: the weapon has no projectileOuter (muzzle)", logName()));
    weaponReady = true;
    findCollaborators();
}

// Repeating the lookup catches a parent or child attached after awake; it also puts firingMode
// back to its initial choice.
void ShooterWeapon::start() { findCollaborators(); }

void ShooterWeapon::onEnable() { weaponReady = true; }

void ShooterWeapon::findCollaborators() {
    SceneObject* parent = object().parent();
    // The search begins at the parent, so a DamageHandler on the weapon itself is not taken for
    // its holder.
    owner = Ref<DamageHandler>(parent ? parent->getComponentInParent<DamageHandler>() : nullptr);
    AudioSource* audio = getComponent<AudioSource>();
    if (!audio) audio = object().getComponentInChildren<AudioSource>(true);
    m_Audio = Ref<AudioSource>(audio);
    fpWeaponSway.reset();
    for (Component* c : object().getComponentsInChildren<Component>(true))
        if (dynamic_cast<IWeaponView*>(c)) {
            // Kept as a Component handle because IWeaponView is a separate interface; weaponView()
            // casts it back on each use.
            fpWeaponSway = Ref<Component>(c);
            break;
        }
    // Anyone but the player fires in Automatic, which needs no trigger release to arm the next
    // shot. An empty mode list falls back to it too.
    firingMode = ownerIsPlayer() && !firingModes.empty() ? firingModes.front() : FiringMode::Automatic;
}

bool ShooterWeapon::ownerIsPlayer() const {
    const DamageHandler* o = owner.get();
    return o && o->isPlayer();
}

bool ShooterWeapon::ownerIsNPC() const {
    const DamageHandler* o = owner.get();
    return o && o->isNPC();
}

IWeaponView* ShooterWeapon::weaponView() const { return dynamic_cast<IWeaponView*>(fpWeaponSway.get()); }

void ShooterWeapon::StartShooting() {
    if (!weaponReady) return;
    if (!projectileOuter) {
        Log::error(fmt::format("{}: cannot shoot without a projectileOuter (muzzle)", logName()));
        return;
    }
    FirstStageShooting();
}

void ShooterWeapon::FirstStageShooting() {
    if (firingMode == FiringMode::Automatic) {
        SecondStageShooting();
        return;
    }
    if (!singleShotReady) return;
    singleShotReady = false;
    // The mode's value is its burst length, less the shot fired now: Single leaves 0, Double 1 and
    // Triple 2 for the lock to fire.
    shotsNumber = static_cast<std::uint8_t>(static_cast<int>(firingMode) - 1);
    SecondStageShooting();
}

void ShooterWeapon::SecondStageShooting() {
    if (AudioSource* a = m_Audio.get()) {
        // The shot's pitch follows the time scale: at half speed it plays at pitch 0.5.
        a->pitch = world().clock().timeScale();
        a->playOneShot(shotSFX);
    }
    const DamageHandler* o = owner.get();
    Log::debug(fmt::format("Shot: {} of {}", weaponName.empty() ? object().name : weaponName,
                           o ? o->object().name : std::string("nobody")));
    if (ownerIsPlayer())
        if (IWeaponView* v = weaponView()) v->PlayFireAnimation();
    // Aiming comes before the final stage, so an override that launches something there finds the
    // muzzle already turned.
    MuzzleToCameraPoint();
    if (shotDelay > 0 && firingMode == FiringMode::Single)
        startRoutine(delayedFinalStage(shotDelay));
    else
        FinalStageShooting();
    // The lock starts now even when the final stage is delayed, so the delay overlaps the
    // interval. At 250 shots per minute it is 0.24 seconds; a rate of zero or less gives 0 instead
    // of a division by zero.
    startFireRateLock(rateOfFire > 0 ? 60.0f / rateOfFire : 0.0f);
}

void ShooterWeapon::FinalStageShooting() {
    if (!ownerIsPlayer()) return;
    if (PlayerCamera* cam = PlayerCamera::find(world()))
        cam->Shake(world().random().range(minCameraShake, maxCameraShake));
}

void ShooterWeapon::MuzzleToCameraPoint() {
    if (!ownerIsPlayer()) return;
    Transform* muzzle = projectileOuter.get();
    PlayerCamera* cam = PlayerCamera::find(world());
    if (!muzzle || !cam) return;
    muzzle->lookAt(cam->aimPoint(muzzle->position()));
}

void ShooterWeapon::startFireRateLock(float seconds) {
    // A weapon switched off in the middle of a shot cannot carry the routine; it is ready again
    // when it is next enabled.
    if (object().activeInHierarchy()) startRoutine(fireRateLock(seconds));
}

Routine ShooterWeapon::fireRateLock(float seconds) {
    weaponReady = false;
    float elapsed = 0;
    while (elapsed < seconds) {
        co_await nextFrame();
        // The lock ends on the first frame that reaches the time: 0.24 seconds at 0.1 per frame
        // takes three frames.
        elapsed += world().clock().deltaTime();
    }
    weaponReady = true;
    if (!ownerIsPlayer()) co_return;
    if (checkAmmo()) {
        // Each extra shot starts a lock of its own. A Triple enters here with 2, then 1, then 0,
        // which ends the burst.
        if (shotsNumber > 0) {
            SecondStageShooting();
            --shotsNumber;
        }
    } else if (SceneObject* p = object().parent()) {
        // Reached only by weapons that override checkAmmo, since the base version returns true.
        if (WeaponHolder* m = p->getComponentInParent<WeaponHolder>()) m->ChangeFromEmptyWeapon();
    }
}

Routine ShooterWeapon::delayedFinalStage(float seconds) {
    co_await waitSeconds(seconds);
    FinalStageShooting();
}
