// platform/ui/MapMarks.h — small shapes the interface draws over a camera's viewport, under the
// canvases: where things are on an overhead map. Whoever knows the cameras (platform/render's
// MinimapMarkers) lists them in each render phase; the window's interface drawer draws them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/math/Vec.h"
#include "platform/ui/Rect.h"

struct ImDrawList;

struct MapMark {
    enum class Shape : std::uint8_t { Dot, Arrow };
    Shape shape = Shape::Dot;
    Vec2 at;                 ///< interface pixels, bottom-left origin
    Vec2 heading{0, 1};      ///< arrows: the direction the tip points, unit length, y up
    float size = 8;          ///< interface pixels: a dot's diameter, an arrow's length
    Color color = Color::white();
    Rect clip;               ///< the viewport it belongs to; nothing is drawn outside it
};

class MapMarks : public WorldSystem {
public:
    explicit MapMarks(World& world) : WorldSystem(world) {}
    /// This frame's marks, in drawing order (later on top).
    std::vector<MapMark> marks;
};

/// Draws the marks onto `dl`, the interface's pixels scaled by (sx, sy) onto a drawable `height`
/// pixels tall (ImGui counts y down from the top).
void drawMapMarks(ImDrawList& dl, const MapMarks& marks, float sx, float sy, float height);
