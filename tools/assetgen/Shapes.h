// tools/assetgen/Shapes.h — signed distances to the shapes the sprites are drawn from.
//
// All values are in pixels: negative inside the shape, zero on its edge, positive outside.
// Combine shapes with std::min (union) and grow one by subtracting a width (outlines).
#pragma once

/// Distance from (x, y) to a disc of radius r centred at (cx, cy).
float sdCircle(float x, float y, float cx, float cy, float r);

/// Distance to a ring of mid radius r and total thickness `thickness`.
float sdRing(float x, float y, float cx, float cy, float r, float thickness);

/// Distance to an axis-aligned rectangle centred at (cx, cy) with half extents hx, hy.
float sdBox(float x, float y, float cx, float cy, float hx, float hy);

/// Distance to a rectangle with corners rounded to `radius` (radius ≤ min(hx, hy)).
float sdRoundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius);
