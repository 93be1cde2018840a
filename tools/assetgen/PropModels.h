// tools/assetgen/PropModels.h — the level props: crate, barrel, fence, sandbags, street lamp,
// wrecked car, house, shop front, the shop points' ammunition counter, the pickup box, the exit
// gate and the kit range's security camera.
//
// Each stands on y = 0 (the camera hangs from its mount at the origin), centred on x = z = 0,
// front towards +z, in metres, 50–2,000 triangles, textured from the level textures.
#pragma once
#include "tools/assetgen/ModelKit.h"

#include <string>
#include <vector>

struct PropModel {
    std::string file;  ///< e.g. "models/crate.glb"
    Model model;
    glm::vec3 size{0.0f};  ///< the extent it is built to, metres (x, y, z)
};

/// The props in file order.
std::vector<PropModel> buildPropModels();
