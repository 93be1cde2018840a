// platform/render/PrimitiveGeometry.h — the triangles of the built-in shapes and of terrains, made on
// the CPU (no GL here) so that their sizes can be checked without a GPU.
//
// Every shape matches its collider of unit size: a cube spans ±0.5, a sphere has radius 0.5, a
// capsule and a cylinder are 2 metres tall with radius 0.5 (y up), a plane is 10 × 10 metres in x and
// z facing +y, a quad 1 × 1 in x and y facing −z.
//
// Triangles are wound so that cross(b − a, c − a) points out of the shape; in our left-handed world
// that is clockwise on the screen for a face seen from outside (the quad, a decal, is drawn from
// both sides).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/render/MeshRenderer.h"

struct TerrainData;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  ///< triangles, three per face
    /// Radius of the sphere around the local origin that holds every vertex (for culling).
    float boundingRadius() const;
};

/// `coarse` gives the round shapes fewer facets, for where they are small on the screen (software
/// rasterisers set up every triangle on one thread: a hundred zombies must not cost a million).
MeshGeometry primitiveGeometry(PrimitiveMesh mesh, bool coarse = false);
/// Whether a shape has a coarse version different from its fine one.
inline bool hasCoarseGeometry(PrimitiveMesh mesh) {
    return mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Capsule || mesh == PrimitiveMesh::Cylinder;
}
/// The terrain's height field as a grid of triangles in its object's space (origin at one corner).
/// `maxCells` bounds the cells along each axis (the grid is sampled more coarsely beyond it).
MeshGeometry terrainGeometry(const TerrainData& data, int maxCells = 128);
