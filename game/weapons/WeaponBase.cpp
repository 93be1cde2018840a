// game/weapons/WeaponBase.cpp
#include "game/weapons/WeaponBase.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/economy/FundSystem.h"
#include "game/economy/KillEvents.h"
#include "game/economy/LevelSystem.h"
#include "game/economy/RewardText.h"
#include "game/enemies/EnemyType.h"
#include "game/enemies/KillReward.h"
#include "game/services/HealthManager.h"
#include "game/services/PrefabManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SpriteManager.h"
#include "game/weapons/WeaponBob.h"
#include "game/weapons/WeaponCarrier.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"

namespace {
// Short enough to read as a cut, yet still a blend, so a state change never waits on the clip that
// was playing.
constexpr float kCrossFade = 0.01f;          ///< seconds; every code-driven state change but the draw
constexpr float kDryPullPause = 0.3f;        ///< seconds no pull is taken after a dry one
constexpr float kBloodLifetime = 3;          ///< seconds
constexpr float kRicochetLifetime = 1;       ///< seconds
constexpr float kImpactLifetime = 10;        ///< seconds
constexpr float kSmokeLifetime = 5;          ///< seconds
constexpr float kCaseLifetime = 10;          ///< seconds

// Gives null both when the path finds no object and when the object has no TextLabel, so the
// callers need only one test before writing.
TextLabel* labelAt(World& world, const char* path) {
    SceneObject* o = world.findPath(path);
    return o ? o->getComponent<TextLabel>() : nullptr;
}
}  // namespace

// The field names are the keys by which template data reaches the members, and the handler names
// are what animation events call. Renaming a string here breaks the data or clips that use it,
// even though the C++ still compiles.
void WeaponBase::describe(TypeBuilder<WeaponBase>& t) {
    t.name("WeaponBase")
        .field("weaponName", &WeaponBase::weaponName)
        .field("weaponType", &WeaponBase::weaponType)
        .field("reloadType", &WeaponBase::reloadType)
        .field("crosshairType", &WeaponBase::crosshairType)
        .field("fireMode", &WeaponBase::fireMode)
        .field("damage", &WeaponBase::damage)
        .field("fireRate", &WeaponBase::fireRate)
        .field("range", &WeaponBase::range)
        // Counts a file may give: each pellet is a ray and an impact per shot, and the ammunition
        // counters are added to one another (a shop refill is startBullets + bulletsPerMag).
        .field("bulletsPerMag", &WeaponBase::bulletsPerMag).range(0, 10000)
        .field("bulletsLeft", &WeaponBase::bulletsLeft).range(0, 1000000)
        .field("startBullets", &WeaponBase::startBullets).range(0, 1000000)
        .field("loadedBullets", &WeaponBase::loadedBullets).range(0, 10000)
        .field("pellets", &WeaponBase::pellets).range(0, 64)
        .field("spread", &WeaponBase::spread)
        .field("bulletEjectingSpeed", &WeaponBase::bulletEjectingSpeed)
        .field("hasLastFire", &WeaponBase::hasLastFire)
        .field("recoil", &WeaponBase::recoil)
        .field("rewardText", &WeaponBase::rewardText)
        .field("weaponNameText", &WeaponBase::weaponNameText)
        .field("weaponAmmoText", &WeaponBase::weaponAmmoText)
        .field("aimPos", &WeaponBase::aimPos)
        .field("aimingSpeed", &WeaponBase::aimingSpeed)
        .field("fundSystem", &WeaponBase::fundSystem)
        .field("levelSystem", &WeaponBase::levelSystem)
        .field("drySound", &WeaponBase::drySound)
        .field("gunFireSound", &WeaponBase::gunFireSound)
        .field("controller", &WeaponBase::controller)
        .field("hitParticle", &WeaponBase::hitParticle)
        .field("bulletImpact", &WeaponBase::bulletImpact)
        .field("gunSmoke", &WeaponBase::gunSmoke)
        .field("emptyCase", &WeaponBase::emptyCase)
        .field("soundManager", &WeaponBase::soundManager)
        .field("shootPoint", &WeaponBase::shootPoint)
        .field("muzzlePoint", &WeaponBase::muzzlePoint)
        .field("caseSpawnPoint", &WeaponBase::caseSpawnPoint)
        .field("muzzleflash", &WeaponBase::muzzleflash)
        .field("upgradeDamageFactor", &WeaponBase::upgradeDamageFactor)
        .field("upgradeDamage", &WeaponBase::upgradeDamage)
        .field("upgradeRecoilFactor", &WeaponBase::upgradeRecoilFactor)
        .field("upgradeRecoil", &WeaponBase::upgradeRecoil)
        .field("upgradeReloadFactor", &WeaponBase::upgradeReloadFactor)
        .field("upgradeReload", &WeaponBase::upgradeReload)
        .field("enemiesKilled", &WeaponBase::enemiesKilled)
        .handler("OnCaseOut", &WeaponBase::OnCaseOut)
        .handler("OnMagIn", &WeaponBase::OnMagIn)
        .handler("OnAmmoInsertion", &WeaponBase::OnAmmoInsertion)
        .handler("OnFirstAmmoInsert", &WeaponBase::OnFirstAmmoInsert)
        .handler("OnBeforeInsert", &WeaponBase::OnBeforeInsert)
        .handler("OnAfterInsert", &WeaponBase::OnAfterInsert)
        .handler("OnReloadEnd", &WeaponBase::OnReloadEnd);
}
ZS_COMPONENT(WeaponBase);

