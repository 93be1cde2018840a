// platform/navigation/NavGridLimits.h — the largest level the navigation builder hands to Recast.
//
// Recast counts voxels in int and builds every tile it is given: a collider a few million metres
// wide overflows the grid size (and smashes Recast's stack) or asks for millions of tiles, a load
// of minutes. The builder checks the level's horizontal extent against these limits first.
#pragma once
#include <string>

/// Voxels along either horizontal side of the level (3.3 km at the default 0.2 m cells).
inline constexpr double kMaxNavGridCells = 16384;
/// Tiles of one navigation mesh.
inline constexpr double kMaxNavTiles = 4096;

/// True when a level spanning [bmin, bmax] (x and z are read) fits the limits at this cell size
/// and tile size (0: one tile); otherwise `error` names the extent and the allowed one.
bool checkNavGrid(const float bmin[3], const float bmax[3], float cellSize, int tileSize, std::string& error);
