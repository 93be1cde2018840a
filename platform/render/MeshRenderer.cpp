// platform/render/MeshRenderer.cpp
#include "platform/render/MeshRenderer.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

// Publishes the shape, materials and extent to the type registry, and lists the renderer with the
// render system from onEnable until onDisable.
void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.name("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("materials", &MeshRenderer::materials)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("size", &MeshRenderer::size)
        .field("center", &MeshRenderer::center);
}
ZS_COMPONENT(MeshRenderer);

// With two materials, 0 and 1 give a pointer while -1 and 2 give nullptr. The pointer aims into
// `materials`, so resizing that vector can leave it dangling.
const Material* MeshRenderer::material(int index) const {
    if (index < 0 || index >= int(materials.size())) return nullptr;
    return &materials[std::size_t(index)];
}

void MeshRenderer::onEnable() { world().system<RenderSystem>().add(*this); }
void MeshRenderer::onDisable() { world().system<RenderSystem>().remove(*this); }
