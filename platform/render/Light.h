// platform/render/Light.h — a light source: the sun (directional), a lamp (point) or a torch or
// muzzle flash (spot). Game code switches lights on and off (flickering exit lights) and tints them.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"

enum class LightKind : std::uint8_t { Directional, Point, Spot };
ZS_ENUM_NAMES(LightKind, {LightKind::Directional, "Directional"}, {LightKind::Point, "Point"}, {LightKind::Spot, "Spot"});

class Light : public Component {
public:
    static void describe(TypeBuilder<Light>& t);

    LightKind kind = LightKind::Point;
    Color color = Color::white();
    /// Brightness multiplier (1 is the colour as given).
    float intensity = 1;
    /// Reach of point and spot lights, metres.
    float range = 10;
    /// Full cone angle of spot lights, degrees: the light ends at its edge. A spot points along
    /// its object's forward axis.
    float spotAngle = 30;
    /// Full angle of the spot's undimmed core, degrees (at most spotAngle); the light fades from
    /// it to the edge.
    float innerSpotAngle = 20;
    /// Render-side flicker, 0 steady .. 1 dropping to dark: the brightness wavers on a pattern
    /// seeded from the object's id (a failing exit lamp). Game code that switches the light on and
    /// off is untouched by it.
    float flicker = 0;

protected:
    void onEnable() override;
    void onDisable() override;
};
