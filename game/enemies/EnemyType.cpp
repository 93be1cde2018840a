// game/enemies/EnemyType.cpp
#include "game/enemies/EnemyType.h"

#include "platform/core/TypeRegistry.h"

void EnemyType::describe(TypeBuilder<EnemyType>& t) {
    // "type" names the component itself in scene files, so the field is read and written under
    // another key.
    t.name("EnemyType").field("enemyType", &EnemyType::type);
}
ZS_COMPONENT(EnemyType);
