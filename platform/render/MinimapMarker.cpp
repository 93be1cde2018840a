// platform/render/MinimapMarker.cpp
#include "platform/render/MinimapMarker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/MapMarks.h"
#include "platform/ui/UiSystem.h"

// Projects enabled markers through each enabled overlay's orthographic camera into a list of
// screen marks. Markers and overlays put themselves into MinimapMarkers when enabled and leave
// when disabled; render then rebuilds the world's MapMarks from both lists. Marks are in pixels
// and carry the camera's rectangle as their clip, so several overlays can share the one list.
void MinimapMarker::describe(TypeBuilder<MinimapMarker>& t) {
    t.name("MinimapMarker")
        .field("shape", &MinimapMarker::shape)
        .field("color", &MinimapMarker::color)
        .field("size", &MinimapMarker::size);
}
ZS_COMPONENT(MinimapMarker);

void MinimapMarker::onEnable() { world().system<MinimapMarkers>().add(*this); }
void MinimapMarker::onDisable() { world().system<MinimapMarkers>().remove(*this); }

void MinimapOverlay::describe(TypeBuilder<MinimapOverlay>& t) { t.name("MinimapOverlay"); }
ZS_COMPONENT(MinimapOverlay);

void MinimapOverlay::onEnable() { world().system<MinimapMarkers>().add(*this); }
void MinimapOverlay::onDisable() { world().system<MinimapMarkers>().remove(*this); }

namespace {
template <class T>
void drop(std::vector<Ref<T>>& list, T& item) {
    // Handles of destroyed components go too: they read as empty.
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}
}  // namespace

// Removing an item that is not listed does no harm; empty handles are swept out either way.
void MinimapMarkers::remove(MinimapMarker& m) { drop(m_markers, m); }
void MinimapMarkers::remove(MinimapOverlay& o) { drop(m_overlays, o); }

void MinimapMarkers::render() {
    MapMarks& out = world().system<MapMarks>();
    // Cleared before any overlay is checked, so marks disappear once no map is showing.
    out.marks.clear();
    const Vec2 screen = world().system<UiSystem>().screenSize();
    for (const Ref<MinimapOverlay>& overlayRef : m_overlays) {
        const MinimapOverlay* overlay = overlayRef.get();
        if (!overlay || !overlay->isActiveAndEnabled()) continue;
        const Camera* cam = overlay->object().getComponent<Camera>();
        if (!cam || !cam->isActiveAndEnabled()) continue;
        const Rect rect = cam->pixelRect(screen);
        if (rect.width <= 0 || rect.height <= 0) continue;
        const Mat4 view = cam->viewMatrix();
        // View space to the viewport's pixels: an orthographic camera shows orthographicSize
        // metres above and below its centre; a perspective one is not a map and shows no marks.
        if (!cam->orthographic || cam->orthographicSize <= 0) continue;
        // With a rectangle 200 pixels high and an orthographicSize of 20 this is 5, so a marker 4
        // m right of the camera lands 20 pixels right of the centre.
        const float pixelsPerMetre = rect.height * 0.5f / cam->orthographicSize;
        const Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        // Two passes put an overlay's dots ahead of its arrows in the list, whatever order the
        // markers registered in.
        for (int pass = 0; pass < 2; ++pass) {
            const MarkerShape shape = pass == 0 ? MarkerShape::Dot : MarkerShape::Arrow;
            for (const Ref<MinimapMarker>& ref : m_markers) {
                const MinimapMarker* m = ref.get();
                if (!m || m->shape != shape || !m->isActiveAndEnabled()) continue;
                const Transform& t = m->transform();
                const Vec3 p = t.position();
                const Vec4 v = view * Vec4{p.x, p.y, p.z, 1};
                const Vec2 at{centre.x + v.x * pixelsPerMetre, centre.y + v.y * pixelsPerMetre};
                // Marker size is in pixels and does not scale with the map. Half of it widens the
                // rectangle on each side, so a mark whose centre is just outside still shows its
                // edge.
                const float reach = m->size * 0.5f;
                if (at.x < rect.x - reach || at.x > rect.x + rect.width + reach || at.y < rect.y - reach ||
                    at.y > rect.y + rect.height + reach)
                    continue;
                MapMark& mark = out.marks.emplace_back();
                mark.shape = shape == MarkerShape::Arrow ? MapMark::Shape::Arrow : MapMark::Shape::Dot;
                mark.at = at;
                mark.size = m->size;
                mark.color = m->color;
                mark.clip = rect;
                const Vec3 f = t.forward();
                // The zero w leaves out the camera's position, so the forward axis is rotated as a
                // direction and not moved as a point.
                const Vec4 d = view * Vec4{f.x, f.y, f.z, 0};
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                // Looking straight up or down, a heading has no direction on the map: up.
                mark.heading = length > 1e-4f ? Vec2{d.x / length, d.y / length} : Vec2{0, 1};
            }
        }
    }
}
