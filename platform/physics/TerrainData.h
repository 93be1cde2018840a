// platform/physics/TerrainData.h — a terrain's height field and its texture-layer weights
// (alphamaps), shared by the terrain collider, the renderer and the game's surface look-ups.
#pragma once
#include <string>
#include <vector>

#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

/// One texture layer painted on the terrain.
struct TerrainLayer {
    std::string name;     ///< for logs and tools
    std::string texture;  ///< texture asset path or name the renderer and surface look-ups use

    static void describe(TypeBuilder<TerrainLayer>& t);
};

struct TerrainData {
    /// Metres: x = width, y = height of a sample of 1, z = length. The terrain spans from its
    /// object's position to position + (size.x, 0, size.z).
    Vec3 size{100, 30, 100};
    /// Height samples along x and along z (at least 2 each when heights are given).
    int heightmapWidth = 0;
    int heightmapHeight = 0;
    /// Normalised heights 0..1, row by row: heights[z * heightmapWidth + x]. Empty: a flat terrain.
    std::vector<float> heights;
    /// Alphamap cells along x and along z.
    int alphamapWidth = 0;
    int alphamapHeight = 0;
    /// The painted layers, in order.
    std::vector<TerrainLayer> layers;
    /// Weights 0..1, one per layer per cell: alphamaps[(z * alphamapWidth + x) * layers.size() + layer].
    std::vector<float> alphamaps;

    static void describe(TypeBuilder<TerrainData>& t);

    int alphamapLayers() const { return int(layers.size()); }
    /// Weight of `layer` in cell (x, z); 0 outside the map.
    float alphamapWeight(int x, int z, int layer) const;
    /// A block of weights starting at cell (x, z), `width` × `height` cells, layer fastest then x
    /// then z (cells outside the map read as 0).
    std::vector<float> getAlphamaps(int x, int z, int width, int height) const;
    /// Height in metres above the terrain's origin of sample (x, z) (clamped to the grid).
    float sampleHeight(int x, int z) const;
    /// Height in metres above the origin at local (x, z) metres, interpolated on the grid triangles.
    float heightAt(float localX, float localZ) const;
    /// Empty when the data is usable; else what is wrong.
    std::string validate() const;
};
