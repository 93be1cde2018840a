// platform/render/Camera.h — a view into the scene: the player's eyes (the main camera) or an
// overhead minimap, drawn into its viewport of the screen by the window's renderer.
//
// The camera looks along its object's forward axis (+z) with y up, from the object's world
// position; scale is ignored.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"
#include "platform/ui/Rect.h"

template <class T>
class TypeBuilder;

/// What a camera clears its viewport to before drawing.
enum class CameraClear : std::uint8_t { SolidColor, Depth, Nothing };
ZS_ENUM_NAMES(CameraClear, {CameraClear::SolidColor, "SolidColor"}, {CameraClear::Depth, "Depth"},
              {CameraClear::Nothing, "Nothing"});

class Camera : public Component {
public:
    static void describe(TypeBuilder<Camera>& t);

    /// Vertical field of view, degrees (perspective cameras).
    float fieldOfView = 60;
    /// Distances of the near and far clipping planes, metres.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    /// Drawing order: higher depth is drawn later, over lower ones.
    float depth = 0;
    /// Marks the main camera (as the tag "MainCamera" does).
    bool isMain = false;
    /// An orthographic camera shows a box instead of a frustum (the minimap).
    bool orthographic = false;
    /// Half the height of the box an orthographic camera shows, metres.
    float orthographicSize = 5;
    /// Where on the screen it draws, in 0..1 of the screen (bottom-left origin).
    Rect viewport{0, 0, 1, 1};
    /// What the viewport is cleared to before drawing.
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    /// Layers drawn: bit n set draws objects on layer n.
    int cullingMask = -1;
    CameraClear clearFlags = CameraClear::SolidColor;
    /// Layers drawn last, over everything else, in a depth range of their own with a near plane of
    /// `foregroundNearClip` (the first-person weapon: it never pokes through a wall it touches).
    /// They are left out of the main pass; 0 draws no foreground.
    int foregroundMask = 0;
    float foregroundNearClip = 0.01f;
    /// Vertical field of view of the foreground, degrees; 0 uses the camera's own (a zoom then
    /// leaves the weapon's size alone only when this is set).
    float foregroundFieldOfView = 0;

    /// The first enabled camera on an active object, in the order cameras were enabled, that is
    /// tagged "MainCamera" or has `isMain`; nullptr when there is none.
    static Camera* main(World& world);
    /// Every enabled camera on an active object, by depth (equal depths in enabling order).
    static std::vector<Camera*> allCameras(World& world);

    /// The viewport in screen pixels for a screen of `screen` pixels.
    Rect pixelRect(Vec2 screen) const;
    /// Width over height of the viewport on that screen (1 when it has no height).
    float aspect(Vec2 screen) const;
    /// World to view space (view space: x right, y up, z forward).
    Mat4 viewMatrix() const;
    /// View space to OpenGL clip space for a viewport of that aspect.
    Mat4 projectionMatrix(float aspect) const;

protected:
    void onEnable() override;
    void onDisable() override;
};
