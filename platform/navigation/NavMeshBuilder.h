// platform/navigation/NavMeshBuilder.h — private to platform/navigation: voxelises level triangles
// with Recast and turns them into a tiled Detour navigation mesh.
//
// Recast samples surfaces, not volumes: a closed box standing on the floor leaves the floor inside
// it walkable under a 3 m high "ceiling", an island no agent can reach but that position queries
// would happily snap to. So the builder recognises closed pieces (connected triangles whose
// normals cancel out) at least an agent high, and fills each voxel column of such a piece from
// its underside up to its top before Recast sees it: the inside of a solid is solid. (Thinner
// pieces need no filling: nothing fits under their top anyway.)
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/navigation/NavMeshBuildSettings.h"

class dtNavMesh;
class rcContext;
struct rcCompactHeightfield;
struct rcConfig;

class NavMeshBuilder {
public:
    /// Frees a Detour mesh with Detour's allocator.
    struct Deleter {
        void operator()(dtNavMesh* mesh) const;
    };
    using MeshPtr = std::unique_ptr<dtNavMesh, Deleter>;

    /// What the last build made.
    struct Stats {
        int tiles = 0;  ///< tiles that hold polygons
        int polygons = 0;
        int vertices = 0;
        Vec3 boundsMin;  ///< of the input triangles
        Vec3 boundsMax;
        double buildMs = 0;  ///< wall time of build()
    };

    /// Adds triangles (three indices per triangle into `vertices`). Each connected piece is turned
    /// so that closed pieces face outward and open ones mostly upward, whichever way it was wound.
    /// Returns false (and adds nothing) when an index is out of range or the count is not a
    /// multiple of three; `error` then says so. Degenerate and non-finite triangles are skipped.
    bool addTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices, std::string& error);
    std::size_t triangleCount() const { return m_normalY.size(); }

    /// Builds the mesh from everything added, tiles on up to `threads` threads (0: one per core,
    /// at most 8). An empty input gives a null mesh and no error; a failure gives a null mesh and
    /// `error`.
    MeshPtr build(const NavMeshBuildSettings& settings, Stats& stats, std::string& error, int threads = 0) const;

    /// A hash of everything added (the baked-mesh cache's key; defined in NavMeshCache.cpp).
    std::uint64_t inputHash() const;
    /// The bounds of everything added (what build() reports in Stats); false when nothing was added.
    bool inputBounds(Vec3& lo, Vec3& hi) const;

private:
    struct TileJob;
    struct TileData;
    TileData buildTile(const TileJob& job) const;
    static bool buildRegions(rcContext& ctx, rcCompactHeightfield& chf, const rcConfig& cfg);

    std::vector<float> m_verts;           ///< x, y, z per vertex, three per triangle (unshared)
    std::vector<float> m_normalY;         ///< y of the unit normal per triangle
    std::vector<int> m_triPiece;          ///< connected piece per triangle
    std::vector<float> m_pieceThickness;  ///< per piece: height of a closed piece, -1 for an open one
    /// Largest distance of any finite input coordinate from the origin, kept triangles or not: far
    /// enough out, a float rounds a level's triangles to nothing.
    float m_farthest = 0;
};
