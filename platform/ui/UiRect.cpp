// platform/ui/UiRect.cpp
#include "platform/ui/UiRect.h"

#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"

// Finds an object's rectangle by climbing its parents: layoutOf and parentRectOf call each other
// until a Canvas or the root gives the whole screen, and placeIn then applies each UiRect's
// anchors on the way back down. An object without a UiRect passes its parent's rectangle on.
// Nothing is cached, so each query repeats the climb, which layoutIn spares a caller that already
// holds the parent's rectangle.
void UiRect::describe(TypeBuilder<UiRect>& t) {
    t.name("UiRect")
        .field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("position", &UiRect::position)
        .field("size", &UiRect::size)
        .field("pivot", &UiRect::pivot);
}
ZS_COMPONENT(UiRect);

namespace {
Rect placeIn(const UiRect& r, const Rect& parent) {
    Vec2 lo{parent.x + r.anchorMin.x * parent.width, parent.y + r.anchorMin.y * parent.height};
    Vec2 hi{parent.x + r.anchorMax.x * parent.width, parent.y + r.anchorMax.y * parent.height};
    Vec2 size = (hi - lo) + r.size;
    // With a 200 × 100 parent at the origin, both anchors at 0.5, position (10, 0), size (100, 20)
    // and pivot (0, 0.5), the pivot lands at (110, 50) and the result is {110, 40, 100, 20}.
    Vec2 pivotAt{lo.x + (hi.x - lo.x) * r.pivot.x + r.position.x, lo.y + (hi.y - lo.y) * r.pivot.y + r.position.y};
    return {pivotAt.x - r.pivot.x * size.x, pivotAt.y - r.pivot.y * size.y, size.x, size.y};
}
}  // namespace

Rect UiRect::layoutOf(const SceneObject& o, Vec2 screen) {
    if (o.getComponent<Canvas>()) return {0, 0, screen.x, screen.y};
    if (const UiRect* r = o.getComponent<UiRect>()) return placeIn(*r, parentRectOf(o, screen));
    return parentRectOf(o, screen);
}

Rect UiRect::layoutIn(const SceneObject& o, const Rect& parentRect, Vec2 screen) {
    if (o.getComponent<Canvas>()) return {0, 0, screen.x, screen.y};
    if (const UiRect* r = o.getComponent<UiRect>()) return placeIn(*r, parentRect);
    return parentRect;
}

Rect UiRect::parentRectOf(const SceneObject& o, Vec2 screen) {
    const SceneObject* p = o.parent();
    if (!p) return {0, 0, screen.x, screen.y};
    return layoutOf(*p, screen);
}

Rect UiRect::screenRect(Vec2 screen) const {
    if (object().getComponent<Canvas>()) return {0, 0, screen.x, screen.y};
    return placeIn(*this, parentRectOf(object(), screen));
}
