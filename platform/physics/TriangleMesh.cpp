// platform/physics/TriangleMesh.cpp
#include "platform/physics/TriangleMesh.h"

#include <fmt/format.h>

#include "platform/core/TypeRegistry.h"

// Hands out a mesh's index lists singly or joined, counts their triangles and checks the indices
// against the shared vertices.
void TriangleMesh::describe(TypeBuilder<TriangleMesh>& t) {
    t.name("TriangleMesh").field("vertices", &TriangleMesh::vertices).field("subMeshes", &TriangleMesh::subMeshes);
}

const std::vector<int>& TriangleMesh::subMeshIndices(int subMesh) const {
    // Static, so the returned reference outlives the call. For a valid index the reference points
    // into subMeshes and is good only until that is changed.
    static const std::vector<int> none;
    if (subMesh < 0 || subMesh >= int(subMeshes.size())) return none;
    return subMeshes[std::size_t(subMesh)];
}

std::vector<int> TriangleMesh::indices() const {
    std::vector<int> all;
    for (auto& s : subMeshes) all.insert(all.end(), s.begin(), s.end());
    return all;
}

int TriangleMesh::triangleCount() const {
    std::size_t n = 0;
    // Rounds down per list: lists of 4 and 5 indices count as 2 triangles, though joined they hold
    // 9 entries. The count is sure to match indices() only when validate finds nothing wrong.
    for (auto& s : subMeshes) n += s.size() / 3;
    return int(n);
}

std::string TriangleMesh::validate() const {
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        const auto& list = subMeshes[s];
        if (list.size() % 3 != 0)
            return fmt::format("sub-mesh {} has {} indices, not a multiple of 3", s, list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] < 0 || std::size_t(list[i]) >= vertices.size())
                return fmt::format("sub-mesh {} index {} is {}, outside the {} vertices", s, i, list[i],
                                   vertices.size());
    }
    return {};
}
