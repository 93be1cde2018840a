// platform/render/ShadingGlsl.cpp
#include "platform/render/ShadingGlsl.h"

#include <GL/glew.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

RenderSettings RenderSettings::of(GraphicsQuality q) {
    RenderSettings s;
    s.quality = q;
    switch (q) {
        case GraphicsQuality::Low:
            // One small cascade and a scene at a reduced resolution: a software rasteriser on one
            // core pays for every pixel several times over (scene, shadow lookup, sky).
            // 512 texels over the 24 m cascade still give a zombie a shadow of some twenty texels
            // at the half-resolution scene; the 1024 map cost one core 5 ms a frame to clear and fill.
            s.shadowSize = 512;
            s.shadowCascades = 1;
            s.shadowDistance = 24;
            s.shadowTaps = 1;
            s.normalMaps = false;
            s.specular = false;
            s.anisotropy = 1;
            s.renderScale = 0.5f;
            s.fastEncode = true;
            // The one cascade is drawn every other frame while the view holds still (posing every
            // figure a second time for the map cost one core some 2 ms a frame).
            s.staggerCascades = true;
            break;
        case GraphicsQuality::Medium:
            s.shadowSize = 1024;
            s.shadowCascades = 2;
            s.shadowDistance = 45;
            // One lookup, filtered by the sampler (four depth compares): already a soft edge of a
            // texel, where more lookups cost the software rasteriser a third of its frame.
            s.shadowTaps = 1;
            // Trilinear only: llvmpipe's anisotropic filter takes many texture fetches per pixel
            // at any ratio above one and doubled the whole frame at medium (78 ms against 38 ms
            // with 100 zombies on five threads), for a slightly sharper ground at grazing angles.
            s.anisotropy = 1;
            s.fastEncode = true;
            // Three quarters of the window's resolution along each side: 56 % of the pixels to
            // shade, upscaled bilinearly; the interface stays at the window's own resolution.
            s.renderScale = 0.75f;
            // The skinned figures are posed on one thread of the software rasteriser for every
            // cascade they fall in: drawing the cascades in turn halves that.
            s.staggerCascades = true;
            break;
        case GraphicsQuality::High:
            s.shadowSize = 2048;
            s.shadowCascades = 2;
            s.shadowDistance = 70;
            s.shadowTaps = 9;
            s.anisotropy = 8;
            s.ssao = true;
            break;
    }
    return s;
}

std::string shadingDefines(const RenderSettings& s) {
    std::string d = fmt::format("#define SHADOW_TAPS {}\n", s.shadowTaps);
    if (s.normalMaps) d += "#define NORMAL_MAPS\n";
    if (s.specular) d += "#define SPECULAR\n";
    if (s.fastEncode) d += "#define FAST_ENCODE\n";
    return d;
}

float srgbToLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

float tonemap(float x) {
    // The identity up to the knee, then a rational shoulder that meets it with the same slope and
    // approaches 1: bright highlights roll off instead of clipping to flat white.
    constexpr float knee = 0.6f, room = 1 - knee;
    if (x <= knee) return std::max(x, 0.0f);
    const float y = (x - knee) / room;
    return knee + room * y / (1 + y);
}

void ShadingUniforms::locate(unsigned program) {
    auto loc = [&](const char* name) { return glGetUniformLocation(program, name); };
    eye = loc("uEye");
    sunDir = loc("uSunDir");
    sunColor = loc("uSunColor");
    skyAmbient = loc("uSkyAmbient");
    groundAmbient = loc("uGroundAmbient");
    fogColor = loc("uFogColor");
    fogDensity = loc("uFogDensity");
    localCount = loc("uLocalCount");
    localPosRange = loc("uLocalPosRange");
    localColor = loc("uLocalColor");
    localSpot = loc("uLocalSpot");
    shadowMap = loc("uShadowMap");
    shadowMatrix = loc("uShadowMatrix");
    shadowCascades = loc("uShadowCascades");
    shadowSplit = loc("uShadowSplit");
    shadowEnd = loc("uShadowEnd");
    shadowTexel = loc("uShadowTexel");
    shadowOffset = loc("uShadowOffset");
}

void ShadingUniforms::apply(const ShadingState& s) const {
    glUniform3f(eye, s.eye.x, s.eye.y, s.eye.z);
    glUniform3f(sunDir, s.sunDirection.x, s.sunDirection.y, s.sunDirection.z);
    glUniform3f(sunColor, s.sunColor.x, s.sunColor.y, s.sunColor.z);
    glUniform3f(skyAmbient, s.skyAmbient.x, s.skyAmbient.y, s.skyAmbient.z);
    glUniform3f(groundAmbient, s.groundAmbient.x, s.groundAmbient.y, s.groundAmbient.z);
    glUniform3f(fogColor, s.fogColor.x, s.fogColor.y, s.fogColor.z);
    glUniform1f(fogDensity, s.fogDensity);
    glUniform1i(localCount, s.localCount);
    if (s.localCount > 0) {
        glUniform4fv(localPosRange, kMaxLocalLights, s.localPosRange.data());
        glUniform4fv(localColor, kMaxLocalLights, s.localColor.data());
        glUniform4fv(localSpot, kMaxLocalLights, s.localSpot.data());
    }
    const int cascades = s.shadowTexture ? s.shadowCascades : 0;
    glUniform1i(shadowCascades, cascades);
    glUniform1i(shadowMap, kShadowTextureUnit);
    glActiveTexture(GLenum(GL_TEXTURE0 + kShadowTextureUnit));
    glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    if (cascades > 0) {
        float m[16 * kMaxShadowCascades];
        for (int c = 0; c < kMaxShadowCascades; ++c) std::copy_n(s.shadowMatrix[std::size_t(c)].m, 16, m + 16 * c);
        glUniformMatrix4fv(shadowMatrix, kMaxShadowCascades, GL_FALSE, m);
        glUniform1f(shadowSplit, s.shadowSplit);
        glUniform1f(shadowEnd, s.shadowEnd);
        glUniform2f(shadowTexel, s.shadowTexelX, s.shadowTexelY);
        glUniform2f(shadowOffset, s.shadowNormalOffset[0], s.shadowNormalOffset[1]);
    }
}