// ---- lifecycle ----

void WeaponBase::start() {
    animator = object().getComponent<Animator>();
    weaponBob = object().getComponent<WeaponBob>();
    // Replaces whatever a file stored in bulletsLeft and loadedBullets: a weapon begins with
    // startBullets in reserve and a full magazine.
    InitAmmo();
    // Must be read before the first update moves the transform, because AdjustAimingSights eases
    // back to this position whenever the player isn't aiming.
    originalPos = transform().localPosition();
    SceneObject* cross = world().find("Crosshair");
    crosshair = cross ? cross->getComponent<Image>() : nullptr;
    prefabManager = PrefabManager::GetInstance(world());
    spriteManager = SpriteManager::GetInstance(world());
    // Without a sprite manager the four sprites stay null, and UpdateCrosshair then assigns a null
    // sprite.
    if (SpriteManager* sprites = spriteManager.get()) {
        crosshairCross = sprites->GetSprite("Crosshair_Default");
        crosshairCrossAim = sprites->GetSprite("Crosshair_Default_Aim");
        crosshairCircle = sprites->GetSprite("Crosshair_Circle");
        crosshairCircleAim = sprites->GetSprite("Crosshair_Circle_Aim");
    }
    weaponNameText = labelAt(world(), "UI/InGameUI/WeaponStatus/WeaponNameText");
    weaponAmmoText = labelAt(world(), "UI/InGameUI/WeaponStatus/AmmoText");
    // Kills a file gave this weapon count toward the objective from the start, as the ones it makes.
    if (enemiesKilled != 0) world().system<KillEvents>().counted({Ref<Component>(*this), enemiesKilled});
}

void WeaponBase::update() {
    Input& in = world().input();
    const bool firing = fireMode == FireMode::SEMI || fireMode == FireMode::AUTO;
    // A shot wins over a reload pressed in the same frame. While a reload runs, the test falls
    // through to the reload branch, where StartReload returns at once.
    if (firing && in.getButtonDown("Shoot") && !isReloading)
        Fire();
    else if (in.getButtonDown("Reload"))
        StartReload();
    // Runs after Fire, so the frame of a shot already counts toward the next one. With fireRate
    // 0.1 and frames of 0.03 s the timer reads 0.03, 0.06, 0.09, 0.12, and the fourth frame after
    // the shot may fire again.
    if (fireTimer < fireRate) fireTimer += world().clock().deltaTime();
    AdjustAimingSights();
    // Level 0 leaves the clips at speed 1. A factor of 0.2 at level 2 gives 1.4, and since
    // reloading follows the clips' events, the rounds arrive sooner too.
    if (Animator* a = animator.get()) a->setFloat("ReloadSpeed", upgradeReloadFactor * float(upgradeReload) + 1);
}

