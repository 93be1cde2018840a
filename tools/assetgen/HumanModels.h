// tools/assetgen/HumanModels.h — the generated humanoid models: four zombies and the kit's gunner.
//
//   models/zombie_a.glb … zombie_d.glb  the zombie variants (build, skin tone, clothes, damage)
//   models/gunner.glb                   the kit layer's rifle-carrying non-player gunner
//
// All share the skeleton of HumanRig.h. Every file is built from code and a fixed seed per name,
// so the bytes are the same on every run.
#pragma once
#include "tools/assetgen/AssetFiles.h"
#include "tools/assetgen/Gltf.h"

#include <string>
#include <vector>

namespace human {

/// The model names, in output order: "zombie_a" … "zombie_d", "gunner".
const std::vector<std::string>& humanModelNames();

/// The model's document (before writing), for tests and previews.
gltf::Document humanModel(const std::string& name);

/// Every humanoid model as models/<name>.glb.
std::vector<GeneratedFile> humanModelFiles();

}  // namespace human
