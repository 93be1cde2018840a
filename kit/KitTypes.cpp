// kit/KitTypes.cpp
#include "kit/KitTypes.h"

#include "kit/DamagePoint.h"
#include "kit/Debris.h"
#include "kit/DropdownElement.h"
#include "kit/Health.h"
#include "kit/NonPlayerCharacter.h"
#include "kit/PlayerCharacter.h"
#include "kit/RangeLog.h"
#include "kit/RangeShooter.h"
#include "kit/Respawner.h"
#include "kit/utils/EmptyComponent.h"
#include "platform/core/TypeRegistry.h"

void registerKitTypes(TypeRegistry& registry) {
    using namespace Fieldcraft;
    registry.add<Utils::EmptyComponent>()
        .add<Health>()
        .add<DamagePoint>()
        .add<PlayerCharacter>()
        .add<NonPlayerCharacter>()
        .add<Respawner>()
        .add<Debris>()
        .add<DropdownElement>()
        .add<RangeLog>()
        .add<RangeShooter>();
}
