// platform/ui/UiRect.h — the layout rectangle of an interface element, placed in its parent's rectangle.
//
// Anchors are fractions (0..1) of the parent rectangle: the parent is the nearest ancestor with a
// UiRect, or the screen when a Canvas (or nothing) comes first. With both anchors at one point the
// element has a fixed `size` and sits at `position` from that point; with anchors apart it stretches
// with the parent, and `size` is added to the anchored span (negative values inset it).
// `pivot` (0..1 of the element's own rectangle) is the point `position` places and that resizing
// keeps still. Pixels, bottom-left origin, y up: the pointer's convention.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/ui/Rect.h"

template <class T>
class TypeBuilder;

class UiRect : public Component {
public:
    static void describe(TypeBuilder<UiRect>& t);

    /// Lower-left anchor in 0..1 of the parent rectangle.
    Vec2 anchorMin{0.5f, 0.5f};
    /// Upper-right anchor in 0..1 of the parent rectangle.
    Vec2 anchorMax{0.5f, 0.5f};
    /// Pixels from the anchor reference point (the anchors' span at `pivot`) to the pivot.
    Vec2 position;
    /// Pixels: the size when the anchors coincide, else added to the anchored span.
    Vec2 size{100, 100};
    /// The element's own reference point, 0..1 of its rectangle (0.5, 0.5 is the centre).
    Vec2 pivot{0.5f, 0.5f};

    /// This element's rectangle in screen pixels for a screen of `screen` pixels.
    Rect screenRect(Vec2 screen) const;

    /// The rectangle an object occupies: its UiRect's, else its parent's (inherited through objects
    /// without a UiRect); a Canvas object covers the screen.
    static Rect layoutOf(const SceneObject& object, Vec2 screen);
    /// layoutOf when the parent's rectangle is already known (a walk down the tree has it).
    static Rect layoutIn(const SceneObject& object, const Rect& parentRect, Vec2 screen);
    /// The rectangle children of `object` are placed in.
    static Rect parentRectOf(const SceneObject& object, Vec2 screen);
};