void ShadingUniforms::setFog(float density) const { glUniform1f(fogDensity, density); }

const char* const kShadingGlsl = R"(
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uLocalCount;
uniform vec4 uLocalPosRange[16];
uniform vec4 uLocalColor[16];
uniform vec4 uLocalSpot[16];
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix[2];
uniform int uShadowCascades;
uniform float uShadowSplit;
uniform float uShadowEnd;
uniform vec2 uShadowTexel;
uniform vec2 uShadowOffset;

vec3 zsToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

vec3 zsEncode(vec3 x) {
    // Tonemap (identity to 0.6, then a shoulder toward 1) and the sRGB curve.
    vec3 y = max(x - 0.6, 0.0) / 0.4;
    vec3 t = clamp(min(x, 0.6) + 0.4 * y / (1.0 + y), 0.0, 1.0);
#ifdef FAST_ENCODE
    // Three square roots fitted to the sRGB curve (within a byte above the darkest shades, three
    // bytes at worst there): a software rasteriser pays for pow's logarithm and exponential.
    vec3 s1 = sqrt(t), s2 = sqrt(s1), s3 = sqrt(s2);
    return max(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0);
#else
    return mix(t * 12.92, 1.055 * pow(t, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, t));
#endif
}

// 1 lit .. 0 in the sun's shadow.
float zsShadow(vec3 p, vec3 n, float dist) {
    if (uShadowCascades == 0 || dist > uShadowEnd) return 1.0;
    bool far = uShadowCascades > 1 && dist > uShadowSplit;
    int c = far ? 1 : 0;
    // Pushed off the surface along its normal by about a texel: no self-shadowing stripes. Both
    // cascades' products and a select: cheaper on a SIMD rasteriser than indexing the array.
    vec4 at = vec4(p + n * (far ? uShadowOffset.y : uShadowOffset.x), 1.0);
    vec3 q = far ? (uShadowMatrix[1] * at).xyz : (uShadowMatrix[0] * at).xyz;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    q.x = (q.x + float(c)) / float(uShadowCascades);
    float s;
#if SHADOW_TAPS >= 9
    s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            s += texture(uShadowMap, q + vec3(vec2(x, y) * uShadowTexel, 0.0));
    s /= 9.0;
#elif SHADOW_TAPS >= 4
    // Four filtered lookups a texel apart: a soft edge of about three texels.
    s = 0.25 * (texture(uShadowMap, q + vec3(-0.5 * uShadowTexel.x, -0.5 * uShadowTexel.y, 0.0)) +
                texture(uShadowMap, q + vec3(0.5 * uShadowTexel.x, -0.5 * uShadowTexel.y, 0.0)) +
                texture(uShadowMap, q + vec3(-0.5 * uShadowTexel.x, 0.5 * uShadowTexel.y, 0.0)) +
                texture(uShadowMap, q + vec3(0.5 * uShadowTexel.x, 0.5 * uShadowTexel.y, 0.0)));
#else
    s = texture(uShadowMap, q);
#endif
    // Shadows fade out toward their end instead of stopping at a line.
    return mix(s, 1.0, smoothstep(uShadowEnd * 0.8, uShadowEnd, dist));
}

vec3 zsLight(vec3 radiance, vec3 l, vec3 n, vec3 v, float roughness) {
    float nl = max(dot(n, l), 0.0);
#ifdef SPECULAR
    // Blinn-Phong with an energy-normalised lobe; dielectric reflectance (4 %).
    vec3 h = normalize(l + v);
    float r2 = roughness * roughness;
    float power = clamp(2.0 / max(r2 * r2, 0.002) - 2.0, 1.0, 1000.0);
    float glossy = 0.04 * (power + 8.0) / 25.13 * pow(max(dot(n, h), 0.0), power);
    return radiance * nl * (1.0 + glossy);
#else
    return radiance * nl;
#endif
}

vec3 zsShade(vec3 albedo, vec3 p, vec3 n, float roughness) {
    vec3 toEye = uEye - p;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    if (dot(n, v) < 0.0) n = -n;  // two-sided surfaces (quads) light from the side seen
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 direct = vec3(0.0);
    if (dot(uSunColor, uSunColor) > 0.0) {
        float nl = dot(n, -uSunDir);
        if (nl > 0.0) direct += zsLight(uSunColor, -uSunDir, n, v, roughness) * zsShadow(p, n, dist);
    }
    for (int i = 0; i < uLocalCount; ++i) {
        vec3 l = uLocalPosRange[i].xyz - p;
        float d = length(l);
        l /= max(d, 1e-4);
        float falloff = clamp(1.0 - d / uLocalPosRange[i].w, 0.0, 1.0);
        float k = falloff * falloff;
        if (uLocalColor[i].w > -1.5)
            k *= smoothstep(uLocalSpot[i].w, uLocalColor[i].w, dot(-l, uLocalSpot[i].xyz));
        if (k > 0.0) direct += zsLight(uLocalColor[i].rgb * k, l, n, v, roughness);
    }
    return albedo * (light + direct);
}

vec3 zsFog(vec3 c, vec3 p) {
    float f = 1.0 - exp(-length(uEye - p) * uFogDensity);
    return mix(c, uFogColor, min(f, 0.9));
}
)";
