// tools/assetgen/MeshBuilder.h — building gltf::Primitive geometry from simple shapes.
//
// Every shape comes out in its own local frame (listed with each), with outward normals,
// counter-clockwise front faces and UVs; place it with append(dst, shape, transform). Shapes are
// made of plain glm vectors so generators can post-process them (displace, cut, recolour) before
// writing.
#pragma once
#include "tools/assetgen/Gltf.h"

#include <cstddef>
#include <vector>

namespace meshkit {

using gltf::Primitive;

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

/// A translation, then rotation (Euler degrees applied Y, X, Z — yaw, pitch, roll), then scale.
glm::mat4 trs(const glm::vec3& translation, const glm::vec3& eulerDegrees = glm::vec3(0.0f),
              const glm::vec3& scale = glm::vec3(1.0f));

/// Transforms the vertices from firstVertex on: positions by m, normals by its inverse transpose,
/// tangents by m's upper 3×3 (renormalised). A mirroring m flips the triangles' winding back.
void transform(Primitive& mesh, const glm::mat4& m, std::size_t firstVertex = 0);

/// Appends src (transformed by m) to dst. Attributes present in only one of them are filled with
/// defaults (normal +Y, UV 0, tangent +X, joint 0 with weight 1) so the arrays stay parallel.
void append(Primitive& dst, const Primitive& src, const glm::mat4& m = glm::mat4(1.0f));

/// Box of `size` centred on the origin, flat faces, each face's UVs 0..1.
Primitive makeBox(const glm::vec3& size);
/// Box of `size` centred on the origin with its edges rounded to radius `bevel` over
/// `bevelSegments` steps (1 = a chamfer-like bevel), smooth normals.
Primitive makeRoundedBox(const glm::vec3& size, float bevel, int bevelSegments = 2);
/// Along Y from y = -height/2 to +height/2; radiusBottom/radiusTop may differ (a cone when one is
/// 0). UV u goes round, v along the height; caps get their own flat ring of vertices.
Primitive makeCylinder(float radiusBottom, float radiusTop, float height, int segments, bool caps = true);
/// UV sphere centred on the origin.
Primitive makeSphere(float radius, int segments, int rings);
/// A surface of revolution about Y: profile points are (radius, y), bottom to top; a point with
/// radius 0 closes the shape there. Smooth normals along the profile.
Primitive makeLathe(const std::vector<glm::vec2>& profile, int segments);
/// A flat polygon (x, y), counter-clockwise, any simple shape (not self-intersecting, may be
/// concave) extruded along Z from -depth/2 to +depth/2, with flat caps and sides.
Primitive makeExtrusion(const std::vector<glm::vec2>& outline, float depth);
/// A tube along a polyline path with a circular cross-section of per-point radius.
Primitive makeTube(const std::vector<glm::vec3>& path, const std::vector<float>& radii, int segments, bool caps = true);

/// Merges vertices whose positions lie within epsilon (and, unless positionsOnly, whose UVs and
/// normals also match), keeping the first one's attributes; drops triangles that collapse.
void weld(Primitive& mesh, float epsilon, bool positionsOnly = false);
/// Smooth, angle- and area-weighted vertex normals from the triangles.
void recomputeNormals(Primitive& mesh);
/// Per-vertex tangents (xyz, w = handedness) from positions, normals and UVs.
void computeTangents(Primitive& mesh);
/// Projects UVs from the dominant axis of each vertex normal (box mapping), metresPerTile metres
/// of surface to one texture repeat.
void boxProjectUV(Primitive& mesh, float metresPerTile);
/// Reverses every triangle's winding (and negates normals).
void flip(Primitive& mesh);
/// Laplacian smoothing of positions over the mesh's edges (iterations × strength λ), followed by
/// a shrink-compensating step (Taubin) when taubin is set.
void smooth(Primitive& mesh, int iterations, float lambda, bool taubin = true);

Bounds bounds(const Primitive& mesh);
inline std::size_t triangleCount(const Primitive& mesh) { return mesh.indices.size() / 3; }

}  // namespace meshkit
