// platform/render/ModelDraw.h — the renderer's model pass: poses the ModelRenderers in view once a
// frame (CPU), then draws them skinned on the GPU, instanced by model and level of detail.
//
// Per frame, animate() walks the ModelRenderers, loads what has not been loaded (the first time an
// object is seen), culls them against every camera, picks a level of detail by projected size on
// the main camera, and samples the pose of each visible one into its bone palette, far ones less
// often (every second or fourth frame, staggered by object). Per camera, draw() uploads the
// palettes of what that pass shows into one float texture (a row per instance, three texels per
// bone) and issues one instanced draw per model, level and material.
//
// No GL header here: the renderer's Impl holds one of these.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"

class Camera;
class World;
struct RenderStats;

class ModelPass {
public:
    ModelPass();
    ~ModelPass();
    ModelPass(const ModelPass&) = delete;
    ModelPass& operator=(const ModelPass&) = delete;

    /// Builds the shaders; the GL context must be current. False with `error` (one line) set.
    bool init(std::string& error);
    void destroy();

    /// Loads, culls and poses this frame's models for a screen of `width` × `height`.
    void animate(World& world, int width, int height);
    /// Draws the models on `layers` that `camera` sees, with `viewProjection`; `foreground` is the
    /// pass after the depth clear (no culling, finest level, no fog). `sky` is the camera's
    /// background, which the ambient light and the haze take after.
    void draw(World& world, const Camera& camera, const Mat4& viewProjection, int layers, bool foreground,
              Color sky, bool fog, RenderStats& stats);
    /// Whether any model this frame lies on one of `layers` (the renderer's foreground needs a
    /// depth clear when one does).
    bool anyOn(int layers) const;

    /// Milliseconds the last animate() spent sampling poses (the CPU side of animation).
    double animationMilliseconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
