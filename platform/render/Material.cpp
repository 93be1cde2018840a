// platform/render/Material.cpp
#include "platform/render/Material.h"

#include "platform/core/TypeRegistry.h"

// Publishes the material's fields to the type registry by name; unlike the components, a material
// is plain data and joins no system's list.
void Material::describe(TypeBuilder<Material>& t) {
    t.name("Material")
        .field("name", &Material::name)
        .field("color", &Material::color)
        .field("texture", &Material::texture)
        .field("normalMap", &Material::normalMap)
        .field("roughnessMap", &Material::roughnessMap)
        .field("roughness", &Material::roughness)
        .field("tiling", &Material::tiling);
}
