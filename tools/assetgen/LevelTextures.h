// tools/assetgen/LevelTextures.h — the tileable surface textures of the levels and props.
//
// Each texture is painted from periodic noise at a power-of-two size, so it tiles and mipmaps
// cleanly, as a colour map (textures/<name>.png) and, from the same height field, a normal map
// (textures/<name>_n.png). The palette is the world's muted one — concrete, asphalt, brick,
// plaster, rusty metal, weathered wood, grass and earth — and a few saturated ones for what the
// player looks for (the shop points' paint, the pickup's safety orange).
#pragma once
#include "tools/assetgen/TextureKit.h"

#include <map>
#include <string>
#include <vector>

struct SurfaceTexture {
    std::string name;
    RgbImage colour;
    RgbImage normal;  ///< empty when the surface has no relief worth a map
};

/// The names of the level textures, in the order they are written.
const std::vector<std::string>& levelTextureNames();

/// Paints one texture at size × size pixels (a power of two). Unknown names give an empty texture.
SurfaceTexture paintSurface(const std::string& name, int size);

/// Paints each texture once and hands out copies at the sizes asked for: the level files at full
/// size, the models' embedded ones halved (box-filtered) from the same painting.
class SurfaceLibrary {
public:
    explicit SurfaceLibrary(int fullSize = 256) : m_fullSize(fullSize) {}
    /// The texture at full size (painted on first use).
    const SurfaceTexture& full(const std::string& name);
    /// The texture box-filtered down to `size` pixels (size ≤ the full size, a power of two).
    const SurfaceTexture& sized(const std::string& name, int size);

private:
    int m_fullSize;
    std::map<std::pair<std::string, int>, SurfaceTexture> m_cache;
};
