// platform/ui/Canvas.h — the root of a piece of screen interface (HUD, pause menu, main menu).
//
// Labels, images and sliders are drawn only below an enabled canvas on an active object; switching
// the canvas off (a pause menu hiding itself) hides everything below it at once, including nested
// canvases. A canvas covers the whole screen: it is the parent rectangle of the layout below it.
#pragma once
#include "platform/core/Component.h"

template <class T>
class TypeBuilder;

class Canvas : public Component {
public:
    static void describe(TypeBuilder<Canvas>& t);

    /// Drawing order among canvases: higher is drawn later (on top). Equal orders keep creation order.
    int sortOrder = 0;

    /// Enabled, on an active object, and every canvas above it enabled too.
    bool visible() const;

protected:
    /// Makes sure the interface system runs in this world (it draws the canvases).
    void awake() override;
};
