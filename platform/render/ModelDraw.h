// platform/render/ModelDraw.h — the renderer's model pass: poses the ModelRenderers in view once a
// frame (CPU), then draws them skinned on the GPU, instanced by model and level of detail.
//
// Per frame, animate() walks the ModelRenderers, loads what has not been loaded (the first time an
// object is seen), culls them against every camera, picks a level of detail by projected size on
// the main camera, and samples the pose of each visible one into its bone palette, far ones less
// often (every second or fourth frame, staggered by object). Per camera, draw() picks each model's
// level of detail by its projected size there, uploads the palettes of what the pass shows into
// one uniform buffer (three vec4 rows a bone), and issues one instanced draw per model, level,
// material and uniform block (a 64 KB block holds some sixty figures of 22 bones). Per shadow
// cascade, drawShadowCasters() draws the figures whose shadow reaches the distances the cascade
// serves, at the level the main camera shows or, for a shadow a few texels across, the figure's
// depth-only caster.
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
struct RenderSettings;
struct RenderStats;
struct ShadingState;

class ModelPass {
public:
    ModelPass();
    ~ModelPass();
    ModelPass(const ModelPass&) = delete;
    ModelPass& operator=(const ModelPass&) = delete;

    /// Builds the shaders for the quality's settings; the GL context must be current. False with
    /// `error` (one line) set.
    bool init(const RenderSettings& settings, std::string& error);
    /// Builds the shaders anew for other settings (the graphics quality changed).
    bool buildPrograms(const RenderSettings& settings, std::string& error);
    void destroy();

    /// Loads, culls and poses this frame's models for a screen of `width` × `height`.
    void animate(World& world, int width, int height);
    /// Draws the models on `layers` that `camera` sees, with `viewProjection`, into a viewport
    /// `viewportHeight` pixels tall (which picks each model's level of detail), lit by `shading`
    /// (the renderer's lights of this camera); `foreground` is the pass after the depth clear (no
    /// culling, finest level, no fog).
    void draw(const Camera& camera, const Mat4& viewProjection, int layers, bool foreground,
              const ShadingState& shading, int viewportHeight, RenderStats& stats);
    /// The depth of the shadow-casting models on `layers` inside `viewProjection` (a shadow map's
    /// cascade, its framebuffer bound), at the level the main camera shows them, or coarser.
    /// Only models whose shadow can fall between `nearest` and `farthest` metres from the main
    /// camera (the distances the shading reads this cascade at) are drawn. Leaves the program in
    /// use as it found it.
    void drawShadowCasters(const Mat4& viewProjection, int layers, float nearest, float farthest, RenderStats& stats);
    /// Whether any model this frame lies on one of `layers` (the renderer's foreground needs a
    /// depth clear when one does).
    bool anyOn(int layers) const;

    /// Milliseconds the last animate() spent sampling poses (the CPU side of animation).
    double animationMilliseconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
