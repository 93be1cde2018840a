// platform/render/AmbientOcclusion.cpp
#include "platform/render/AmbientOcclusion.h"

#include <GL/glew.h>

#include <algorithm>

#include "platform/render/GlShaders.h"

namespace {

// One triangle over the viewport; the fragment stages work from gl_FragCoord.
const char* kFullScreenVertex = R"(
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Per half-size pixel: the visible point and its normal from the depth around it (the flatter
// side of each axis, so a silhouette does not tilt the normal), then samples on a disc of 0.6 m
// around it in screen space. A sample above the tangent plane and near enough occludes by the
// cosine of its elevation; the small bias keeps faceted curves from shading themselves, and the
// fall-off with distance keeps a far wall behind a figure from darkening its outline (no halo).
const char* kOcclusionFragment = R"(
uniform sampler2D uDepth;
uniform mat4 uProjection;
uniform mat4 uInverseProjection;
uniform vec4 uRect;
out vec2 result;
const float kRadius = 0.6;
const int kSamples = 12;
ivec2 lo, hi;
vec3 viewAt(ivec2 p) {
    p = clamp(p, lo, hi);
    float d = texelFetch(uDepth, p, 0).r;
    vec2 ndc = (vec2(p) + 0.5 - uRect.xy) / uRect.zw * 2.0 - 1.0;
    vec4 v = uInverseProjection * vec4(ndc, d * 2.0 - 1.0, 1.0);
    return v.xyz / v.w;
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    lo = ivec2(uRect.xy);
    hi = ivec2(uRect.xy + uRect.zw) - 1;
    if (texelFetch(uDepth, p, 0).r >= 1.0) {
        result = vec2(1.0, 60000.0);
        return;
    }
    vec3 P = viewAt(p);
    vec3 l = viewAt(p - ivec2(1, 0)), r = viewAt(p + ivec2(1, 0));
    vec3 b = viewAt(p - ivec2(0, 1)), t = viewAt(p + ivec2(0, 1));
    // At the viewport's edge only the inner neighbour exists (the outer one is the pixel itself).
    bool right = p.x < hi.x && (p.x == lo.x || abs(r.z - P.z) < abs(P.z - l.z));
    bool up = p.y < hi.y && (p.y == lo.y || abs(t.z - P.z) < abs(P.z - b.z));
    vec3 dx = right ? r - P : P - l;
    vec3 dy = up ? t - P : P - b;
    vec3 c = cross(dx, dy);
    vec3 n = dot(c, c) > 1e-20 ? normalize(c) : vec3(0.0, 0.0, 1.0);
    if (dot(n, P) > 0.0) n = -n;

    vec4 c0 = uProjection * vec4(P, 1.0);
    vec4 c1 = uProjection * vec4(P + vec3(kRadius, 0.0, 0.0), 1.0);
    float px = min(abs(c1.x / c1.w - c0.x / c0.w) * 0.5 * uRect.z, 0.1 * uRect.w);
    if (px < 1.0) {
        result = vec2(1.0, -P.z);
        return;
    }
    // A 4 x 4 ordered pattern turns and spreads the samples; the blur is the pattern's size.
    const int kOrder[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    float k = float(kOrder[(p.x & 3) + 4 * (p.y & 3)]);
    float turn = k * (6.2831853 / 16.0), spread = fract(k * 0.618034);
    float occluded = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        float a = turn + float(i) * 2.3999632;
        float f = (float(i) + spread) / float(kSamples);
        vec2 off = vec2(cos(a), sin(a)) * px * mix(0.12, 1.0, f);
        vec3 v = viewAt(p + ivec2(round(off))) - P;
        float vv = dot(v, v);
        float elevation = dot(v, n) * inversesqrt(vv + 1e-8);
        occluded += max(elevation - 0.15, 0.0) * max(1.0 - vv / (kRadius * kRadius), 0.0);
    }
    result = vec2(clamp(1.0 - 3.0 * occluded / float(kSamples), 0.0, 1.0), -P.z);
}
)";

// 4 x 4 around the pixel, each neighbour weighed by how near its depth is to the pixel's.
const char* kBlurFragment = R"(
uniform sampler2D uSource;
uniform vec4 uRect;
out vec2 result;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 lo = ivec2(uRect.xy), hi = ivec2(uRect.xy + uRect.zw) - 1;
    vec2 centre = texelFetch(uSource, p, 0).rg;
    float sum = 0.0, weight = 0.0;
    for (int j = -2; j < 2; ++j)
        for (int i = -2; i < 2; ++i) {
            vec2 s = texelFetch(uSource, clamp(p + ivec2(i, j), lo, hi), 0).rg;
            float w = max(0.0, 1.0 - abs(s.g - centre.g) / (0.04 * centre.g + 0.05));
            sum += s.r * w;
            weight += w;
        }
    result = vec2(weight > 0.0 ? sum / weight : centre.r, centre.g);
}
)";

