// platform/render/Camera.cpp
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

// Registers cameras with the world's RenderSystem while they are enabled, and turns their settings
// into a pixel rectangle and matrices. The static look-ups walk the RenderSystem's list, so a
// camera that has not been added there is not found. The per-camera methods change nothing;
// projectionMatrix takes the aspect as an argument, and aspect can supply it from the viewport and
// screen size.
void Camera::describe(TypeBuilder<Camera>& t) {
    t.name("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("main", &Camera::isMain)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("viewport", &Camera::viewport)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("cullingMask", &Camera::cullingMask)
        .field("clearFlags", &Camera::clearFlags)
        .field("foregroundMask", &Camera::foregroundMask)
        .field("foregroundNearClip", &Camera::foregroundNearClip)
        .field("foregroundFieldOfView", &Camera::foregroundFieldOfView);
}
ZS_COMPONENT(Camera);

void Camera::onEnable() { world().system<RenderSystem>().add(*this); }
void Camera::onDisable() { world().system<RenderSystem>().remove(*this); }

Camera* Camera::main(World& world) {
    // A world without a RenderSystem simply has no main camera.
    RenderSystem* rs = world.findSystem<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->isActiveAndEnabled() && (c->isMain || c->object().compareTag("MainCamera"))) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras(World& world) {
    std::vector<Camera*> out;
    if (RenderSystem* rs = world.findSystem<RenderSystem>())
        for (Camera* c : rs->cameras())
            if (c->isActiveAndEnabled()) out.push_back(c);
    // The sort is stable so that equal depths keep the list's order: cameras A, B, C with depths
    // 1, 0, 1 come out as B, A, C.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Rect Camera::pixelRect(Vec2 screen) const {
    return {viewport.x * screen.x, viewport.y * screen.y, viewport.width * screen.x, viewport.height * screen.y};
}

float Camera::aspect(Vec2 screen) const {
    Rect r = pixelRect(screen);
    // A full viewport on 1920 × 1080 gives about 1.78, and one of half the width gives 0.89. The
    // test avoids a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    // Built with a scale of one, so a scaled object does not stretch the view; the inverse turns
    // the camera's placement into a world-to-camera mapping.
    return Mat4::trs(transform().position(), transform().rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    if (orthographic) {
        // A size of 5 with an aspect of 2 shows a box 20 metres wide and 10 high.
        float h = orthographicSize, w = orthographicSize * aspectRatio;
        return Mat4::orthographic(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Mat4::perspective(fieldOfView, aspectRatio, nearClipPlane, farClipPlane);
}
