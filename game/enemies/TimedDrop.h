// game/enemies/TimedDrop.h — what the eight timed drop spawners share: copy a template at a random
// whole-unit spot of a small ground rectangle at height 0.9, wait, count, repeat, until a fixed
// number of copies has been made. A spawner is its plan (TimedDropSpawner's subclasses give only
// their `kPlan`); the seven zombie spawners share their fields and routine too (EnemyDropSpawner).
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/scene/Template.h"
#include "platform/time/Routine.h"


struct DropPlan {
    /// The loop ends once the count of completed intervals reaches this (so this many copies).
    std::int32_t copies;
    /// Seconds of scaled time between two drops.
    float interval;
    /// Bounds of the x and z draws, in the order they are drawn with: the first bound can be drawn,
    /// the second cannot. A pair written larger-first draws from the second (excluded) up to the
    /// first (included): (−52, −60) gives −52 down to −59.
    std::int32_t x1, x2, z1, z2;
    /// Height of every drop, units.
    static constexpr float kHeight = 0.9f;
};

/// The drop routine on `owner`: drops at once, then every `plan.interval` seconds; writes the spot
/// of the last drop into `xPos`/`zPos` and the completed intervals into `count`. An empty `what`
/// drops nothing (the loop and its count run on). The fields belong to `owner`, whose routine
/// this is, so they outlive every step of it.
Routine runDrops(Component& owner, const TemplateRef& what, std::int32_t& xPos, std::int32_t& zPos,
                 std::int32_t& count, DropPlan plan);

/// The spot of the last drop, which every spawner shows.
class TimedDropSpawner : public Component {
public:
    std::int32_t xPos = 0;  ///< x of the last drop
    std::int32_t zPos = 0;  ///< z of the last drop

protected:
    Routine drops(const TemplateRef& what, std::int32_t& count, DropPlan plan) {
        return runDrops(*this, what, xPos, zPos, count, plan);
    }
};

/// A zombie drop spawner: copies `theEnemy` on `Self::kPlan` from its start; its routine is
/// "EnemyDrop". `Self` names the concrete spawner, whose description this fills in.
template <class Self>
class EnemyDropSpawner : public TimedDropSpawner {
public:
    TemplateRef theEnemy;  ///< what is copied; empty: nothing is dropped
    std::int32_t enemyCount = 0;  ///< completed drop intervals

    /// The drop loop, as a routine (not started).
    Routine EnemyDrop() { return drops(theEnemy, enemyCount, Self::kPlan); }

    /// The fields of every zombie spawner, in the order the scenes list them.
    static void describeFields(TypeBuilder<Self>& t) {
        t.field("theEnemy", &Self::theEnemy)
            .field("xPos", &Self::xPos)
            .field("zPos", &Self::zPos)
            .field("enemyCount", &Self::enemyCount);
    }

protected:
    void start() override { startRoutine(EnemyDrop(), "EnemyDrop"); }
};
