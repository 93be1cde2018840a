// platform/render/Texture.h — a surface picture for materials (base colour, normal or roughness
// map), read from a PNG (or any image stb reads) in the data or generated-assets folders.
//
// The pixels stay on the CPU as 8-bit RGBA, top row first; the window's renderer uploads them
// once with mipmaps, as sRGB for base colours and as plain numbers for normal and roughness maps.
// Headless runs never load one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

class Texture : public Asset {
public:
    int width = 0;
    int height = 0;
    /// width × height × 4 bytes, top row first.
    std::vector<std::uint8_t> pixels;

    /// The asset loader (see Assets::load); a file that is not a readable image gives nullptr and
    /// `error` naming the file and the reason.
    static std::shared_ptr<Texture> loadAsset(Assets& assets, const std::string& path,
                                              const std::filesystem::path& file, std::string& error);
    /// A texture made in code (tests, generated content); nullptr when the sizes disagree.
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<std::uint8_t> pixels);
};
