// platform/physics/ColliderGeometry.h — world-space triangles of the primitive shapes, for
// Collider::appendWorldTriangles and Collider::bounds.
#pragma once
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace collider_geometry {
/// Appends a triangle wound so that cross(b − a, c − a) points along `outward`.
void triangle(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 a, Vec3 b, Vec3 c, Vec3 outward);
/// A box from its eight corners in the order of the bits (x, y, z) of the corner number.
void box(std::vector<Vec3>& v, std::vector<int>& idx, const Vec3 (&corners)[8]);
/// A capsule along `axis` (unit) with `halfSegment` metres between the centre and each cap's
/// centre; 0 gives a sphere. Latitude rings fall on the equators, so the bounds are exact.
void capsule(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 centre, Quat rotation, int axis, float radius,
             float halfSegment);
}  // namespace collider_geometry
