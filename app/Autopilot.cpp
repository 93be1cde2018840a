// app/Autopilot.cpp
#include "app/Autopilot.h"

#include "platform/core/World.h"

void Autopilot::beforeFrame(World&) {
    // Nothing to play yet: the demo scenes run by themselves.
}
