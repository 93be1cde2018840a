// tools/assetgen/Shapes.cpp — the exact Euclidean distances (no approximations), so edges keep
// the same softness all around a shape.
#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <cmath>

// Computes edge distances with closed formulas and no state. The plain box is the rounded box with
// radius zero, so both share one corner calculation.
float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float sdRing(float x, float y, float cx, float cy, float r, float thickness) {
    return std::abs(std::hypot(x - cx, y - cy) - r) - thickness * 0.5f;
}

float sdBox(float x, float y, float cx, float cy, float hx, float hy) {
    return sdRoundedBox(x, y, cx, cy, hx, hy, 0.0f);
}

float sdRoundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius) {
    const float qx = std::abs(x - cx) - (hx - radius);
    const float qy = std::abs(y - cy) - (hy - radius);
    // At most one of outside and inside is non-zero. With hx 10, hy 5, radius 2 and a point 10
    // right of the centre, qx is 2 and qy is -3, giving 2 + 0 - 2 = 0, on the edge.
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - radius;
}
