// kit/KitTypes.cpp
#include "kit/KitTypes.h"

#include "kit/DamagePoint.h"
#include "kit/Debris.h"
#include "kit/DropdownElement.h"
#include "kit/Firearms.h"
#include "kit/FirstPersonWeaponSway.h"
#include "kit/Health.h"
#include "kit/NonPlayerCharacter.h"
#include "kit/PlayerCharacter.h"
#include "kit/PlayerHud.h"
#include "kit/RangeLog.h"
#include "kit/RangeShooter.h"
#include "kit/RaycastHitExtensions.h"
#include "kit/Respawner.h"
#include "kit/SecureCam.h"
#include "kit/utils/EmptyComponent.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Material.h"
#include "shooter/Projectile.h"

// Registers the layer's component types and installs the hook through which projectiles name the
// surface they hit. The hook is a static member of Projectile, so one assignment serves all
// projectiles, and it captures nothing, so it depends on no object's lifetime.
void registerKitTypes(TypeRegistry& registry) {
    using namespace Fieldcraft;
    registry.add<Utils::EmptyComponent>()
        .add<Health>()
        .add<DamagePoint>()
        .add<PlayerCharacter>()
        .add<PlayerHud>()
        .add<NonPlayerCharacter>()
        .add<Respawner>()
        .add<Debris>()
        .add<DropdownElement>()
        .add<Firearms>()
        .add<FirstPersonWeaponSway>()
        .add<RangeLog>()
        .add<RangeShooter>()
        .add<SecureCam>();
    // The framework's projectiles pick their hit effects by surface: the terrain texture under the
    // hit first, then the material of the part that was hit.
    Projectile::surfaceOf = [](const RaycastHit& hit) -> std::string {
        // A terrain texture settles the answer, and the material is looked up only without one.
        if (auto texture = RaycastHitExtensions::GetTerrainTexture(hit)) return *texture;
        if (const Material* m = RaycastHitExtensions::GetMaterial(hit)) return m->name;
        // A hit with neither yields an empty name, so whoever calls the hook has to cope with an
        // unnamed surface.
        return {};
    };
}
