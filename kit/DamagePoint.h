// kit/DamagePoint.h — a hit zone on a part of a body (head, limb): scales the damage of a hit by its
// own factor and hands it to the health on its object or above it.
#pragma once
#include "kit/IHealth.h"
#include "platform/core/TypeFwd.h"
#include "shooter/DamageHandler.h"

namespace Fieldcraft {

class DamagePoint : public DamageHandler {
public:
    float damageModifier = 1;          ///< factor on every hit of this zone (above 1 for a head)
    Ref<DamageHandler> m_Health;       ///< the health this zone belongs to; found at start

    static void describe(TypeBuilder<DamagePoint>& t);

    /// Scales the record's amount (the record itself, so the health's last damage shows it) and
    /// passes it on; a zone without a health logs and ignores the hit.
    void TakeDamage(DamageRecord record) override;
    DamageRecord lastDamage() const override;
    bool isAlive() const override;
    bool isPlayer() const override;
    bool isNPC() const override;

    /// The health as its interface, or nullptr.
    IHealth* health() const;

protected:
    void start() override;

private:
    bool checkHealth() const;
};

}  // namespace Fieldcraft
