// platform/render/GlShaders.h — building the renderer's GL programs, shared by the level's passes
// (Renderer.cpp) and the model pass (ModelDraw.cpp); and the view-volume tests both cull with.
//
// Names stay GL-free here (unsigned for GLuint/GLenum), so a header above the renderer can include
// this one without pulling in GL.
#pragma once
#include <algorithm>
#include <array>
#include <string>

#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"

namespace gl_shaders {

/// One stage from `source`: a source without its own `#version` line gets "#version 330 core" and
/// `prefix` (the build's defines, the shading chunk) before it. 0 with `error` set to one line
/// ("the NAME shader does not compile: ...") on failure.
unsigned compile(unsigned kind, const char* source, const char* name, std::string& error,
                 const std::string& prefix = "");

/// A program of two stages: `defines` go before both, `fragmentPrefix` (the shading chunk) after
/// them in the fragment stage. 0 with `error` set to one line on failure.
unsigned link(const char* vertex, const char* fragment, const char* name, std::string& error,
              const std::string& defines = "", const std::string& fragmentPrefix = "");

}  // namespace gl_shaders

/// A plane of a view volume: points p with dot(n, p) + d >= 0 are inside.
struct FrustumPlane {
    Vec3 n;
    float d;
};

/// The six planes of a view-projection matrix (Gribb & Hartmann), normals pointing inwards.
inline std::array<FrustumPlane, 6> frustumPlanes(const Mat4& vp) {
    std::array<FrustumPlane, 6> planes;
    const Vec4 r0 = vp.row(0), r1 = vp.row(1), r2 = vp.row(2), r3 = vp.row(3);
    const Vec4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const Vec3 n{rows[i].x, rows[i].y, rows[i].z};
        const float len = n.magnitude();
        planes[std::size_t(i)] = len > 0 ? FrustumPlane{n / len, rows[i].w / len} : FrustumPlane{{0, 0, 0}, 1};
    }
    return planes;
}

/// Whether a sphere reaches into the volume (conservative: it may be just outside a corner).
inline bool sphereVisible(const std::array<FrustumPlane, 6>& planes, Vec3 c, float r) {
    for (const FrustumPlane& p : planes)
        if (dot(p.n, c) + p.d < -r) return false;
    return true;
}

/// Whether the shadow of a sphere (centre `c`, radius `r`) can fall into the volume: the sphere
/// swept down the sun's way `sunDir` (unit length), as far as the ground a few metres under it,
/// touches it. Tells the shadow casters that matter from those whose shadows land out of view.
inline bool shadowReachesVolume(const std::array<FrustumPlane, 6>& planes, Vec3 sunDir, Vec3 c, float r) {
    const float sunDown = std::max(-sunDir.y, 0.1f);
    const Vec3 tip = c + sunDir * std::min(40.0f, (r + 3.0f) / sunDown);
    for (const FrustumPlane& p : planes)
        if (dot(p.n, c) + p.d < -r && dot(p.n, tip) + p.d < -r) return false;
    return true;
}

/// Whether `layer` (0..31) is in the layer mask.
inline bool layerIn(int mask, int layer) {
    return layer >= 0 && layer < 32 && ((unsigned(mask) >> unsigned(layer)) & 1u);
}
