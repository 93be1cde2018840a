// platform/navigation/NavMeshBuildSettings.h — the numbers a navigation mesh is built with: the
// walking agent's size and abilities, and the voxel grid the level is sampled on.
#pragma once
#include <string>

/// How the navigation mesh is built. Distances in metres, angles in degrees.
struct NavMeshBuildSettings {
    /// Radius of the walking agents: the mesh keeps this far from walls and obstacles.
    float agentRadius = 0.5f;
    /// Clearance the agents need above the floor.
    float agentHeight = 2.0f;
    /// Highest ledge (step) the agents walk up or down.
    float agentMaxClimb = 0.4f;
    /// Steepest slope the agents walk on, in degrees from horizontal.
    float agentMaxSlope = 45.0f;
    /// Horizontal size of the voxels the level is sampled with: smaller is finer and slower.
    float cellSize = 0.2f;
    /// Vertical size of the voxels.
    float cellHeight = 0.1f;
    /// Largest side of one mesh tile in voxels (tiles are built in parallel); 0 builds the whole
    /// level as one tile, which is slow for large levels.
    int tileSize = 256;
    /// Walkable islands smaller than this (square metres) are dropped.
    float minRegionArea = 2.0f;

    /// True when every value is usable; otherwise `error` says which one is not and why.
    bool validate(std::string& error) const;
};