// The frame holds encoded colour: darkening its light by `ao` scales the bytes by about ao^(1/2.2).
const char* kCompositeFragment = R"(
uniform sampler2D uSource;
uniform vec2 uScale;
out vec4 fragColor;
void main() {
    float ao = texture(uSource, gl_FragCoord.xy * uScale).r;
    fragColor = vec4(vec3(pow(ao, 0.4545)), 1.0);
}
)";

}  // namespace

// Links the three programs in a chain: each link is tried only when the one before it gave a
// program, so a non-zero m_compositeProgram means all three exist. The first failure stops the
// chain, and `error` keeps the message of the stage that broke.
bool AmbientOcclusionPass::init(std::string& error) {
    m_aoProgram = gl_shaders::link(kFullScreenVertex, kOcclusionFragment, "ambient occlusion", error);
    if (m_aoProgram) m_blurProgram = gl_shaders::link(kFullScreenVertex, kBlurFragment, "occlusion blur", error);
    if (m_blurProgram)
        m_compositeProgram = gl_shaders::link(kFullScreenVertex, kCompositeFragment, "occlusion composite", error);
    // Programs linked before the failing one are freed here. destroy() also zeroes m_aoProgram,
    // the handle apply() tests, so after a failed init apply() does nothing and returns 0.
    if (!m_compositeProgram) {
        destroy();
        return false;
    }
    // Locations stay fixed for as long as a program is linked, so they are looked up once. A name
    // the linker dropped gives -1, which glUniform calls silently ignore.
    m_uProjection = glGetUniformLocation(m_aoProgram, "uProjection");
    m_uInverseProjection = glGetUniformLocation(m_aoProgram, "uInverseProjection");
    m_uRect = glGetUniformLocation(m_aoProgram, "uRect");
    m_uDepth = glGetUniformLocation(m_aoProgram, "uDepth");
    m_uBlurSource = glGetUniformLocation(m_blurProgram, "uSource");
    m_uBlurRect = glGetUniformLocation(m_blurProgram, "uRect");
    m_uCompositeSource = glGetUniformLocation(m_compositeProgram, "uSource");
    m_uCompositeScale = glGetUniformLocation(m_compositeProgram, "uScale");
    // The vertex stage builds its corners from gl_VertexID and reads no attributes, but a core
    // profile still refuses to draw without a vertex array bound, so this one stays empty.
    glGenVertexArrays(1, &m_vao);
    return true;
}

