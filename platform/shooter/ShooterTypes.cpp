// platform/shooter/ShooterTypes.cpp
#include "platform/shooter/ShooterTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/shooter/DamageHandler.h"
#include "platform/shooter/HudDamageIndicator.h"
#include "platform/shooter/Pickup.h"

void registerShooterTypes(TypeRegistry& registry) {
    registry.add<DamageHandler>().add<HudDamageIndicator>().add<Pickup>();
}
