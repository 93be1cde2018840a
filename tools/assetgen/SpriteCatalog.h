// tools/assetgen/SpriteCatalog.h — every sprite the game uses, with the code that draws it.
//
// Like the sound catalog, this table is the one list of sprites: the generator writes exactly
// these files and the tests check exactly these files.
#pragma once
#include "tools/assetgen/Canvas.h"

#include <functional>
#include <string>
#include <vector>

struct SpriteImage {
    std::string name;  ///< file stem: the sprite is sprites/<name>.png
    int width = 0;     ///< pixels
    int height = 0;    ///< pixels
    std::function<Canvas(int width, int height)> draw;
};

/// The sprites, in the order they are written.
const std::vector<SpriteImage>& spriteCatalog();

/// The finished image of a sprite.
Canvas drawSprite(const SpriteImage& sprite);
