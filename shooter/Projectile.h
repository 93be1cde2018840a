// shooter/Projectile.h — a fired round: flies straight along its forward axis, tests each
// step's segment against the layers of its firearm's hit mask, damages what it strikes through the
// damage-handler base, leaves a hit effect chosen by the surface, and is gone.
//
// A projectile template may also name the spent shell its weapon ejects (`shell`).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Template.h"
#include "shooter/DamageHandler.h"

class ShooterWeapon;

/// A hit effect for surfaces of one name (a material's name or a terrain texture).
struct SurfaceEffect {
    std::string surface;
    TemplateRef effect;
    static void describe(TypeBuilder<SurfaceEffect>& t);
};

class Projectile : public Component {
public:
    float damage = 20;
    float speed = 120;            ///< metres per second
    float lifetime = 2;           ///< seconds before it is gone unspent
    int hitMask = ~0;             ///< set by the firing weapon
    Ref<DamageHandler> owner;     ///< set by the firing weapon
    TemplateRef shell;            ///< the spent shell its weapon ejects; may be empty
    std::vector<SurfaceEffect> hitEffects;
    TemplateRef defaultHitEffect; ///< for surfaces without an effect of their own; may be empty

    static void describe(TypeBuilder<Projectile>& t);

    /// What a hit struck, as a surface name; the kit layer installs its surface detection here.
    /// Process-wide: it is set when the kit's types are registered (the registry is the process's)
    /// and is a rule, not state; it reads only the hit it is given.
    static inline std::function<std::string(const RaycastHit&)> surfaceOf;

    /// A copy of `original` at the weapon's muzzle, with the weapon's mask and owner and the extra
    /// damage and speed added, started. nullptr when there is no template or no muzzle.
    static Projectile* SpawnFromWeapon(ShooterWeapon& weapon, const TemplateRef& original, float addDamage = 0,
                                       float addSpeed = 0);
    /// Starts flying (SpawnFromWeapon does it).
    void Launch();

protected:
    void update() override;

private:
    void hit(const RaycastHit& h);
    bool m_flying = false;
    float m_age = 0;
};

/// An ejected case: thrown from the weapon's shell port, gone after a while.
class Shell : public Component {
public:
    float lifetime = 3;
    static void describe(TypeBuilder<Shell>& t);
    /// A copy of `original` thrown out of `port` with `force`; logs an error when there is no port.
    static SceneObject* SpawnFromWeapon(ShooterWeapon& weapon, const TemplateRef& original, Transform* port,
                                        float force);

protected:
    void start() override;
};
