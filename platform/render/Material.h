// platform/render/Material.h — how a mesh (or one of its sub-meshes) looks: a colour and textures
// by name. Surface look-ups (footsteps, hit effects) match materials by name.
//
// Colours are sRGB as authored ("#808080" is a mid grey); the renderer lights in linear space.
// Primitive shapes carry no texture coordinates: a textured box is mapped from its faces' positions
// in metres along the object's own axes, `tiling` metres per repeat, so a long wall repeats its
// bricks instead of stretching one picture, and boxes side by side continue one another.
#pragma once
#include <string>

#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

struct Material {
    std::string name;
    /// Base colour, multiplied with the base texture when there is one.
    Color color = Color::white();
    /// Base colour texture asset ("textures/brick.png"), sRGB; empty for none (the colour alone).
    std::string texture;
    /// Tangent-space normal map asset ("textures/brick_n.png", +y up); empty for a flat surface.
    std::string normalMap{};
    /// Roughness map asset (its red channel, 0 polished .. 1 matte); empty uses `roughness`.
    std::string roughnessMap{};
    /// 0 polished .. 1 matte, when there is no roughness map.
    float roughness = 0.8f;
    /// Metres of surface one repeat of the textures covers.
    float tiling = 2;

    static void describe(TypeBuilder<Material>& t);
};
