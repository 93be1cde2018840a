// kit/Firearms.h — the Fieldcraft projectile firearm. On the framework's firing pipeline it adds
// magazines per projectile slot drawing on the ammo backpack, the dry-fire click and the automatic
// reload, a reload timed with the weapon view's animation and the reload sound, shot dispersion and
// several projectiles per shot, the muzzle flash and spent shells, and switching projectile types.
// A non-player owner's firearm fires without any ammunition check.
#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"
#include "platform/scene/Template.h"
#include "shooter/ShooterWeapon.h"

class AmmoBackpack;
class Light;
class ParticleSystem;

namespace Fieldcraft {

class FirstPersonWeaponSway;

class Firearms : public ShooterWeapon {
public:
    struct ProjectileSlot {
        int ammoIndex = 0;              ///< the backpack reserve feeding this slot
        int currentAmmo = 15;           ///< rounds in this slot's magazine
        TemplateRef projectileObject;   ///< what a shot spawns
        static void describe(TypeBuilder<ProjectileSlot>& t);
    };

    bool infiniteAmmo = false;
    int maxAmmo = 32;                   ///< magazine capacity, shared by all slots
    float addDamage = 0;
    float addSpeed = 0;
    float dispersion = 50;              ///< at most dispersion/25 degrees sideways, 1.2× that vertically
    int projectilesPerShot = 1;
    std::shared_ptr<AudioClip> emptySFX;
    std::shared_ptr<AudioClip> reloadSFX;
    float shelloutForce = 25;
    Ref<Transform> shellOuter;
    std::vector<ProjectileSlot> projectiles{ProjectileSlot{}};
    bool isReloading = false;
    int projectileIndex = 0;
    Vec3 nativeOuterAngles;
    Ref<ParticleSystem> shotParticle;
    Ref<Light> shotLight;

    static void describe(TypeBuilder<Firearms>& t);

    /// The slot in use: the array element itself. Only call while `projectiles` is not empty.
    ProjectileSlot& currentSlot() { return projectiles[std::size_t(projectileIndex)]; }
    const ProjectileSlot& currentSlot() const { return projectiles[std::size_t(projectileIndex)]; }
    bool hasSlot() const { return projectileIndex >= 0 && projectileIndex < int(projectiles.size()); }
    bool isEmpty() const { return !infiniteAmmo && (!hasSlot() || currentSlot().currentAmmo <= 0); }
    bool checkAmmo() const override { return infiniteAmmo || (hasSlot() && currentSlot().currentAmmo > 0); }

    void FirstStageShooting() override;
    void SecondStageShooting() override;
    void FinalStageShooting() override;
    void MuzzleToCameraPoint() override;
    virtual void StartReloading() override;
    bool SwitchProjectileType() override;

    bool isReloadingNow() const override { return isReloading; }
    bool hasReserve() const override { return !reserveEmpty(); }
    int magazineCount() const override { return hasSlot() ? currentSlot().currentAmmo : 0; }
    int reserveCount() const override;

    /// The current slot's reserve holds fewer than one round (also without a backpack).
    bool reserveEmpty() const;
    FirstPersonWeaponSway* view() const;

    Routine PlayReload();
    Routine PlayVisualEffects();

protected:
    void awake() override;
    void onEnable() override;

private:
    AmmoBackpack* backpack() const;
    void showAmmo() const;
    bool refuseWithoutSlots() const;
    mutable bool m_reportedNoSlots = false;
};

}  // namespace Fieldcraft
