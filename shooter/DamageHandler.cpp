// shooter/DamageHandler.cpp
#include "shooter/DamageHandler.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "shooter/GameSettings.h"
#include "shooter/HudDamageIndicator.h"

// Records hits and turns raw damage into whole points, as two separate steps: TakeDamage stores
// the record without calling CalcDamage, so converting the amount is left to the caller.
void DamageHandler::describe(TypeBuilder<DamageHandler>& t) {
    t.name("DamageHandler").field("armorClass", &DamageHandler::armorClass);
}
ZS_COMPONENT(DamageHandler);

float armorFactor(ArmorClass armor) {
    switch (armor) {
        case ArmorClass::None: return 1.0f;
        case ArmorClass::Light: return 0.8f;
        case ArmorClass::Medium: return 0.65f;
        case ArmorClass::Heavy: return 0.5f;
        case ArmorClass::Super: return 0.35f;
    }
    // Reached only by a value outside the enum, which lets the full damage through.
    return 1.0f;
}

void DamageHandler::TakeDamage(DamageRecord record) {
    if (!record) return;
    const DamageHandler* owner = record->owner.get();
    const bool byPlayer = owner && owner->isPlayer();
    bool show = false;
    switch (GameSettings::of(world()).damageIndication()) {
        case 0: show = byPlayer && isNPC(); break;
        case 1: show = byPlayer; break;
        default: break;
    }
    if (show)
        if (auto* indicator = HudDamageIndicator::find(world())) indicator->Show();
    m_lastDamage = std::move(record);
}

int DamageHandler::CalcDamage(float raw) const {
    // Kept in single precision: the rounding of halves depends on it.
    const float scaled = raw * armorFactor(armorClass) * difficultyFactor();
    // With a difficulty factor of 1, 30 raw on Medium is exactly 19.5 in float and rounds to 20; a
    // double product would stay just below 19.5 and give 19.
    return roundToInt(scaled);
}
