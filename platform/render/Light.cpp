// platform/render/Light.cpp
#include "platform/render/Light.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

// Publishes the light's settings to the type registry by field name, and keeps the world's
// RenderSystem informed of which lights are enabled: onEnable adds the light and onDisable takes
// it out again.
void Light::describe(TypeBuilder<Light>& t) {
    t.name("Light")
        .field("kind", &Light::kind)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("innerSpotAngle", &Light::innerSpotAngle)
        .field("flicker", &Light::flicker);
}
ZS_COMPONENT(Light);

void Light::onEnable() { world().system<RenderSystem>().add(*this); }
void Light::onDisable() { world().system<RenderSystem>().remove(*this); }
