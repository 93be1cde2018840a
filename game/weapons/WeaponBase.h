// game/weapons/WeaponBase.h — a player weapon: firing hit rays, paying kills, hit effects, recoil,
// the crosshair, the magazine and reserve with their label, reloading driven by the animator's
// events, drawing and putting away, ejected cases, and moving between the rest and aim positions.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"
#include "platform/scene/Template.h"
#include "platform/time/Routine.h"

class Animator;
class WeaponCarrier;
class FundSystem;
class Image;
class LevelSystem;
class ParticleSystem;
class PrefabManager;
class RewardText;
class SoundManager;
class Sprite;
class SpriteManager;
class TextLabel;
class Transform;
class WeaponBob;

/// Class of weapon; only its name is used, on the weapon-name label.
enum class WeaponType : int { PISTOL = 0, SHOTGUN = 1, SMG = 2, ASSAULT_RIFLE = 3, SNIPER_RIFLE = 4 };
ZS_ENUM_NAMES(WeaponType, {WeaponType::PISTOL, "PISTOL"}, {WeaponType::SHOTGUN, "SHOTGUN"},
              {WeaponType::SMG, "SMG"}, {WeaponType::ASSAULT_RIFLE, "ASSAULT_RIFLE"},
              {WeaponType::SNIPER_RIFLE, "SNIPER_RIFLE"});

/// Whole magazines, or one shell at a time.
enum class ReloadType : int { MAGAZINE = 0, INSERTION = 1 };
ZS_ENUM_NAMES(ReloadType, {ReloadType::MAGAZINE, "MAGAZINE"}, {ReloadType::INSERTION, "INSERTION"});

/// Which pair of crosshair sprites the weapon shows.
enum class CrosshairType : int { CROSS = 0, CIRCLE = 1 };
ZS_ENUM_NAMES(CrosshairType, {CrosshairType::CROSS, "CROSS"}, {CrosshairType::CIRCLE, "CIRCLE"});

/// Stored per weapon; both values fire one shot per press of "Shoot".
enum class FireMode : int { AUTO = 0, SEMI = 1 };
ZS_ENUM_NAMES(FireMode, {FireMode::AUTO, "AUTO"}, {FireMode::SEMI, "SEMI"});

class WeaponBase : public Component {
public:
    // ---- gun attributes ----
    std::string weaponName;                        ///< display name ("AKM")
    WeaponType weaponType = WeaponType::PISTOL;
    ReloadType reloadType = ReloadType::MAGAZINE;
    CrosshairType crosshairType = CrosshairType::CROSS;
    FireMode fireMode = FireMode::AUTO;
    float damage = 17;                             ///< base damage of each pellet
    float fireRate = 0.1f;                         ///< seconds at least between two shots
    float range = 100;                             ///< metres; length of the hit ray and of the aim vector
    int bulletsPerMag = 30;                        ///< magazine capacity
    int bulletsLeft = 45;                          ///< reserve outside the magazine
    int startBullets = 45;                         ///< reserve of a fresh weapon
    int loadedBullets = 0;                         ///< rounds in the magazine
    int pellets = 1;                               ///< hit rays per shot
    float spread = 0;                              ///< inaccuracy 0..1 (clamped)
    float bulletEjectingSpeed = 5;                 ///< metres per second of an ejected case
    bool hasLastFire = false;                      ///< separate last-round animations and empty pose
    float recoil = 0;                              ///< view kick per shot before upgrades, degrees

    // ---- interface ----
    Ref<RewardText> rewardText;
    Ref<TextLabel> weaponNameText;  ///< "UI/InGameUI/WeaponStatus/WeaponNameText", looked up at start
    Ref<TextLabel> weaponAmmoText;  ///< "UI/InGameUI/WeaponStatus/AmmoText", looked up at start

    // ---- animation ----
    Vec3 aimPos;               ///< local position while aiming
    float aimingSpeed = 8;     ///< fraction per second of the way between rest and aim

    // ---- game systems ----
    Ref<FundSystem> fundSystem;
    Ref<LevelSystem> levelSystem;

    // ---- sounds ----
    std::shared_ptr<AudioClip> drySound;
    std::shared_ptr<AudioClip> gunFireSound;

    // ---- external references ----
    Ref<WeaponCarrier> controller;  ///< takes the recoil and the aiming flag
    TemplateRef hitParticle;                ///< ricochet, up axis along the surface normal, 1 s
    TemplateRef bulletImpact;               ///< mark on objects without health, 10 s
    TemplateRef gunSmoke;                   ///< puff at the muzzle, 5 s
    TemplateRef emptyCase;                  ///< ejected case with a rigid body, 10 s
    Ref<SoundManager> soundManager;

