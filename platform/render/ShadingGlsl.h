// platform/render/ShadingGlsl.h — the one lighting model every lit surface is drawn with: level
// boxes, terrains, figures and loaded models all look alike because their fragment shaders share
// this GLSL, and their passes set its uniforms with the same helper.
//
// Colour is handled in linear light: material colours and base-colour textures are sRGB (textures
// are uploaded as GL_SRGB8_ALPHA8 and decoded by the sampler; colours are linearised on the CPU with
// srgbToLinear), every light adds in linear space, and zsEncode() turns the result into the bytes
// written: a soft-shoulder tonemap (the identity below 0.6, so a mid grey under white light stays
// the grey it was authored as) followed by the exact sRGB curve.
//
// A pass uses it in three steps:
//   1. Build the fragment shader from shadingDefines(settings) + kShadingGlsl + its own source
//      (the source calls zsShade / zsFog / zsEncode; see the functions below). The vertex shader
//      needs nothing from here.
//   2. After linking: `ShadingUniforms u; u.locate(program);`.
//   3. Each camera, after glUseProgram(program): `u.apply(state)`, with the ShadingState the
//      renderer filled for that camera (Renderer::Impl::shading: sun, shadow cascades, local
//      lights, ambient, fog). apply() binds the shadow map to texture unit kShadowTextureUnit;
//      a pass keeps its own textures on the units below it.
#pragma once
#include <array>
#include <string>

#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"

/// Point and spot lights one draw takes (the nearest the view wins).
constexpr int kMaxLocalLights = 16;
/// Shadow cascades at most, laid side by side in one depth texture.
constexpr int kMaxShadowCascades = 2;
/// The texture unit of the shadow map; material textures use units 0 and 1 (base, normal) and 3
/// (roughness).
constexpr int kShadowTextureUnit = 2;

enum class GraphicsQuality : int { Low, Medium, High };

/// What a quality level costs: the renderer's settings derived from it.
struct RenderSettings {
    GraphicsQuality quality = GraphicsQuality::Medium;
    int shadowSize = 1024;       ///< texels per side of one cascade (0: no shadows)
    int shadowCascades = 2;      ///< 1 or 2
    float shadowDistance = 45;   ///< metres of view the last cascade reaches
    int shadowTaps = 4;          ///< filtered lookups per shaded pixel: 1, 4 or 9
    bool normalMaps = true;
    bool specular = true;
    float anisotropy = 4;        ///< texture filtering samples along the slope (1: none)
    float renderScale = 1;       ///< the 3D scene's resolution relative to the window
    bool fastEncode = false;     ///< an approximate sRGB curve (square roots instead of pow)
    bool ssao = false;           ///< screen-space ambient occlusion (high only)
    /// Two cascades drawn in turn, one a frame, instead of both every frame (one cascade: every
    /// other frame), while the view holds still.
    bool staggerCascades = false;

    static RenderSettings of(GraphicsQuality q);
};

/// The lighting one camera sees, in linear light.
struct ShadingState {
    Vec3 eye{0, 0, 0};
    Vec3 sunDirection{0, -1, 0};  ///< the way the sun's light travels, unit
    Vec3 sunColor{0, 0, 0};       ///< colour × intensity; zero without a sun
    Vec3 skyAmbient{0, 0, 0};     ///< light from above (the sky's colour)
    Vec3 groundAmbient{0, 0, 0};  ///< light from below (bounced off the ground)
    Vec3 fogColor{0, 0, 0};
    float fogDensity = 0;         ///< per metre; 0 for none
    int localCount = 0;
    /// xyz position, w range (metres).
    std::array<float, 4 * kMaxLocalLights> localPosRange{};
    /// rgb colour × intensity, w the cosine of the inner cone half angle (−2 for a point light).
    std::array<float, 4 * kMaxLocalLights> localColor{};
    /// xyz the way a spot points, w the cosine of the outer cone half angle.
    std::array<float, 4 * kMaxLocalLights> localSpot{};
    int shadowCascades = 0;       ///< 0 when nothing casts shadows
    std::array<Mat4, kMaxShadowCascades> shadowMatrix{};  ///< world to the cascade's [0,1]³
    float shadowSplit = 0;        ///< view distance where the second cascade takes over
    float shadowEnd = 0;          ///< view distance where shadows end
    std::array<float, kMaxShadowCascades> shadowNormalOffset{};  ///< metres along the normal per cascade
    float shadowTexelX = 0, shadowTexelY = 0;  ///< one texel of the atlas
    unsigned shadowTexture = 0;   ///< the GL depth texture (compare mode set)
};

/// Uniform locations of kShadingGlsl in one program.
struct ShadingUniforms {
    int eye = -1, sunDir = -1, sunColor = -1, skyAmbient = -1, groundAmbient = -1, fogColor = -1, fogDensity = -1;
    int localCount = -1, localPosRange = -1, localColor = -1, localSpot = -1;
    int shadowMap = -1, shadowMatrix = -1, shadowCascades = -1, shadowSplit = -1, shadowEnd = -1, shadowTexel = -1, shadowOffset = -1;

    void locate(unsigned program);
    /// Sets every uniform of the chunk on the program in use and binds the shadow map.
    void apply(const ShadingState& s) const;
    /// No fog (the first-person weapon's own pass).
    void setFog(float density) const;
};

/// "#define ..." lines for the quality (shadow taps, normal maps, specular), to go before the chunk.
std::string shadingDefines(const RenderSettings& s);

/// sRGB-encoded 0..1 to linear light, the exact curve.
float srgbToLinear(float c);
float linearToSrgb(float c);
/// The tonemap of zsEncode, on the CPU (tests compute expected bytes with it).
float tonemap(float linear);

/// The GLSL: uniforms and functions. Fragment shaders that light call
///   vec3 zsShade(vec3 albedo, vec3 worldPos, vec3 normal, float roughness) — linear radiance
///       (sun with its shadow, local lights by distance and cone, hemisphere ambient)
///   vec3 zsFog(vec3 colour, vec3 worldPos)   — distance fog toward the sky's colour
///   vec3 zsEncode(vec3 linear)               — tonemap and sRGB for the output
///   vec3 zsToLinear(vec3 srgb)               — for colours that arrive encoded
extern const char* const kShadingGlsl;
