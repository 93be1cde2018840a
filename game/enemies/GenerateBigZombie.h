// game/enemies/GenerateBigZombie.h — a timed drop spawner: drops a copy of `theEnemy` at once and
// then every 200.1 seconds at a random whole-unit spot (x -52 down to -59, z 245 to 247, height
// 0.9, in the frame of the level it was made for), and stops after 200 copies. The copies are not
// configured: a zombie template here must act on its own.
#pragma once
#include <cstdint>

#include "game/enemies/TimedDrop.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/Template.h"

class GenerateBigZombie : public Component {
public:
    static constexpr DropPlan kPlan{200, 200.1f, -52, -60, 245, 248};

    TemplateRef theEnemy;  ///< what is copied; empty: nothing is dropped
    std::int32_t xPos = 0;  ///< x of the last drop
    std::int32_t zPos = 0;  ///< z of the last drop
    std::int32_t enemyCount = 0;  ///< completed drop intervals

    static void describe(TypeBuilder<GenerateBigZombie>& t);

    /// The drop loop, as a routine (not started).
    Routine EnemyDrop();

protected:
    void start() override;
};