// ---- firing ----

void WeaponBase::Fire() {
    // Both gates must be open: the time since the last shot, and isEnabled, which a dry pull and
    // Unload close. The timer starts at 0, so a new weapon also waits fireRate before its first
    // shot.
    if (fireTimer < fireRate || !isEnabled) return;
    if (loadedBullets <= 0) {
        // A dry pull leaves fireTimer alone and closes isEnabled instead, so the click can't
        // repeat on every press during the pause.
        startRoutine(DisableFire(kDryPullPause), kDisableFireRoutine);
        if (SoundManager* s = soundManager.get()) s->Play(drySound);
        return;
    }
    // Only the rays depend on the shoot point. Without it the shot still plays, kicks and uses a
    // round.
    if (Transform* sp = shootPoint.get()) {
        auto& physics = world().system<PhysicsWorld>();
        for (int i = 0; i < pellets; ++i) {
            const Vec3 origin = sp->position();
            // Drawn anew for each pellet, which is what spreads a multi-pellet shot.
            const Vec3 direction = CalculateSpread(spread, *sp);
            auto hit = physics.raycast(origin, direction, range);
            if (!hit) continue;
            SceneObject* struck = hit->object.get();
            if (!struck) continue;
            if (HealthManager* holder = struck->getComponent<HealthManager>()) {
                // Read before the damage, so that the pellet that kills reports Kill while a later
                // pellet striking the same dead holder reports no marker.
                const bool wasDead = holder->IsDead();
                holder->ApplyDamage(GetWeaponDamage());
                // The crosshair's marker only: a holder that forwards to another is a head.
                if (!wasDead)
                    world().system<RenderSystem>().reportHit(holder->IsDead()        ? HitMarker::Kill
                                                             : holder->referer.get() ? HitMarker::Head
                                                                                     : HitMarker::Hit);
                // Every pellet that finds a dead holder pays: the holder's collider removal on
                // death is what keeps a dead body from being struck again.
                if (holder->IsDead()) {
                    // A holder that forwards to another, such as a head, pays through the object
                    // it refers to, because payKill looks for the KillReward on the object it is
                    // given.
                    HealthManager* referer = holder->referer.get();
                    payKill(referer ? referer->object() : *struck);
                }
                // A struck holder bleeds only if its kind is BIO. Another kind shows no effect
                // here, and a holder with no EnemyType gets the ricochet.
                if (EnemyType* kind = struck->getComponent<EnemyType>()) {
                    if (kind->type == EnemyType::Type::BIO) CreateBlood(hit->point);
                } else {
                    CreateRicochet(hit->point, hit->normal);
                }
            } else {
                CreateRicochet(hit->point, hit->normal);
                // Only objects without a HealthManager receive a lasting mark. The template's
                // forward axis is turned onto the surface normal.
                if (bulletImpact) {
                    SceneObject& mark = world().instantiate(
                        *bulletImpact, hit->point, Quat::fromToRotation(Vec3::forward(), hit->normal));
                    // Parented to what was struck, so the mark travels with a moving object.
                    mark.setParent(struck, true);
                    world().destroy(mark, kImpactLifetime);
                } else {
                    warnMissing("bulletImpact");
                }
            }
        }
    } else {
        warnMissing("shootPoint");
    }
    // Tested before the magazine is reduced, so a count of 1 means this is the last round. Moving
    // the decrement above this line would play the last-round clip one shot early.
    crossFade(hasLastFire && loadedBullets <= 1 ? "FPSHand|FireLast" : "FPSHand|Fire");
    if (gunSmoke) {
        if (Transform* mp = muzzlePoint.get())
            world().destroy(world().instantiate(*gunSmoke, mp->position(), mp->rotation()), kSmokeLifetime);
    }
    GiveRecoil();
    if (ParticleSystem* flash = muzzleflash.get()) flash->play();
    if (SoundManager* s = soundManager.get()) s->Play(gunFireSound);
    // One round per pull, however many pellets it threw. The check at the top of Fire guarantees
    // at least one is loaded, so this can't go below 0.
    loadedBullets -= 1;
    UpdateAmmoText();
    // Closes the fireRate gate. A dry pull returns earlier and never gets here.
    fireTimer = 0;
}

