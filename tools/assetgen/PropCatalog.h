// tools/assetgen/PropCatalog.h — the generated models and level textures as asset files.
//
// models/<name>.glb for the weapons (WeaponModels.h) and the props (PropModels.h), and
// textures/<name>.png plus textures/<name>_n.png for every level texture (LevelTextures.h).
#pragma once
#include "tools/assetgen/AssetFiles.h"

#include <vector>

/// Appends the weapon and prop models and the level textures, in a fixed order.
void appendPropAssets(std::vector<GeneratedFile>& files);
