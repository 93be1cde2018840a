// game/enemies/GenerateZombied.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 45.1 seconds at a random whole-unit spot (x -170 down to -172, z 47 down to 44, height
// 0.9, in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include <cstdint>

#include "game/enemies/TimedDrop.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/Template.h"

class GenerateZombied : public Component {
public:
    static constexpr DropPlan kPlan{200, 45.1f, -170, -173, 47, 43};

    TemplateRef theEnemy;  ///< what is copied; empty: nothing is dropped
    std::int32_t xPos = 0;  ///< x of the last drop
    std::int32_t zPos = 0;  ///< z of the last drop
    std::int32_t enemyCount = 0;  ///< completed drop intervals

    static void describe(TypeBuilder<GenerateZombied>& t);

    /// The drop loop, as a routine (not started).
    Routine EnemyDrop();

protected:
    void start() override;
};