    // ---- internal references ----
    Ref<Transform> shootPoint;      ///< origin of the hit rays; its forward axis is the aim axis
    Ref<Transform> muzzlePoint;     ///< where the smoke appears
    Ref<Transform> caseSpawnPoint;  ///< where cases are ejected, thrown along its right axis
    Ref<ParticleSystem> muzzleflash;

    // ---- upgrades (raised by the shop) ----
    float upgradeDamageFactor = 1;  ///< damage added per damage level
    int upgradeDamage = 0;
    float upgradeRecoilFactor = 1;  ///< recoil removed per recoil level
    int upgradeRecoil = 0;
    float upgradeReloadFactor = 1;  ///< reload animation speed added per reload level
    int upgradeReload = 0;
    int enemiesKilled = 0;          ///< kills made with this weapon

    /// The name the dry-pull pause runs under; the player's death stops it.
    static constexpr const char* kDisableFireRoutine = "DisableFire";
    /// The name the draw routine runs under.
    static constexpr const char* kPrepareWeaponRoutine = "PrepareWeapon";

    static void describe(TypeBuilder<WeaponBase>& t);

    // ---- firing ----
    /// Whether Fire may shoot.
    bool IsEnabled() const { return isEnabled; }
    void setIsEnabled(bool value) { isEnabled = value; }
    bool IsReloading() const { return isReloading; }
    /// Seconds since the last shot, counted up to fireRate.
    float FireTimer() const { return fireTimer; }
    /// One trigger pull.
    void Fire();
    /// The direction of one hit ray: the aim axis, `range` long, blended toward a random unit
    /// vector by `inaccuracy` (halved on a frame "Fire2" went down).
    Vec3 CalculateSpread(float inaccuracy, const Transform& trans);
    /// damage + upgradeDamageFactor × upgradeDamage.
    float GetWeaponDamage() const;
    /// Hands this shot's recoil (never below 0) to the controller, replacing what was there.
    void GiveRecoil();
    void CreateBlood(Vec3 pos);
    void CreateRicochet(Vec3 pos, Vec3 normal);
    void UpdateCrosshair(bool isAiming);
    /// Clears IsEnabled, waits `time` seconds of scaled time, sets it again (not started).
    Routine DisableFire(float time);
    /// Counts a kill and tells the economy the new count (KillEvents).
    void SetNewKill();
    int GetEnemiesKilled() const { return enemiesKilled; }

    // ---- ammunition ----
    /// Begins a reload when one can do anything.
    void StartReload();
    /// Tops the magazine up from the reserve.
    void RefillAmmunitions();
    /// "12 / 45": loaded, then reserve.
    void UpdateAmmoText();
    /// A fresh load: reserve = startBullets, magazine full.
    void InitAmmo();
    /// Starts PrepareWeapon on this weapon (its object must be active).
    void Draw();
    /// The draw routine (not started): at the end of the frame, labels, enabled, "FPSHand|Draw".
    Routine PrepareWeapon();
    /// Puts the weapon away: reload abandoned, disabled, object inactive.
    void Unload();

    // ---- animation events ----
    void OnCaseOut();
    void OnMagIn();
    void OnAmmoInsertion();
    void OnFirstAmmoInsert();
    void OnBeforeInsert();
    void OnAfterInsert();
    void OnReloadEnd();

    // ---- aiming ----
    /// Moves toward the aim or rest position, switches the crosshair and the controller's flag.
    void AdjustAimingSights();

    /// The local rest position taken at start.
    Vec3 OriginalPos() const { return originalPos; }

protected:
    void start() override;
    void update() override;

private:
    void payKill(SceneObject& holderObject);
    void crossFade(const char* state);
    /// One warning per missing piece of template data, then silence.
    void warnMissing(const std::string& what);

    Ref<Animator> animator;
    float fireTimer = 0;
    bool isReloading = false;
    bool isEnabled = true;
    Vec3 originalPos;
    Ref<Image> crosshair;
    Ref<PrefabManager> prefabManager;
    Ref<SpriteManager> spriteManager;
    std::shared_ptr<Sprite> crosshairCross;
    std::shared_ptr<Sprite> crosshairCrossAim;
    std::shared_ptr<Sprite> crosshairCircle;
    std::shared_ptr<Sprite> crosshairCircleAim;
    Ref<WeaponBob> weaponBob;
    std::vector<std::string> m_warned;
};
