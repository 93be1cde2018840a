// platform/render/TerrainRenderer.cpp
#include "platform/render/TerrainRenderer.h"

#include <fmt/format.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/RenderSystem.h"

// Ties a terrain to the world's RenderSystem list while the component is enabled and picks which
// copy of the terrain data is drawn. data() looks for a TerrainCollider on each call and caches
// nothing, so the choice follows the object's components, while start() only logs and changes no
// state.
void TerrainRenderer::describe(TypeBuilder<TerrainRenderer>& t) {
    t.name("TerrainRenderer").field("terrainData", &TerrainRenderer::terrainData);
}
ZS_COMPONENT(TerrainRenderer);

namespace {
// One filled part is enough, so half-filled data still counts as content and reaches validate() in
// start().
bool hasContent(const TerrainData& d) { return !d.heights.empty() || !d.layers.empty() || !d.alphamaps.empty(); }
}  // namespace

const TerrainData& TerrainRenderer::data() const {
    if (const TerrainCollider* c = object().getComponent<TerrainCollider>()) return c->terrainData;
    return terrainData;
}

// Empty own data returns at once, so a terrain with neither data nor collider logs nothing here.
void TerrainRenderer::start() {
    // Two copies of one terrain drift apart; the collider's wins, so say that this one is unused.
    if (!hasContent(terrainData)) return;
    if (object().getComponent<TerrainCollider>()) {
        Log::warning(fmt::format("{}: terrainData is ignored: the TerrainCollider on this object holds the terrain",
                                 logName()));
    } else if (std::string problem = terrainData.validate(); !problem.empty()) {
        Log::warning(fmt::format("{}: terrain not drawable: {}", logName(), problem));
    }
}

void TerrainRenderer::onEnable() { world().system<RenderSystem>().add(*this); }
void TerrainRenderer::onDisable() { world().system<RenderSystem>().remove(*this); }
