// platform/render/MinimapMarker.h — where things are on an overhead camera's view (the minimap).
//
// A MinimapMarker on an object (the player, a zombie) shows it on every camera whose object carries
// a MinimapOverlay: an arrow turned to the object's heading, or a dot. The marks are drawn by the
// interface over the camera's viewport at a size in interface pixels, so a figure a speck wide at
// the camera's scale still reads; the camera itself sees exactly what it saw before.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeFwd.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

enum class MarkerShape : std::uint8_t { Dot, Arrow };
ZS_ENUM_NAMES(MarkerShape, {MarkerShape::Dot, "Dot"}, {MarkerShape::Arrow, "Arrow"});

class MinimapMarker : public Component {
public:
    static void describe(TypeBuilder<MinimapMarker>& t);

    MarkerShape shape = MarkerShape::Dot;
    Color color{0.95f, 0.2f, 0.15f, 1};
    /// Interface pixels (at the 1280 × 720 layout): a dot's diameter, an arrow's length.
    float size = 8;

protected:
    void onEnable() override;
    void onDisable() override;
};

/// On a camera's object: the camera's view shows the markers.
class MinimapOverlay : public Component {
public:
    static void describe(TypeBuilder<MinimapOverlay>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};

/// Lists the marks of this frame for the interface (MapMarks), in the render phase after the
/// cameras have moved and before the interface (order 90). Arrows are listed after dots, so the
/// player's arrow is never hidden under a zombie.
class MinimapMarkers : public WorldSystem {
public:
    explicit MinimapMarkers(World& world) : WorldSystem(world) {}
    SystemOrder order() const override { return SystemOrder::MapMarks; }
    void render() override;

    void add(MinimapMarker& m) { m_markers.emplace_back(&m); }
    void remove(MinimapMarker& m);
    void add(MinimapOverlay& o) { m_overlays.emplace_back(&o); }
    void remove(MinimapOverlay& o);

private:
    std::vector<Ref<MinimapMarker>> m_markers;
    std::vector<Ref<MinimapOverlay>> m_overlays;
};
