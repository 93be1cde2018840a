// platform/ui/Canvas.h — the root of a piece of screen interface (HUD, pause menu, main menu).
//
// Labels, images and sliders are drawn only below an enabled canvas on an active object; switching
// the canvas off (a pause menu hiding itself) hides everything below it at once, including nested
// canvases. A canvas covers the whole screen: it is the parent rectangle of the layout below it.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

class Canvas : public Component {
public:
    static void describe(TypeBuilder<Canvas>& t);

    /// Drawing order among canvases: higher is drawn later (on top). Equal orders keep creation order.
    int sortOrder = 0;
    /// A menu over the game (a pause menu): while it is shown the canvases of lower sort order are
    /// neither drawn nor take a pointer, and the window frees the cursor and passes no game input.
    bool modal = false;
    /// Drawn over the whole screen under the canvas's own elements (a menu dims the scene behind
    /// it); fully transparent by default.
    Color backdrop{0, 0, 0, 0};

    /// Enabled, on an active object, and every canvas above it enabled too.
    bool visible() const;

protected:
    /// Makes sure the interface system runs in this world (it draws the canvases).
    void awake() override;
};
