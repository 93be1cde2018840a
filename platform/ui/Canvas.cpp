// platform/ui/Canvas.cpp
#include "platform/ui/Canvas.h"

#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

void Canvas::describe(TypeBuilder<Canvas>& t) { t.name("Canvas").field("sortOrder", &Canvas::sortOrder).field("modal", &Canvas::modal)
        .field("backdrop", &Canvas::backdrop); }
ZS_COMPONENT(Canvas);

bool Canvas::visible() const {
    if (!isActiveAndEnabled()) return false;
    for (SceneObject* o = object().parent(); o; o = o->parent())
        for (Canvas* c : o->getComponents<Canvas>())
            if (!c->enabled) return false;
    return true;
}

// Also tells the interface that its list of canvases is out of date: a canvas awakes before it
// can first be shown (added to an active object, or its object switched on).
void Canvas::awake() { world().system<UiSystem>().canvasesChanged(); }