// Pays and counts one kill. An object without a KillReward gives neither money nor experience, and
// does not raise enemiesKilled.
void WeaponBase::payKill(SceneObject& holderObject) {
    KillReward* reward = holderObject.getComponent<KillReward>();
    if (!reward) return;
    // The economy takes its shares in its own order (experience, fund, the reward line). A receiver
    // this weapon does not name takes none: the kill still counts and the shot goes on.
    world().system<KillEvents>().paid({reward->exp, reward->fund, {levelSystem, fundSystem, rewardText}});
    SetNewKill();
    Log::debug(fmt::format("Enemy killed {}", enemiesKilled));
}

// Raises the count first, so the event carries the new total rather than an increment, in the same
// form start uses for a stored count.
void WeaponBase::SetNewKill() {
    ++enemiesKilled;
    world().system<KillEvents>().counted({Ref<Component>(*this), enemiesKilled});
}

// The aim vector is `range` long and the random one has length 1, so the same inaccuracy scatters
// less on a longer range. With range 100 and inaccuracy 0.5 the result is 50 forward plus at most
// 0.5 sideways, about 0.6 degrees. At 1 the aim no longer counts. The result is not of unit
// length.
Vec3 WeaponBase::CalculateSpread(float inaccuracy, const Transform& trans) {
    if (world().input().getButtonDown("Fire2")) inaccuracy /= 2;
    const Vec3 a = trans.forward() * range;
    const Vec3 b = world().random().onUnitSphere();
    const float t = clamp01(inaccuracy);
    return a + (b - a) * t;
}

// Applied once per pellet. A base of 17 with factor 1 at level 3 gives 20, so eight pellets that
// all hit deal 160.
float WeaponBase::GetWeaponDamage() const { return damage + upgradeDamageFactor * float(upgradeDamage); }

void WeaponBase::GiveRecoil() {
    float amount = recoil - upgradeRecoilFactor * float(upgradeRecoil);
    // Upgrades can exceed the base recoil: 3 minus 1 × 5 is -2, which would kick the view the
    // other way. The 0 is still sent and replaces a kick under way.
    if (amount <= 0) amount = 0;
    if (WeaponCarrier* c = controller.get()) c->StartRecoil(amount);
}

// Looks the template up by name in the prefab manager on each hit. A missing manager and a missing
// template end in the same single warning, and the shot carries on.
void WeaponBase::CreateBlood(Vec3 pos) {
    PrefabManager* prefabs = prefabManager.get();
    TemplateRef blood = prefabs ? prefabs->GetPrefab("BloodEffect") : nullptr;
    if (!blood) {
        warnMissing("the registry template \"BloodEffect\"");
        return;
    }
    world().destroy(world().instantiate(*blood, pos, Quat::identity()), kBloodLifetime);
}

// Turns the effect's up axis onto the surface normal, unlike the impact mark, which uses its
// forward axis. A template made for one would lie wrong in the other.
void WeaponBase::CreateRicochet(Vec3 pos, Vec3 normal) {
    if (!hitParticle) {
        warnMissing("hitParticle");
        return;
    }
    world().destroy(world().instantiate(*hitParticle, pos, Quat::fromToRotation(Vec3::up(), normal)),
                    kRicochetLifetime);
}

// Called every frame with the current aiming state, so a sprite set elsewhere on this image lasts
// only until the next update. A crosshairType outside the two known values clears the sprite.
void WeaponBase::UpdateCrosshair(bool isAiming) {
    Image* image = crosshair.get();
    if (!image) return;
    switch (crosshairType) {
        case CrosshairType::CROSS: image->sprite = isAiming ? crosshairCrossAim : crosshairCross; break;
        case CrosshairType::CIRCLE: image->sprite = isAiming ? crosshairCircleAim : crosshairCircle; break;
        default: image->sprite = nullptr; break;
    }
}

