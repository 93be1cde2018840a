// shooter/DamageHandler.h — the common base of everything that can be damaged: characters,
// hit zones, destructible props. It turns raw damage into whole points (armour and difficulty),
// remembers the last hit and shows the HUD's damage indicator when the game settings ask for it.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "shooter/DamageData.h"

/// Five armour classes; each lets a fixed share of the damage through.
enum class ArmorClass : std::uint8_t { None, Light, Medium, Heavy, Super };
ZS_ENUM_NAMES(ArmorClass, {ArmorClass::None, "None"}, {ArmorClass::Light, "Light"},
              {ArmorClass::Medium, "Medium"}, {ArmorClass::Heavy, "Heavy"}, {ArmorClass::Super, "Super"});

/// The share of damage an armour class lets through: 1, 0.8, 0.65, 0.5, 0.35.
float armorFactor(ArmorClass armor);

class DamageHandler : public Component {
public:
    ArmorClass armorClass = ArmorClass::None;  ///< scales every hit (armorFactor)

    static void describe(TypeBuilder<DamageHandler>& t);

    /// Applies a hit. The base shows the damage indicator (per the damage-indication setting) and
    /// keeps the record as the last damage; subclasses call it first, then remove health.
    virtual void TakeDamage(DamageRecord record);
    /// raw × armour factor × difficultyFactor(), to the nearest whole point (halves to even),
    /// saturating at the integer range.
    int CalcDamage(float raw) const;
    /// 1 unless a subclass scales the damage it takes (the player character by difficulty).
    virtual float difficultyFactor() const { return 1.0f; }

    virtual DamageRecord lastDamage() const { return m_lastDamage; }
    virtual bool isPlayer() const { return false; }
    virtual bool isNPC() const { return false; }
    virtual bool isAlive() const { return true; }

protected:
    DamageRecord m_lastDamage;
};
