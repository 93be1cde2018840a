// platform/ui/Rect.cpp
#include "platform/ui/Rect.h"

#include "platform/core/TypeRegistry.h"

// Registers the rectangle's position and size as named fields of its type.
void Rect::describe(TypeBuilder<Rect>& t) {
    t.name("Rect").field("x", &Rect::x).field("y", &Rect::y).field("width", &Rect::width).field("height", &Rect::height);
}
