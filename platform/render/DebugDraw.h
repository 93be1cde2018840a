// platform/render/DebugDraw.h — the debug overlay's lines (F3): physics shapes, the navigation
// mesh and the agents' paths, gathered on the CPU as coloured line segments.
#pragma once
#include <vector>

#include "platform/math/Vec.h"

class World;

struct DebugVertex {
    Vec3 position;
    Color color;
};

/// Appends line segments (vertex pairs) for every collider, the navigation mesh's polygon edges and
/// every agent's remaining path.
void collectDebugLines(World& world, std::vector<DebugVertex>& lines);