// Shares isEnabled with Unload, PrepareWeapon and the setter, and sets it to true when the wait
// ends. If the routine is stopped midway, the weapon stays disabled until something else enables
// it.
Routine WeaponBase::DisableFire(float time) {
    isEnabled = false;
    co_await waitSeconds(time);
    isEnabled = true;
}

// ---- ammunition ----

void WeaponBase::StartReload() {
    if (isReloading) return;
    // Nothing to do with a full magazine or an empty reserve. Returning before the flag is set
    // matters, because only a reload clip's events would clear it again.
    if (loadedBullets >= bulletsPerMag || bulletsLeft <= 0) return;
    // No rounds move here. The flag blocks firing until OnAmmoInsertion, OnReloadEnd or Unload
    // clears it, and the clip's events transfer the ammunition.
    isReloading = true;
    if (reloadType == ReloadType::MAGAZINE)
        crossFade("FPSHand|Reload");
    else
        crossFade(loadedBullets <= 0 ? "FPSHand|ReloadStartEmpty" : "FPSHand|ReloadStart");
}

void WeaponBase::RefillAmmunitions() {
    // Takes what the magazine lacks, limited by the reserve: capacity 30 with 12 loaded and 10
    // left moves 10, leaving 22 / 0. The lower bound of 0 stops an overfull magazine from pushing
    // rounds back into the reserve.
    const int n = std::max(0, std::min(bulletsLeft, bulletsPerMag - loadedBullets));
    bulletsLeft -= n;
    loadedBullets += n;
    if (hasLastFire)
        if (Animator* a = animator.get()) a->setBool("IsEmpty", false);
    UpdateAmmoText();
}

void WeaponBase::UpdateAmmoText() {
    if (TextLabel* l = weaponAmmoText.get()) l->text = fmt::format("{} / {}", loadedBullets, bulletsLeft);
}

// Not part of drawing, so a weapon keeps its counts when it is put away and taken out again.
void WeaponBase::InitAmmo() {
    bulletsLeft = startBullets;
    loadedBullets = bulletsPerMag;
}

void WeaponBase::Draw() { startRoutine(PrepareWeapon(), kPrepareWeaponRoutine); }

Routine WeaponBase::PrepareWeapon() {
    // The rest waits for the end of the frame. The labels are found by path and shared by the
    // weapons, so the one drawn last owns their text.
    co_await endOfFrame();
    if (TextLabel* l = weaponNameText.get()) l->text = weaponName + "(" + enumName(weaponType) + ")";
    UpdateAmmoText();
    // Undoes the disabling done by Unload; without it a weapon taken out again would refuse every
    // pull.
    isEnabled = true;
    if (Animator* a = animator.get()) {
        a->play("FPSHand|Draw");
        // Restores the empty pose for a weapon put away with no rounds. Refilling or inserting a
        // shell clears it.
        if (hasLastFire && loadedBullets <= 0) a->setBool("IsEmpty", true);
    }
}

void WeaponBase::Unload() {
    // An inactive object gets no further clip events to clear this flag, and a weapon left marked
    // as reloading could neither fire nor start a new reload. Rounds not yet transferred stay in
    // the reserve.
    isReloading = false;
    isEnabled = false;
    object().setActive(false);
}

// ---- animation events ----

void WeaponBase::OnCaseOut() {
    if (!emptyCase || !caseSpawnPoint) {
        // When both are absent the template is named first, and the spawn point is reported only
        // once the template is there.
        warnMissing(emptyCase ? "caseSpawnPoint" : "emptyCase");
        return;
    }
    Transform& at = *caseSpawnPoint;
    SceneObject& shell = world().instantiate(*emptyCase, at.position(), at.rotation());
    RigidBody* body = shell.getComponentInChildren<RigidBody>();
    // The body may sit on a child of the case. A case without one is still spawned and removed on
    // time, but isn't thrown.
    if (body) {
        Random& rng = world().random();
        body->setVelocity(at.right() * bulletEjectingSpeed);
        const float x = rng.range(-0.2f, 0.2f);
        const float y = rng.range(0.1f, 0.2f);
        const float z = rng.range(-0.2f, 0.2f);
        // A small random torque and upward impulse keep successive cases from flying and tumbling
        // alike.
        body->addTorque({x, y, z}, ForceMode::Force);
        body->addForce(Vec3::up() * rng.range(2.0f, 4.0f), ForceMode::Impulse);
    }
    world().destroy(shell, kCaseLifetime);
}

