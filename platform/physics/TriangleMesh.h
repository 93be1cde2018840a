// platform/physics/TriangleMesh.h — the triangle data of a mesh collider: shared vertices and one
// index list per sub-mesh (a sub-mesh is the part drawn with one material).
#pragma once
#include <string>
#include <vector>

#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

struct TriangleMesh {
    /// Vertex positions in the object's local space, metres.
    std::vector<Vec3> vertices;
    /// Per sub-mesh, three vertex indices per triangle.
    std::vector<std::vector<int>> subMeshes;

    static void describe(TypeBuilder<TriangleMesh>& t);

    int subMeshCount() const { return int(subMeshes.size()); }
    /// The index list of one sub-mesh (an empty list for an index out of range).
    const std::vector<int>& subMeshIndices(int subMesh) const;
    /// Every sub-mesh's indices one after the other: triangle t of the whole mesh is entries 3t,
    /// 3t + 1 and 3t + 2 (what a ray hit's triangle index counts in).
    std::vector<int> indices() const;
    int triangleCount() const;
    /// Empty when the data is usable; else what is wrong (an index out of range, a list whose
    /// length is not a multiple of three).
    std::string validate() const;
};
