// platform/navigation/NavGridLimits.cpp
#include "platform/navigation/NavGridLimits.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Passed to nextafter as its direction, so the step measured is the gap to the next larger float.
constexpr float kFarAway = std::numeric_limits<float>::infinity();
}  // namespace

bool checkNavPrecision(const float bmin[3], const float bmax[3], float cellSize, std::string& error) {
    // The coordinate of greatest magnitude on all three axes decides, because floats grow coarser
    // with distance from zero. Cells of 0.2 m allow a step of 0.0125 m: at 100000 m floats lie
    // 0.0078 m apart and pass, from 131072 m on they lie 0.0156 m apart and fail.
    float farthest = 0;
    for (int k = 0; k < 3; ++k) farthest = std::max({farthest, std::fabs(bmin[k]), std::fabs(bmax[k])});
    const float step = std::nextafter(farthest, kFarAway) - farthest;  // a float's resolution out there
    if (std::isfinite(farthest) && step <= cellSize / 16) return true;
    error = fmt::format("navigation mesh: the level lies {:.6g} m from the origin, where a float resolves only "
                        "{:g} m, too coarse for cells of {} m; move the level nearer the origin",
                        farthest, step, cellSize);
    return false;
}

bool checkNavGrid(const float bmin[3], const float bmax[3], float cellSize, int tileSize, std::string& error) {
    // In double: the extent of a level at the edge of float range must not overflow here either.
    const double width = double(bmax[0]) - double(bmin[0]), depth = double(bmax[2]) - double(bmin[2]);
    const double side = std::max(width, depth);
    // One cell is added for the partly covered one at the border, so 0.2 m cells allow about
    // 3276.6 m.
    if (!std::isfinite(side) || side / cellSize + 1 > kMaxNavGridCells) {
        error = fmt::format("navigation mesh: the level spans {:.6g} m, more than {:g} m ({:g} cells of {} m); "
                            "a static collider is far too large or far away",
                            side, kMaxNavGridCells * cellSize, kMaxNavGridCells, cellSize);
        return false;
    }
    if (tileSize > 0) {
        // Each axis rounds up to whole tiles: 3000 m square at 0.2 m is 15001 cells a side, hence
        // 59 x 59 = 3481 tiles of 256 cells, which fits, but 118 x 118 = 13924 of 128, which does
        // not.
        const double tiles = std::ceil((width / cellSize + 1) / tileSize) * std::ceil((depth / cellSize + 1) / tileSize);
        if (tiles > kMaxNavTiles) {
            error = fmt::format("navigation mesh: {:g} tiles of {} cells; at most {:g}: use larger tiles", tiles,
                                tileSize, kMaxNavTiles);
            return false;
        }
    }
    return true;
}
