// platform/navigation/NavTileCheck.h — private to platform/navigation: checks a baked navigation
// mesh read from the cache before Detour sees any of it.
//
// Detour trusts its tile data: it indexes vertices, neighbours, detail triangles and tree nodes by
// the counts and indices in the data and allocates what the mesh parameters ask for. The cache
// folder is the user's, so a file there can hold anything, and a checksum proves nothing (anyone
// can recompute it). So every count is checked against the bytes there are and against what this
// builder makes with these settings (one layer, no off-mesh links, a tree per tile, the settings'
// agent and cell sizes), and every index against what it indexes.
#pragma once
#include <cstddef>
#include <string>

#include "platform/math/Vec.h"
#include "platform/navigation/NavMeshBuildSettings.h"

struct dtNavMeshParams;

namespace nav_check {

/// What the builder makes of a level: its settings and the bounds of its input triangles.
struct Build {
    const NavMeshBuildSettings* settings = nullptr;
    Vec3 boundsMin, boundsMax;
};

/// True when `params` are mesh parameters the builder could have made for `build`; otherwise
/// `why` says what is wrong.
bool meshParams(const dtNavMeshParams& params, const Build& build, std::string& why);

/// True when `ref` is the reference of the `index`th stored tile of a mesh of `params`: the
/// builder adds its tiles to a new mesh one after the other, so each has the next slot and the
/// first salt.
bool tileRef(unsigned int ref, unsigned int index, const dtNavMeshParams& params, std::string& why);

/// True when the `size` bytes at `data` are one whole tile the builder could have made for a mesh
/// of `params` (checked first) for `build`: its header, the size of every part, every index and
/// every coordinate. `polygons` and `vertices` get the tile's counts.
bool tileData(const unsigned char* data, std::size_t size, const dtNavMeshParams& params, const Build& build,
              int& polygons, int& vertices, std::string& why);

}  // namespace nav_check
