// tests/tools/assetgen/ModelRaster.h — a small CPU renderer for generated models: poses the skin
// at a clip time (sampling the written channels the way a glTF player does) and rasterises the
// textured triangles with a depth buffer, so tests can measure silhouettes and a developer can
// look at the result (ZS_MODEL_PREVIEW=folder writes the frames as PNG).
#pragma once
#include "tools/assetgen/Gltf.h"

#include <cstdint>
#include <string>
#include <vector>

struct RasterImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;       ///< rows top to bottom
    std::vector<std::uint8_t> coverage;  ///< 1 where the model covers the pixel
    /// Covered pixels in row y between columns x0 and x1 (exclusive).
    int covered(int y, int x0 = 0, int x1 = -1) const;
    /// Widest covered run's extent in row y: leftmost and rightmost covered columns (-1 if none).
    std::pair<int, int> extent(int y) const;
    /// Number of separate covered runs in row y.
    int runs(int y) const;
};

struct RasterView {
    float yawDegrees = 0;    ///< 0: looking at the model's front (from +Z toward -Z)
    float metresHigh = 2.2f; ///< the image spans this many metres vertically, from y = -0.1
    float centreY = 1.0f;
    float centreX = 0.0f;    ///< the image's middle column, metres along the view's horizontal
    int width = 256, height = 256;
};

/// Model-space positions of every vertex of every skinned or rigid mesh at the given clip time
/// (clip empty: the rest pose), drawn into an image.
RasterImage rasterise(const gltf::Document& doc, const std::string& clip, float time, const RasterView& view);

/// Joint positions (model space) at a clip time, by node name.
glm::vec3 nodePosition(const gltf::Document& doc, const std::string& clip, float time, const std::string& node);

/// Writes the image when ZS_MODEL_PREVIEW names a folder; returns whether it did.
bool writePreview(const RasterImage& image, const std::string& name);

/// Several images side by side (all the same height) as one preview.
bool writePreviewSheet(const std::vector<RasterImage>& images, const std::string& name);
