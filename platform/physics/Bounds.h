// platform/physics/Bounds.h — an axis-aligned box in world space (collider bounds, debug dumps).
#pragma once
#include "platform/math/Vec.h"

/// An axis-aligned box given by its centre and half size; all values in metres, world space.
struct Bounds {
    Vec3 center;   ///< middle of the box
    Vec3 extents;  ///< half the size along each axis (never negative)

    static Bounds fromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    /// True when the point lies inside or on the surface.
    bool contains(Vec3 p) const {
        Vec3 d = p - center;
        return (d.x < 0 ? -d.x : d.x) <= extents.x && (d.y < 0 ? -d.y : d.y) <= extents.y &&
               (d.z < 0 ? -d.z : d.z) <= extents.z;
    }
    /// Grows the box to take in `p`.
    void encapsulate(Vec3 p) { *this = fromMinMax(Vec3::min(min(), p), Vec3::max(max(), p)); }
    void encapsulate(const Bounds& b) {
        *this = fromMinMax(Vec3::min(min(), b.min()), Vec3::max(max(), b.max()));
    }
};
