// game/enemies/GenerateBox.h — a timed drop spawner: drops a copy of `theBox` at once and then
// every 500.1 seconds at a random whole-unit spot (x 49 down to -129, z -194 to 248, height 0.9, in
// the frame of the level it was made for), and stops after the third (once the count passes 2).
// The boxes are not configured: the template holds all they need.
#pragma once
#include <cstdint>

#include "game/enemies/TimedDrop.h"

class GenerateBox : public TimedDropSpawner {
public:
    static constexpr DropPlan kPlan{3, 500.1f, 49, -130, -194, 249};

    TemplateRef theBox;  ///< what is copied; empty: nothing is dropped
    std::int32_t boxCount = 0;  ///< completed drop intervals

    static void describe(TypeBuilder<GenerateBox>& t);

    /// The drop loop, as a routine (not started).
    Routine BoxDrop();

protected:
    void start() override;
};
