// platform/render/Material.h — how a mesh (or one of its sub-meshes) looks: a colour and a texture
// by name. Surface look-ups (footsteps, hit effects) match materials by name.
#pragma once
#include <string>

#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

struct Material {
    std::string name;
    Color color = Color::white();
    /// Texture asset path or name; empty for none (the colour alone).
    std::string texture;

    static void describe(TypeBuilder<Material>& t);
};
