// platform/ui/Rect.h — an axis-aligned rectangle in pixels (or in 0..1 of a viewport): the common
// currency of the interface layout, the GUI pass and camera viewports.
//
// Which way y points depends on the user and is said there: the layout (UiRect, the draw list) and
// the pointer use a bottom-left origin, y up; the immediate GUI pass uses a top-left origin, y down.
#pragma once
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

struct Rect {
    float x = 0;       ///< left edge
    float y = 0;       ///< lower edge (y up) or upper edge (y down), see the user
    float width = 0;   ///< may be negative for a degenerate layout; contains() is then false
    float height = 0;

    static void describe(TypeBuilder<Rect>& t);

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Inclusive of the minimum edges, exclusive of the maximum edges.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    static Rect fromMinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
