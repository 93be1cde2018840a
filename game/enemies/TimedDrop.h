// game/enemies/TimedDrop.h — the drop loop the eight timed drop spawners share: copy a template at
// a random whole-unit spot of a small ground rectangle at height 0.9, wait, count, repeat, until
// a fixed number of copies has been made. Each spawner passes its own plan and fields.
#pragma once
#include <cstdint>

#include "platform/scene/Template.h"
#include "platform/time/Routine.h"

class Component;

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
