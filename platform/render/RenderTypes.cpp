// platform/render/RenderTypes.cpp
#include "platform/render/RenderTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Decal.h"
#include "platform/render/FigurePose.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TerrainRenderer.h"

// Passes each render component class to the caller's registry as a template argument only; no name
// is given here, and ParticleSystem, for one, states its name and fields in its own describe.
void registerRenderTypes(TypeRegistry& r) {
    r.add<Camera>();
    r.add<Light>();
    r.add<ParticleSystem>();
    r.add<MeshRenderer>();
    r.add<TerrainRenderer>();
    r.add<FigurePose>();
    r.add<Decal>();
    r.add<ModelRenderer>();
}
