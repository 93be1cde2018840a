// platform/navigation/NavGridLimits.h — the largest level the navigation builder hands to Recast.
//
// Recast counts voxels in int and builds every tile it is given: a collider a few million metres
// wide overflows the grid size (and smashes Recast's stack) or asks for millions of tiles, a load
// of minutes. The builder checks the level's horizontal extent against these limits first.
#pragma once
#include <cmath>
#include <string>

/// Voxels along either horizontal side of the level (3.3 km at the default 0.2 m cells).
inline constexpr double kMaxNavGridCells = 16384;
/// Tiles of one navigation mesh.
inline constexpr double kMaxNavTiles = 4096;

/// The bottom of the voxel grid below the lowest point of a level. Recast rounds the top of every
/// surface up to the next voxel boundary; boundaries a hair above the multiples of cellHeight put
/// surfaces at such heights (the usual floor at 0, boxes 3 high) where they are instead of up to a
/// voxel higher.
inline float navGridBottom(float lowest, float cellHeight) {
    return (std::floor(lowest / cellHeight) - 1.0f) * cellHeight + 0.01f * cellHeight;
}

/// The top of every tile's box in the finished mesh, for a level whose highest point is `highest`:
/// room for the agents above it, and Recast's own headroom of a whole agent's height in voxels.
inline float navTileTop(float highest, float agentHeight, float cellHeight) {
    const float gridTop = highest + agentHeight;
    return gridTop + float(int(std::ceil(agentHeight / cellHeight))) * cellHeight;
}

/// True when every coordinate of a level spanning [bmin, bmax] (in metres from the origin) is held
/// by a float finely enough for voxels of `cellSize`: a sixteenth of a cell or better. Farther
/// out, the level's own corners are rounded by a good part of a cell (at 10^7 m by a whole metre)
/// and Recast's voxel arithmetic overruns its spans; `error` then says where the level lies.
bool checkNavPrecision(const float bmin[3], const float bmax[3], float cellSize, std::string& error);

/// True when a level spanning [bmin, bmax] (x and z are read) fits the limits at this cell size
/// and tile size (0: one tile); otherwise `error` names the extent and the allowed one.
bool checkNavGrid(const float bmin[3], const float bmax[3], float cellSize, int tileSize, std::string& error);
