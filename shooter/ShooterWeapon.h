// shooter/ShooterWeapon.h — the shooter framework's base weapon: the generic firing pipeline
// that a concrete weapon specialises. A shot goes through three stages, called through the virtual
// table: the first gates it (ready flag, firing mode), the second plays it (sound, fire animation,
// muzzle aim) and the last releases it; a fire-rate lock then keeps the weapon unready for
// 60 / rateOfFire seconds and fires the rest of a burst.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "shooter/DamageHandler.h"

class AudioSource;
class IWeaponView;
class WeaponHolder;

enum class FiringMode : std::uint8_t { Automatic = 0, Single = 1, Double = 2, Triple = 3 };
ZS_ENUM_NAMES(FiringMode, {FiringMode::Automatic, "Automatic"}, {FiringMode::Single, "Single"},
              {FiringMode::Double, "Double"}, {FiringMode::Triple, "Triple"});

class ShooterWeapon : public Component {
public:
    std::string weaponName;              ///< shown on the HUD
    int hitMask = 1;                     ///< layers its projectiles hit (layer 0 only by default)
    float rateOfFire = 250;              ///< shots per minute
    std::shared_ptr<AudioClip> shotSFX;
    float shotDelay = 0;                 ///< seconds before the final stage in single mode; 0: at once
    float minCameraShake = 0.05f, maxCameraShake = 0.15f;
    std::vector<FiringMode> firingModes{FiringMode::Automatic};
    Ref<Transform> projectileOuter;      ///< the muzzle

    bool weaponReady = true;             ///< shooting is refused while false
    FiringMode firingMode = FiringMode::Automatic;
    Ref<DamageHandler> owner;            ///< the character holding it (found among the ancestors)
    bool singleShotReady = true;         ///< one trigger pull per shot outside automatic mode
    std::uint8_t shotsNumber = 0;        ///< extra shots of a burst still to fire
    Ref<AudioSource> m_Audio;
    Ref<Component> fpWeaponSway;         ///< the weapon view among the children (an IWeaponView), if any

    static void describe(TypeBuilder<ShooterWeapon>& t);

    bool ownerIsPlayer() const;
    bool ownerIsNPC() const;
    IWeaponView* weaponView() const;

    // ---- virtual operations, in the framework's order ----
    virtual void StartShooting();
    virtual void FirstStageShooting();
    virtual void SecondStageShooting();
    virtual void FinalStageShooting();
    virtual bool checkAmmo() const { return true; }
    virtual void MuzzleToCameraPoint();
    /// The hooks the weapons manager and the HUD use; a weapon without ammunition keeps the defaults.
    virtual void StartReloading() {}
    virtual bool SwitchProjectileType() { return false; }
    virtual bool isReloadingNow() const { return false; }
    virtual bool hasReserve() const { return false; }
    virtual int magazineCount() const { return 0; }
    virtual int reserveCount() const { return 0; }

    /// The fire-rate lock: unready for `seconds`, then the rest of a burst or the change away from an
    /// empty weapon (player only).
    void startFireRateLock(float seconds);

protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    /// Looks up the owner, the audio source and the weapon view (also done at start).
    void findCollaborators();

private:
    Routine fireRateLock(float seconds);
    Routine delayedFinalStage(float seconds);
};
