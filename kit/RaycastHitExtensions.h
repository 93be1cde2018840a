// kit/RaycastHitExtensions.h — what a ray struck, for the surface detector: the texture of the terrain
// layer that dominates at the hit point, or the material of the part of a mesh that was hit.
#pragma once
#include <optional>
#include <string>

#include "platform/physics/RaycastHit.h"

struct Material;

namespace Fieldcraft {

class RaycastHitExtensions {
public:
    /// The texture of the first terrain layer weighing more than one half in the alphamap cell of
    /// the hit point; none off terrains, on triggers, outside the map or where no layer exceeds 0.5.
    static std::optional<std::string> GetTerrainTexture(const RaycastHit& hit);
    /// The renderer's material of the hit part: the first one for convex or non-mesh colliders, else
    /// the one of the first sub-mesh holding the hit triangle; nullptr when there is none.
    static const Material* GetMaterial(const RaycastHit& hit);
};

}  // namespace Fieldcraft
