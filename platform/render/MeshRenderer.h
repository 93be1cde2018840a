// platform/render/MeshRenderer.h — draws a primitive shape (boxes, ramps and columns make the
// levels) at its object's transform, with one material per sub-mesh.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/render/Material.h"

/// The built-in shapes, each of unit size around the object's origin (a plane is 10 × 10 metres in
/// x and z, a quad 1 × 1 in x and y facing −z, a capsule and a cylinder 2 metres tall).
enum class PrimitiveMesh : std::uint8_t { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
ZS_ENUM_NAMES(PrimitiveMesh, {PrimitiveMesh::Cube, "Cube"}, {PrimitiveMesh::Sphere, "Sphere"},
              {PrimitiveMesh::Capsule, "Capsule"}, {PrimitiveMesh::Cylinder, "Cylinder"},
              {PrimitiveMesh::Plane, "Plane"}, {PrimitiveMesh::Quad, "Quad"});

class MeshRenderer : public Component {
public:
    static void describe(TypeBuilder<MeshRenderer>& t);

    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    /// Materials by sub-mesh index (primitives have one sub-mesh; more serve mesh colliders' parts).
    std::vector<Material> materials;
    bool castShadows = true;
    /// The shape's extent before the object's transform, metres per unit of the shape (a level's box
    /// is a cube drawn at its collider's size while the object itself keeps a scale of 1).
    Vec3 size{1, 1, 1};
    /// Where the shape's centre sits in the object's space, metres.
    Vec3 center{0, 0, 0};

    /// The first material, or nullptr when there is none.
    const Material* sharedMaterial() const { return materials.empty() ? nullptr : &materials.front(); }
    /// Material number `index`, or nullptr when there are fewer.
    const Material* material(int index) const;

protected:
    void onEnable() override;
    void onDisable() override;
};
