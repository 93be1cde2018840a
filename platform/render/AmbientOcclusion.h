// platform/render/AmbientOcclusion.h — screen-space ambient occlusion: creases, corners and the
// ground at the foot of what stands on it darken, from the depth of the opaque scene alone.
//
// One apply() after the opaque scene of the main camera (before the sky, the marks and anything
// translucent): the depth of the camera's viewport is copied at half resolution, each half-size
// pixel gathers a dozen samples around the point it shows (rotated in a 4 × 4 pattern), a 4 × 4
// blur that stops at depth edges removes the pattern, and the result multiplies the colour
// already drawn. Half resolution and a blur of the pattern's own size keep it cheap and smooth;
// the blur's depth test keeps the dark of a crease from bleeding onto what stands in front of it.
//
// No GL header here (the renderer's Impl holds one of these).
#pragma once
#include <string>

#include "platform/math/Mat4.h"

class AmbientOcclusionPass {
public:
    AmbientOcclusionPass() = default;
    ~AmbientOcclusionPass() = default;
    AmbientOcclusionPass(const AmbientOcclusionPass&) = delete;
    AmbientOcclusionPass& operator=(const AmbientOcclusionPass&) = delete;

    /// Builds the programs; the GL context must be current. False with `error` (one line) set.
    bool init(std::string& error);
    void destroy();

    /// Darkens the viewport (`x`, `y`, `w`, `h` pixels) of framebuffer `target`, which is
    /// `targetWidth` × `targetHeight` and has a GL_DEPTH24_STENCIL8 depth attachment, as seen
    /// through `projection`. Leaves `target` bound, the viewport and scissor on the camera's
    /// rectangle, depth testing on and blending off. Returns the draw calls it made.
    int apply(unsigned target, int targetWidth, int targetHeight, int x, int y, int w, int h, const Mat4& projection);

private:
    void resize(int width, int height);

    unsigned m_aoProgram = 0, m_blurProgram = 0, m_compositeProgram = 0, m_vao = 0;
    unsigned m_depthFbo = 0, m_depthTexture = 0;  ///< the scene's depth at half size
    unsigned m_fbo[2] = {0, 0}, m_texture[2] = {0, 0};  ///< raw and blurred occlusion (r) and depth (g)
    int m_width = 0, m_height = 0;
    int m_uProjection = -1, m_uInverseProjection = -1, m_uRect = -1, m_uDepth = -1;
    int m_uBlurSource = -1, m_uBlurRect = -1;
    int m_uCompositeSource = -1, m_uCompositeScale = -1;
};
