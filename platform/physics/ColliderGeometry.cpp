// platform/physics/ColliderGeometry.cpp
#include "platform/physics/ColliderGeometry.h"

#include <cmath>
#include <numbers>

namespace collider_geometry {

// Builds triangle lists for boxes and capsules, appending to the caller's buffers. Both shapes
// hand their corners to triangle together with a rough outward direction, and it settles the
// winding, so they may list corners in either order. Vertices are not shared between triangles:
// each one adds three vertices and three indices.
void triangle(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    const int base = int(v.size());
    // Swapping two corners reverses the normal. With a at the origin, b = (1,0,0) and c = (0,0,1)
    // the cross product is (0,-1,0), so an upward hint swaps b and c.
    if (dot(cross(b - a, c - a), outward) < 0) std::swap(b, c);
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
    idx.insert(idx.end(), {base, base + 1, base + 2});
}

// Corners must be numbered so that each of the three bits picks one side of the box: 0, 2, 4 and 6
// form one face, 1, 3, 5 and 7 the opposite one.
void box(std::vector<Vec3>& v, std::vector<int>& idx, const Vec3 (&k)[8]) {
    Vec3 mid;
    for (const Vec3& c : k) mid += c;
    mid = mid / 8.0f;
    // Faces as corner numbers; each face is two triangles turned away from the middle.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        const Vec3 faceMid = (k[f[0]] + k[f[1]] + k[f[2]] + k[f[3]]) / 4.0f;
        const Vec3 out = faceMid - mid;
        triangle(v, idx, k[f[0]], k[f[1]], k[f[2]], out);
        triangle(v, idx, k[f[0]], k[f[2]], k[f[3]], out);
    }
}

void capsule(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 centre, Quat rotation, int axis, float radius,
             float halfSegment) {
    // Local frame: the capsule lies along "up" of this frame, then turned onto the chosen axis.
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    const Vec3 up = rotation * axes[axis];
    const Vec3 side1 = rotation * axes[(axis + 1) % 3];
    const Vec3 side2 = rotation * axes[(axis + 2) % 3];
    constexpr int segments = 8;
    constexpr int halfRings = 2;  // latitude steps per hemisphere (0°, 45°, 90°)
    std::vector<Vec3> ring;       // rings from the bottom pole to the top pole
    std::vector<int> ringStart;
    std::vector<Vec3> ringCentre;
    // Adds one circle at latitude `lat` of a round end whose centre lies `shift` along the axis.
    auto addRing = [&](float lat, float shift) {
        ringStart.push_back(int(ring.size()));
        const float c = std::cos(lat), s = std::sin(lat);
        const Vec3 ringMid = centre + up * (shift + radius * s);
        ringCentre.push_back(ringMid);
        for (int i = 0; i < segments; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * float(i) / float(segments);
            ring.push_back(ringMid + (side1 * std::cos(a) + side2 * std::sin(a)) * (radius * c));
        }
    };
    const float step = std::numbers::pi_v<float> * 0.5f / float(halfRings);
    // The poles get no ring, since all its points would coincide. A capsule has rings at -45° and
    // 0° below, 0° and 45° above; a sphere drops the second 0° ring, leaving three.
    for (int r = -halfRings + 1; r <= 0; ++r) addRing(float(r) * step, -halfSegment);
    // A sphere shares one equator ring between its halves (no zero-height band).
    for (int r = halfSegment > 0 ? 0 : 1; r < halfRings; ++r) addRing(float(r) * step, halfSegment);
    const Vec3 bottom = centre - up * (halfSegment + radius);
    const Vec3 top = centre + up * (halfSegment + radius);
    const int rings = int(ringStart.size());
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        triangle(v, idx, bottom, ring[std::size_t(i)], ring[std::size_t(j)], -up);
        for (int r = 0; r + 1 < rings; ++r) {
            const Vec3 a = ring[std::size_t(ringStart[r] + i)], b = ring[std::size_t(ringStart[r] + j)];
            const Vec3 c = ring[std::size_t(ringStart[r + 1] + j)], d = ring[std::size_t(ringStart[r + 1] + i)];
            // Points from the axis towards the middle of the quad, which is enough to choose the
            // winding even on the sloping bands.
            const Vec3 out = (a + b + c + d) / 4.0f - (ringCentre[r] + ringCentre[r + 1]) * 0.5f;
            triangle(v, idx, a, b, c, out);
            triangle(v, idx, a, c, d, out);
        }
        // The top fan needs the last ring's offset; the bottom fan indexes from 0 because the
        // lowest ring was added first.
        const int last = ringStart[rings - 1];
        triangle(v, idx, top, ring[std::size_t(last + i)], ring[std::size_t(last + j)], up);
    }
}

}  // namespace collider_geometry
