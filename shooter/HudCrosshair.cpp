// shooter/HudCrosshair.cpp
#include "shooter/HudCrosshair.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

// Drives the crosshair widgets from two setters: one switches the dot and the bars on or off, the
// other resizes the bars' frame. Both store their value before touching a widget, so the getters
// stay right even when a Ref is empty.
void HudCrosshair::describe(TypeBuilder<HudCrosshair>& t) {
    t.name("HudCrosshair")
        .field("point", &HudCrosshair::point)
        .field("cross", &HudCrosshair::cross)
        .field("pixelsPerSpread", &HudCrosshair::pixelsPerSpread)
        .field("minSize", &HudCrosshair::minSize);
}
ZS_COMPONENT(HudCrosshair);

HudCrosshair* HudCrosshair::find(World& world) { return world.findComponent<HudCrosshair>(); }

void HudCrosshair::setView(CrosshairView v) {
    m_view = v;
    if (Image* p = point.get()) p->enabled = v == CrosshairView::PointOnly || v == CrosshairView::All;
    if (UiRect* c = cross.get()) c->object().setActive(v == CrosshairView::CrossOnly || v == CrosshairView::All);
}

void HudCrosshair::setSpread(float dispersion) {
    m_spread = dispersion;
    if (UiRect* c = cross.get()) {
        // With the defaults a dispersion of 10 gives 24 + 10 * 0.6 = 30 a side, and 0 gives the
        // resting 24.
        const float size = minSize + dispersion * pixelsPerSpread;
        c->size = Vec2{size, size};
    }
}
