// game/enemies/TimedDrop.cpp
#include "game/enemies/TimedDrop.h"

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"

// Runs the drop loop as a coroutine that keeps its progress in the owner's own fields through
// references. The count rises only after the wait, so starting at 198 of 200 gives two more drops.
Routine runDrops(Component& owner, const TemplateRef& what, std::int32_t& xPos, std::int32_t& zPos,
                 std::int32_t& count, DropPlan plan) {
    while (count < plan.copies) {
        // Random::range includes its first argument and excludes its second in either order.
        xPos = owner.world().random().range(plan.x1, plan.x2);
        zPos = owner.world().random().range(plan.z1, plan.z2);
        if (const Template* t = what.get())
            owner.world().instantiate(*t, Vec3{float(xPos), DropPlan::kHeight, float(zPos)}, Quat::identity());
        co_await waitSeconds(plan.interval);
        count += 1;
    }
}
