// platform/render/TerrainRenderer.h — draws a terrain: its height field and its painted texture
// layers (the alphamap weights), the same data the terrain collider and the surface look-ups read.
//
// The data lives once per terrain: a TerrainCollider on the same object owns it and the renderer
// reads it from there; `terrainData` here serves a terrain that nothing collides with.
#pragma once
#include "platform/core/Component.h"
#include "platform/physics/TerrainData.h"

template <class T>
class TypeBuilder;

class TerrainRenderer : public Component {
public:
    static void describe(TypeBuilder<TerrainRenderer>& t);

    /// The terrain's own data, used only when its object has no TerrainCollider.
    TerrainData terrainData;

    /// The data drawn: the TerrainCollider's on the same object, else `terrainData`.
    const TerrainData& data() const;

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;
};
