// platform/physics/TerrainData.cpp
#include "platform/physics/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/core/TypeRegistry.h"

// Reads single values and blocks out of a terrain's two row-by-row arrays, the heights and the
// layer weights, and checks that the arrays fit their declared sizes. The single-value readers
// hold the range rules: alphamapWeight gives 0 outside the map, while sampleHeight clamps to the
// nearest edge sample. getAlphamaps and heightAt are built on those two. None of the readers calls
// validate, so the single-value ones also compare the final index with the array's real length and
// give 0 past its end.
void TerrainLayer::describe(TypeBuilder<TerrainLayer>& t) {
    t.name("TerrainLayer").field("name", &TerrainLayer::name).field("texture", &TerrainLayer::texture);
}

void TerrainData::describe(TypeBuilder<TerrainData>& t) {
    t.name("TerrainData")
        .field("size", &TerrainData::size)
        .field("heightmapWidth", &TerrainData::heightmapWidth)
        .field("heightmapHeight", &TerrainData::heightmapHeight)
        .field("heights", &TerrainData::heights)
        .field("alphamapWidth", &TerrainData::alphamapWidth)
        .field("alphamapHeight", &TerrainData::alphamapHeight)
        .field("layers", &TerrainData::layers)
        .field("alphamaps", &TerrainData::alphamaps);
}

float TerrainData::alphamapWeight(int x, int z, int layer) const {
    const int n = alphamapLayers();
    if (x < 0 || z < 0 || x >= alphamapWidth || z >= alphamapHeight || layer < 0 || layer >= n) return 0;
    // Layers vary fastest, then x, then z: with 4 cells along x and 3 layers, cell (2, 1) layer 1
    // is entry (1 * 4 + 2) * 3 + 1 = 19.
    const std::size_t i = (std::size_t(z) * std::size_t(alphamapWidth) + std::size_t(x)) * std::size_t(n) + std::size_t(layer);
    return i < alphamaps.size() ? alphamaps[i] : 0.0f;
}

std::vector<float> TerrainData::getAlphamaps(int x, int z, int width, int height) const {
    const int n = alphamapLayers();
    std::vector<float> out;
    // Must come before the reserve: a negative size cast to size_t would ask for an enormous
    // block.
    if (width <= 0 || height <= 0) return out;
    out.reserve(std::size_t(width) * std::size_t(height) * std::size_t(n));
    for (int dz = 0; dz < height; ++dz)
        for (int dx = 0; dx < width; ++dx)
            for (int l = 0; l < n; ++l) out.push_back(alphamapWeight(x + dx, z + dz, l));
    return out;
}

float TerrainData::sampleHeight(int x, int z) const {
    if (heights.empty() || heightmapWidth <= 0 || heightmapHeight <= 0) return 0;
    x = std::clamp(x, 0, heightmapWidth - 1);
    z = std::clamp(z, 0, heightmapHeight - 1);
    const std::size_t i = std::size_t(z) * std::size_t(heightmapWidth) + std::size_t(x);
    return i < heights.size() ? heights[i] * size.y : 0.0f;
}

float TerrainData::heightAt(float localX, float localZ) const {
    if (heights.empty() || heightmapWidth < 2 || heightmapHeight < 2 || size.x <= 0 || size.z <= 0) return 0;
    const float gx = std::clamp(localX / size.x, 0.0f, 1.0f) * float(heightmapWidth - 1);
    const float gz = std::clamp(localZ / size.z, 0.0f, 1.0f) * float(heightmapHeight - 1);
    // Stops at the second-last sample so that x + 1 exists. At the far edge of a row of 5 samples
    // gx is 4, x becomes 3 and fx is 1, which lands on the last sample.
    const int x = std::min(int(std::floor(gx)), heightmapWidth - 2);
    const int z = std::min(int(std::floor(gz)), heightmapHeight - 2);
    const float fx = gx - float(x), fz = gz - float(z);
    const float h00 = sampleHeight(x, z), h10 = sampleHeight(x + 1, z);
    const float h01 = sampleHeight(x, z + 1), h11 = sampleHeight(x + 1, z + 1);
    // The same split as the collision grid: the diagonal runs from (x + 1, z) to (x, z + 1).
    if (fx + fz <= 1.0f) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    // The far triangle is measured back from h11. Where fx + fz is 1 both formulas reduce to h10 *
    // fx + h01 * fz, so the surface has no step along the diagonal.
    return h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
}

std::string TerrainData::validate() const {
    // The comparisons are negated so that a NaN size is rejected too. A size.y of 0 passes and
    // flattens the terrain.
    if (!(size.x > 0) || !(size.z > 0) || !(size.y >= 0))
        return fmt::format("size ({}, {}, {}) must be positive", size.x, size.y, size.z);
    if (!heights.empty()) {
        if (heightmapWidth < 2 || heightmapHeight < 2)
            return fmt::format("a height map needs at least 2 × 2 samples, not {} × {}", heightmapWidth, heightmapHeight);
        if (heights.size() != std::size_t(heightmapWidth) * std::size_t(heightmapHeight))
            return fmt::format("{} heights given for {} × {} samples", heights.size(), heightmapWidth, heightmapHeight);
    }
    if (alphamapWidth < 0 || alphamapHeight < 0) return "alphamap size must not be negative";
    // With no layers the product is 0, so weights given without layers are reported as a mismatch.
    const std::size_t cells = std::size_t(alphamapWidth) * std::size_t(alphamapHeight) * layers.size();
    if (!alphamaps.empty() && alphamaps.size() != cells)
        return fmt::format("{} alphamap weights given for {} × {} cells of {} layers", alphamaps.size(), alphamapWidth,
                           alphamapHeight, layers.size());
    return {};
}
