// tests/tools/assetgen/GlbReader.h — an independent reader of .glb files for the generator's tests:
// checks the container layout and the JSON's references, and reads Assimp's view of the model.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct aiScene;

/// A .glb split into its parts. `error` names the first layout fault found (empty when sound).
struct ParsedGlb {
    std::string error;
    nlohmann::json json;
    std::vector<std::uint8_t> bin;

    /// An accessor's elements as floats (any component type, normalised integers not rescaled).
    std::vector<float> floats(int accessor) const;
    /// Components per element of an accessor's type ("VEC3" → 3).
    int components(int accessor) const;
};

/// Parses the header and chunks and checks what a loader relies on: lengths, 4-byte alignment of
/// chunks, bufferViews and accessors, every index (bufferView, accessor, node, mesh, material,
/// texture, image, skin, sampler) in range, accessors inside their views, POSITION and animation
/// input min/max present and equal to the data.
ParsedGlb parseGlb(const std::vector<std::uint8_t>& bytes);

/// Assimp's import of the bytes (owned by a static importer; valid until the next call), or
/// nullptr with the importer's message in *error.
const aiScene* importWithAssimp(const std::vector<std::uint8_t>& bytes, std::string* error);
