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
    /// Full cone angle of spot lights, degrees.
    float spotAngle = 30;

protected:
    void onEnable() override;
    void onDisable() override;
};
