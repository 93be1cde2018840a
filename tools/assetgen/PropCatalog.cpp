// tools/assetgen/PropCatalog.cpp — see PropCatalog.h.
#include "tools/assetgen/PropCatalog.h"

#include "tools/assetgen/LevelTextures.h"
#include "tools/assetgen/PropModels.h"
#include "tools/assetgen/WeaponModels.h"

void appendPropAssets(std::vector<GeneratedFile>& files) {
    // 256 pixels a tile: the levels repeat a tile every couple of metres, and on the CPU renderer a
    // bigger picture costs more in filtering than it shows.
    SurfaceLibrary surfaces(256);
    for (const std::string& name : levelTextureNames()) {
        const SurfaceTexture& t = surfaces.full(name);
        files.push_back({"textures/" + name + ".png", t.colour.png()});
        if (!t.normal.pixels.empty()) files.push_back({"textures/" + name + "_n.png", t.normal.png()});
    }
    for (WeaponModel& w : buildWeaponModels()) files.push_back({w.file, w.model.glb(surfaces)});
    for (PropModel& p : buildPropModels()) files.push_back({p.file, p.model.glb(surfaces)});
}
