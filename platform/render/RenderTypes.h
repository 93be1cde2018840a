// platform/render/RenderTypes.h — registers the render data component types by name for scene files.
#pragma once

class TypeRegistry;

/// Camera, Light, ParticleSystem, MeshRenderer, TerrainRenderer, FigurePose, Decal.
void registerRenderTypes(TypeRegistry& registry);