// A magazine reload moves its rounds at this event, all at once, so one abandoned earlier changes
// no count.
void WeaponBase::OnMagIn() { RefillAmmunitions(); }

void WeaponBase::OnAmmoInsertion() {
    // Opens a gap between shells in which update accepts a shot, so a shell-by-shell reload can be
    // broken off. OnBeforeInsert closes it again.
    isReloading = false;
    // Moves one round without checking the counts. StartReload, OnFirstAmmoInsert and
    // OnAfterInsert make those checks before they start a clip, so an insertion clip must not be
    // started past them.
    bulletsLeft -= 1;
    loadedBullets += 1;
    if (hasLastFire)
        if (Animator* a = animator.get()) a->setBool("IsEmpty", false);
    UpdateAmmoText();
}

void WeaponBase::OnBeforeInsert() { isReloading = true; }

// Repeats the insertion clip until the magazine is full or the reserve is gone. With capacity 8, 6
// loaded and 1 in reserve, one shell gives 7 / 0 and the next call ends the reload.
void WeaponBase::OnAfterInsert() {
    if (loadedBullets >= bulletsPerMag)
        crossFade("FPSHand|ReloadEnd");
    else if (bulletsLeft > 0)
        crossFade("FPSHand|ReloadInsert");
    else
        crossFade("FPSHand|ReloadEnd");
}

void WeaponBase::OnFirstAmmoInsert() {
    // A magazine the first shell already filled (a one-round tube) ends the reload instead of
    // starting the insertions, which would push shells past its capacity.
    if (loadedBullets >= bulletsPerMag)
        crossFade("FPSHand|ReloadEnd");
    else if (bulletsLeft > 0)
        crossFade("FPSHand|ReloadStart");
    else
        crossFade("FPSHand|Stand");
}

// Lets update accept shots again once the closing clip reports its end.
void WeaponBase::OnReloadEnd() { isReloading = false; }

// ---- aiming ----

void WeaponBase::AdjustAimingSights() {
    const bool aiming = world().input().getButtonDown("Fire2") && !isReloading;
    // The share of the remaining way covered this frame, so the movement slows as it arrives. At
    // speed 8 a 0.016 s frame covers 0.128 of it. A 0.2 s frame would give 1.6, and the clamp
    // makes it land on the target instead of overshooting.
    const float t = clamp01(world().clock().deltaTime() * aimingSpeed);
    Transform& tr = transform();
    const Vec3 pos = tr.localPosition();
    UpdateCrosshair(aiming);
    if (aiming) {
        tr.setLocalPosition(pos + (aimPos - pos) * t);
        if (WeaponBob* bob = weaponBob.get()) {
            // The bob eases the same transform toward its own centre, so that centre has to move
            // too, or the two would pull against each other.
            bob->xOffset = aimPos.x;
            bob->yOffset = aimPos.y;
        }
    } else {
        tr.setLocalPosition(pos + (originalPos - pos) * t);
        if (WeaponBob* bob = weaponBob.get()) bob->Reset();
    }
    // WeaponBob reads this back through the carrier and keeps to the walking wave while aiming,
    // even on the run.
    if (WeaponCarrier* c = controller.get()) c->setIsAiming(aiming);
}

// ---- helpers ----

void WeaponBase::crossFade(const char* state) {
    if (Animator* a = animator.get()) a->crossFade(state, kCrossFade);
}

void WeaponBase::warnMissing(const std::string& what) {
    // The text itself is the key, kept per weapon, so a message that included changing values
    // would be logged again each time.
    if (std::find(m_warned.begin(), m_warned.end(), what) != m_warned.end()) return;
    m_warned.push_back(what);
    Log::warning(fmt::format("{}: {} is missing: the weapon goes on without it", logName(), what));
}
