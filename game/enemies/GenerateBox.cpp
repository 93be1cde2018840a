// game/enemies/GenerateBox.cpp
#include "game/enemies/GenerateBox.h"

#include "platform/core/TypeRegistry.h"

// Registers the box dropper's fields and starts its drop loop at start.
void GenerateBox::describe(TypeBuilder<GenerateBox>& t) {
    t.name("GenerateBox")
        .field("theBox", &GenerateBox::theBox)
        .field("xPos", &GenerateBox::xPos)
        .field("zPos", &GenerateBox::zPos)
        .field("boxCount", &GenerateBox::boxCount);
}
ZS_COMPONENT(GenerateBox);

void GenerateBox::start() { startRoutine(BoxDrop(), "BoxDrop"); }

// Not a coroutine itself: it passes on the routine that drops returns.
Routine GenerateBox::BoxDrop() { return drops(theBox, boxCount, kPlan); }