// Needs the GL context current. The destructor is defaulted and frees nothing, so the owner has to
// call this itself. Handles are zeroed as they go, which makes a second call harmless.
void AmbientOcclusionPass::destroy() {
    for (unsigned* p : {&m_aoProgram, &m_blurProgram, &m_compositeProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    m_vao = 0;
    // A size of 0 × 0 deletes the half-size targets and allocates no new ones.
    resize(0, 0);
}

// Rebuilds the half-size targets, and only when the size differs from the current one, so apply()
// can call it on each run at no cost while the target keeps its size.
void AmbientOcclusionPass::resize(int width, int height) {
    if (width == m_width && height == m_height) return;
    if (m_depthFbo) glDeleteFramebuffers(1, &m_depthFbo);
    if (m_depthTexture) glDeleteTextures(1, &m_depthTexture);
    // GL ignores the name 0 in these deletes, so the first call, with nothing allocated yet,
    // passes through.
    glDeleteFramebuffers(2, m_fbo);
    glDeleteTextures(2, m_texture);
    // Cleared before the early return below, so an empty size leaves no deleted names behind to be
    // bound or deleted again.
    m_depthFbo = m_depthTexture = m_fbo[0] = m_fbo[1] = m_texture[0] = m_texture[1] = 0;
    m_width = width;
    m_height = height;
    if (width <= 0 || height <= 0) return;

    glGenTextures(1, &m_depthTexture);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    // A depth blit requires source and destination to have the same depth format, so this must
    // stay equal to the format of the target's depth attachment; otherwise the copy in apply()
    // fails with a GL error.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                 nullptr);
    // Only level 0 exists. The default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With comparison off, the shader's plain sampler2D reads the stored depth value itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glGenFramebuffers(1, &m_depthFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_depthFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture, 0);
    // This framebuffer has no colour attachment; naming no draw or read buffer keeps it complete
    // on GL versions that check for one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);

    glGenTextures(2, m_texture);
    glGenFramebuffers(2, m_fbo);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_texture[i]);
        // Half floats reach 65504, so the 60000 written as the depth of empty background still
        // fits in g.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16F, width, height, 0, GL_RG, GL_HALF_FLOAT, nullptr);
        // The blurred one is stretched over the full-size frame; the raw one is only fetched.
        const GLint filter = i == 1 ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // The default wrap mode repeats, and linear filtering at the border would then mix in
        // occlusion from the opposite side of the frame.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture[i], 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Runs depth copy, occlusion, blur and composite in that order, each reading what the step before
// it wrote. Returns 0 without touching GL state when init() has not succeeded or the rectangle is
// empty.
int AmbientOcclusionPass::apply(unsigned target, int targetWidth, int targetHeight, int x, int y, int w, int h,
                                const Mat4& projection) {
    if (!m_aoProgram || w <= 0 || h <= 0) return 0;
    // The targets cover the whole framebuffer, not just the viewport, and round up so an odd last
    // column or row keeps a texel: 1921 × 1080 gives 961 × 540.
    resize((targetWidth + 1) / 2, (targetHeight + 1) / 2);
    // The rectangle keeps its place at half scale: x = 640, w = 641 becomes hx = 320, hw = 321.
    const int hx = x / 2, hy = y / 2, hw = std::max(1, (w + 1) / 2), hh = std::max(1, (h + 1) / 2);

    // Scissoring also clips blits, and a rectangle left in full-size pixels would cut off parts of
    // the half-size passes.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_depthFbo);
    // GL accepts only GL_NEAREST for depth. Each half-size pixel therefore holds a depth that
    // really occurs in the scene, not a blend of figure and background.
    glBlitFramebuffer(x, y, x + w, y + h, hx, hy, hx + hw, hy + hh, GL_DEPTH_BUFFER_BIT, GL_NEAREST);

    // The triangle lies at one constant depth, so testing it against the scene in the composite
    // pass would reject pixels.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBindVertexArray(m_vao);
    // gl_FragCoord counts from the framebuffer's corner, so drawing at (hx, hy) lets the shaders
    // fetch the texel at their own position, while uRect gives the bounds they clamp neighbours
    // to.
    glViewport(hx, hy, hw, hh);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo[0]);
    glUseProgram(m_aoProgram);
    // GL_FALSE means the array is read as column-major.
    glUniformMatrix4fv(m_uProjection, 1, GL_FALSE, projection.m);
    glUniformMatrix4fv(m_uInverseProjection, 1, GL_FALSE, projection.inverse().m);
    glUniform4f(m_uRect, float(hx), float(hy), float(hw), float(hh));
    glUniform1i(m_uDepth, 0);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // A texture cannot be sampled while it is being rendered to, hence the second target for the
    // blurred result.
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo[1]);
    glUseProgram(m_blurProgram);
    glUniform4f(m_uBlurRect, float(hx), float(hy), float(hw), float(hh));
    glUniform1i(m_uBlurSource, 0);
    glBindTexture(GL_TEXTURE_2D, m_texture[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // Multiplies the colour drawn (alpha kept) within the camera's rectangle.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Colour becomes destination × source, and alpha is destination × 1. An occlusion of 0.5
    // leaves the shader as about 0.73, so a stored 0.8 drops to about 0.58.
    glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
    glUseProgram(m_compositeProgram);
    glUniform1i(m_uCompositeSource, 0);
    // Maps a full-size pixel to its half-size texel: pixel centre 100.5 lands at texel position
    // 50.25. Dividing by the rounded-up half size, not by the target's size, keeps this exact for
    // odd sizes.
    glUniform2f(m_uCompositeScale, 0.5f / float(m_width), 0.5f / float(m_height));
    glBindTexture(GL_TEXTURE_2D, m_texture[1]);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    // Puts back ordinary alpha blending, so code that merely enables blending afterwards does not
    // inherit the multiply.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // The mask also governs depth clears, so leaving it off would stop a later glClear from
    // resetting depth.
    glDepthMask(GL_TRUE);
    // Occlusion, blur and composite; the depth blit is not counted as a draw.
    return 3;
}
