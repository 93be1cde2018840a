// game/enemies/EnemyType.h — whether a hittable target is flesh or machine, which decides the hit
// effect a weapon makes on it (blood for flesh, none for machines).
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class EnemyType : public Component {
public:
    enum class Type { BIO = 0, MECH = 1 };

    /// BIO: a hit makes blood; MECH: a hit makes no effect. Scene files call it "enemyType".
    Type type = Type::BIO;

    static void describe(TypeBuilder<EnemyType>& t);
};
ZS_ENUM_NAMES(EnemyType::Type, {EnemyType::Type::BIO, "BIO"}, {EnemyType::Type::MECH, "MECH"});
