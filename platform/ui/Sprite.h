// platform/ui/Sprite.h — a picture for interface images (crosshairs, icons), read from a PNG file.
//
// The pixels are kept as 8-bit RGBA, rows from the top of the picture down, for the window's
// renderer to upload; headless runs only look at the size and the name.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Vec.h"

class Sprite : public Asset {
public:
    /// The file's stem ("Crosshair_Default" for "sprites/Crosshair_Default.png"), or the name given.
    std::string name;
    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    /// width × height × 4 bytes: R, G, B, A per pixel, top row first.
    std::vector<std::uint8_t> pixels;

    /// The asset loader (see Assets::load): decodes the file; a file that is not a readable image
    /// gives nullptr and `error` naming the file and the reason.
    static std::shared_ptr<Sprite> loadAsset(Assets& assets, const std::string& path, const std::filesystem::path& file,
                                             std::string& error);
    /// A sprite made in code; nullptr with `error` set when the pixel count does not match the size.
    static std::shared_ptr<Sprite> fromPixels(std::string name, int width, int height, std::vector<std::uint8_t> pixels,
                                              std::string& error);

    /// The pixel at column x, row y (row 0 is the top), in 0..1 per channel; outside gives clear.
    Color pixel(int x, int y) const;
};
