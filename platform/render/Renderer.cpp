// platform/render/Renderer.cpp — the OpenGL 3.3 core renderer (the only file set that includes GL).
//
// Per camera, by depth: clear its viewport, gather the visible mesh instances of its layers through
// RenderSystem's lists (frustum-culled bounding spheres), group them by shape and draw each group
// with one instanced call (the material colour rides along per instance, so a hundred zombies of
// four parts are four draw calls, not four hundred); then terrains, particles as billboards, the
// debug lines, and the foreground layers (the first-person weapon) after a depth clear.
#include "platform/render/Renderer.h"

#include <GL/glew.h>
#include <fmt/format.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/AmbientOcclusion.h"
#include "platform/render/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Decal.h"
#include "platform/render/FigurePose.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelDraw.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveGeometry.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShadingGlsl.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/render/Texture.h"

namespace {

// Bounds the cast from PrimitiveMesh to a slot: kind k has its full mesh at slot k and its coarse
// one at kMeshKinds + k, so kind 2 uses slots 2 and 8.
constexpr int kMeshKinds = 6;
/// Mesh slots: the six shapes, then the coarse versions of the round ones.
constexpr int kMeshSlots = 2 * kMeshKinds;
/// Below this many pixels of projected radius a round shape is drawn with its coarse mesh.
constexpr float kCoarseBelowPixels = 40;

// One mesh shader, built with and without textures (TEXTURED). Lighting is per pixel: the sun's
// shadow needs it, and the shared chunk (ShadingGlsl.h) is what every lit pass uses.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vParams;
out vec2 vLocal;
#ifdef TEXTURED
out vec2 vUv;
out vec3 vTangent;
out vec3 vBitangent;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Rotation times scale: dividing by the squared column lengths is the inverse transpose.
    vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vec3 n = normalize(m * (aNormal / s2));
#ifdef TEXTURED
    // Texture coordinates in metres along the object's own axes, from the face's dominant axis:
    // a wall of any length repeats its texture every `tiling` metres, and boxes side by side
    // continue one another. Image up is the world's up on walls.
    vec3 ax = m[0] * inversesqrt(s2.x), ay = m[1] * inversesqrt(s2.y), az = m[2] * inversesqrt(s2.z);
    vec3 p = vec3(dot(world.xyz, ax), dot(world.xyz, ay), dot(world.xyz, az));
    vec3 an = abs(aNormal);
    if (an.x >= an.y && an.x >= an.z) {
        float s = aNormal.x < 0.0 ? -1.0 : 1.0;
        vUv = vec2(s * p.z, -p.y);
        vTangent = s * az;
        vBitangent = ay;
    } else if (an.y >= an.z) {
        float s = aNormal.y < 0.0 ? -1.0 : 1.0;
        vUv = vec2(p.x, -s * p.z);
        vTangent = ax;
        vBitangent = s * az;
    } else {
        float s = aNormal.z < 0.0 ? -1.0 : 1.0;
        vUv = vec2(-s * p.x, -p.y);
        vTangent = -s * ax;
        vBitangent = ay;
    }
    vUv /= max(aParams.x, 0.01);
#endif
    vNormal = n;
    vWorld = world.xyz;
    vColor = aColor;
    vParams = aParams;
    vLocal = aPosition.xy;
    gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
in vec2 vLocal;
#ifdef TEXTURED
in vec2 vUv;
in vec3 vTangent;
in vec3 vBitangent;
uniform sampler2D uBaseMap;
uniform sampler2D uNormalMap;
uniform sampler2D uRoughnessMap;
uniform int uHasNormalMap;
uniform int uHasRoughnessMap;
#endif
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec4 albedo = vColor;
    float roughness = vParams.y;
#ifdef TEXTURED
    albedo *= texture(uBaseMap, vUv);
#ifdef NORMAL_MAPS
    if (uHasNormalMap != 0) {
        vec3 t = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
        n = normalize(normalize(vTangent) * t.x + normalize(vBitangent) * t.y + n * t.z);
    }
#endif
    if (uHasRoughnessMap != 0) roughness = texture(uRoughnessMap, vUv).r;
#endif
    vec3 c = zsShade(albedo.rgb, vWorld, n, roughness);
    fragColor = vec4(zsEncode(zsFog(c, vWorld)), albedo.a);
}
)";

// Marks on surfaces, drawn on the pool's squares: the shape is made here (a round hole with a
// scorched ring; a lobed splat of blood with a seed of its own), then lit like the surface.
const char* kDecalFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
in vec2 vLocal;
out vec4 fragColor;
void main() {
    float r = length(vLocal) * 2.0;
    float a = atan(vLocal.y, vLocal.x);
    float seed = vParams.x;
    vec3 albedo = vColor.rgb;
    float alpha;
    float roughness = 0.9;
    if (vParams.z < 0.5) {
        float core = 1.0 - smoothstep(0.28, 0.42, r);
        alpha = (1.0 - smoothstep(0.7, 1.0, r)) * mix(0.55, 1.0, core);
        albedo = mix(albedo * 2.2, albedo * 0.25, core);
    } else {
        float edge = 0.6 + 0.14 * sin(a * 5.0 + seed) + 0.08 * sin(a * 9.0 + seed * 1.7) +
                     0.05 * sin(a * 17.0 + seed * 2.3);
        float drop = 1.0 - smoothstep(0.08, 0.11, length(vLocal * 2.0 - 0.78 * vec2(cos(seed), sin(seed))));
        alpha = max(1.0 - smoothstep(edge - 0.06, edge, r), drop);
        albedo *= 0.75 + 0.35 * smoothstep(0.0, edge, r);
        roughness = 0.35;
    }
    if (alpha < 0.02) discard;
    vec3 c = zsShade(albedo, vWorld, normalize(vNormal), roughness);
    fragColor = vec4(zsEncode(zsFog(c, vWorld)), alpha * vColor.a);
}
)";

// Shadow casters: depth only.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)); }
)";

const char* kDepthFragment = R"(
void main() {}
)";

// Screen overlays (hit markers, the strike's direction): triangles in clip space.
const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Spreads a unit quad along the camera's right and up axes, so billboards face the view. Corners
// are ±0.5, which makes aCentreSize.w the full width; doubled, they reach the fragment shader as
// ±1.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCentreSize.w;
    vCorner = aCorner * 2.0;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// Particles glow rather than reflect: their colour is written as authored (sRGB), unlit.
const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - r));
}
)";

const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vDir;
void main() {
    // One triangle that covers the viewport. Points of the far plane lie at one depth, so their
    // direction from the eye varies linearly across the screen: it is found here, per corner.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDir = far.xyz / far.w - uEye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The zenith and horizon arrive linear; a sun disc with a soft glow sits where the light comes from.
const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, smoothstep(0.0, 0.45, dir.y))
                          : mix(uHorizon, uHorizon * 0.6, smoothstep(0.0, 0.3, -dir.y));
    if (dot(uSunColor, uSunColor) > 0.0) {
        // The glow falls off as the 24th power of the cosine, by squarings (no pow per pixel).
        float t = max(dot(dir, -uSunDir), 0.0);
        float t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
        c += uSunColor * (0.25 * t8 * t8 * t8 + 1.5 * smoothstep(0.9994, 0.9997, t));
    }
    fragColor = vec4(zsEncode(c), 1.0);
}
)";

/// The colour the sky fades to at the horizon, which the fog takes on too: a hazy, lighter
/// version of the camera's background.
Color horizonOf(Color bg) {
    return {bg.r + (0.72f - bg.r) * 0.35f, bg.g + (0.72f - bg.g) * 0.35f, bg.b + (0.70f - bg.b) * 0.35f, 1};
}

struct Instance {
    float model[16];
    float color[4];   ///< linear
    float params[4];  ///< tiling (metres per repeat), roughness; decals: seed, roughness, kind
};

// centreSize holds the world position in its first three floats and the billboard's width in the
// fourth. build sets attributes 1 and 2 from this exact order.
struct ParticleInstance {
    float centreSize[4];
    float color[4];
};

struct OverlayVertex {
    float x, y;
    float color[4];
};

// Plain GL names with no destructor: copying the struct copies the names, not the buffers, and
// release has to be called on one copy only. radius is in model space, before any instance scale.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    float radius = 1;
};


/// Cheap deterministic hash to scatter particles the same way every frame.
float maxAxisScale(const Mat4& m) {
    auto len = [&](int c) { return toVec3(m.column(c)).magnitude(); };
    return std::max({len(0), len(1), len(2)});
}

/// A floor or a low platform: a flat box, upright, its top under the eye. Its shadow is no more
/// than its own rim while it fills the whole shadow map, which a software rasteriser pays for
/// texel by texel; it is left out of the casters.
bool isGroundSlab(const Mat4& model, float eyeY) {
    const Vec3 x{model.m[0], model.m[1], model.m[2]}, y{model.m[4], model.m[5], model.m[6]}, z{model.m[8], model.m[9], model.m[10]};
    const float lx = x.magnitude(), ly = y.magnitude(), lz = z.magnitude();
    if (ly < 1e-6f || std::abs(y.y) < 0.95f * ly) return false;
    if (ly > 0.1f * std::min(lx, lz)) return false;
    return model.m[13] + 0.5f * ly < eyeY - 0.5f;
}

/// Cheap deterministic hash to scatter particles the same way every frame.
float hash01(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // Keeps 24 bits, as many as a float holds exactly, so the result runs from 0 to 1 with both
    // ends included.
    return float(x & 0xffffff) / float(0xffffff);
}

std::uint32_t seedOf(Handle h) { return h.index * 2654435761u + h.generation; }

Vec3 linear(Color c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)}; }

void setColor(Instance& inst, Color c) {
    inst.color[0] = srgbToLinear(c.r);
    inst.color[1] = srgbToLinear(c.g);
    inst.color[2] = srgbToLinear(c.b);
    inst.color[3] = c.a;
}

/// Instances of one texture set, by mesh slot.
struct Batch {
    std::vector<Instance> items;
    std::vector<float> depths;  ///< per opaque instance: distance of its near side
};
using SlotBatches = std::array<Batch, kMeshSlots>;

}  // namespace

struct Renderer::Impl {
    bool ready = false;
    Assets* assets = nullptr;
    GraphicsQuality quality = GraphicsQuality::Medium;
    RenderSettings settings = RenderSettings::of(GraphicsQuality::Medium);
    bool programsBuilt = false;

    GLuint particleProgram = 0, lineProgram = 0, skyProgram = 0, depthProgram = 0, decalProgram = 0,
           overlayProgram = 0;
    GLuint skyVao = 0;
    GLint skyInverse = -1, skyZenith = -1, skyHorizon = -1, depthViewProjection = -1, decalViewProjection = -1;
    ShadingUniforms skyShading, decalShading;
    GpuMesh meshes[kMeshSlots];
    GLuint instanceBuffer = 0;
    GLuint particleVao = 0, particleCornerBuffer = 0, particleBuffer = 0;
    GLuint lineVao = 0, lineBuffer = 0;
    GLuint overlayVao = 0, overlayBuffer = 0;
    struct TerrainMesh {
        GpuMesh mesh;
        /// The terrain it was built for: another terrain later at the same address reads as a
        /// different handle, and gets its own mesh.
        Handle owner;
        // Number of height samples at the last upload; drawTerrains builds the mesh again when the
        // terrain's count differs.
        std::size_t heights = 0;
    };
    // The addresses serve as keys only. drawTerrains drops an entry once its component has left
    // the render system's list, and compares the pointer without following it.
    std::unordered_map<const TerrainRenderer*, TerrainMesh> terrains;
    RenderStats stats;
    bool warnedNoCamera = false;
    bool warnedNoMaterial = false;
    bool warnedGlError = false;

    // Textures by asset path (0: missing, warned once); sets of base, normal and roughness maps,
    // set 0 being none.
    std::unordered_map<std::string, GLuint> textures;
    struct TextureSet {
        GLuint base = 0, normal = 0, roughness = 0;
    };
    std::vector<TextureSet> textureSets{TextureSet{}};
    std::unordered_map<std::string, int> textureSetIds;
    float anisotropyMax = 1;
    GLuint whiteTexture = 0;  ///< what a set without a base picture samples

    // The sun's shadow: cascades side by side in one depth texture.
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowWidth = 0, shadowHeight = 0;
    Mat4 cascadeViewProjection[kMaxShadowCascades];
    /// What each cascade of the map was last drawn for: with staggered cascades a cascade is
    /// looked up with the matrix it was drawn with, until it is drawn again.
    struct CascadeDrawn {
        bool valid = false;
        Vec3 eye, forward, sun;
        Mat4 shadowMatrix;
        float normalOffset = 0;
    };
    CascadeDrawn cascadeDrawn[kMaxShadowCascades];
    std::uint64_t shadowFrames = 0;  ///< frames the sun's shadow was drawn (picks the staggered cascade)
    /// The world, camera and time the map was last drawn for: a cascade is kept only into the
    /// next frame of the same view, never into another scene or world that happens to look alike.
    const World* shadowWorld = nullptr;
    Handle shadowCamera;
    double shadowTime = -1;
    // The scene at a reduced resolution (low quality), stretched onto the window.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;

    // Scratch, kept between frames to spare allocations.
    std::vector<SlotBatches> opaque, translucent, foreground;
    std::vector<std::uint32_t> order;
    std::vector<Instance> sorted;
    std::vector<Instance> casters[kMeshSlots];
    std::vector<float> casterRadius[kMeshSlots];
    std::vector<Instance> cascadeBatch;
    std::vector<ParticleInstance> particles;
    std::vector<DebugVertex> lines;
    std::vector<OverlayVertex> overlay;
    FigurePoser poser;
    ModelPass models;
    AmbientOcclusionPass ambientOcclusion;
    bool softwareGl = false;  ///< Mesa's CPU rasteriser (no occlusion unless asked for)
    bool occlusionOn = false;  ///< this frame's main camera gets ambient occlusion

    DecalPool decals{256};
    std::vector<Instance> decalInstances;
    /// Where each blood spray flies (by the system's handle), fixed when first drawn.
    std::unordered_map<std::uint64_t, Vec3> sprayDirections;

    /// A figure the game destroyed while dead: its parts go on sinking into the ground a moment.
    struct Corpse {
        std::vector<Instance> parts;
        std::vector<int> slots;
        float age = 0;
    };
    std::unordered_map<std::uint64_t, Corpse> dyingFigures;  ///< dead figures, as drawn last frame
    std::vector<Corpse> corpses;
    double lastDrawTime = -1;

    struct MeshProgram {
        GLuint id = 0;
        GLint viewProjection = -1, baseMap = -1, normalMap = -1, roughnessMap = -1, hasNormal = -1, hasRoughness = -1;
        ShadingUniforms shading;
    };
    /// The mesh shader without [0] and with [1] textures.
    MeshProgram meshPrograms[2];
    /// The lighting of the camera being drawn.
    ShadingState shading;
    GLint particleViewProjection = -1, particleRight = -1, particleUp = -1, lineViewProjection = -1;

    bool build(std::string& error);
    bool buildPrograms(std::string& error);
    void destroyPrograms();
    void destroy();
    void applySettings();
    void drawCamera(World& world, const Camera& camera, int width, int height, bool debug, bool main);
    /// Fills `shading` with the lights that reach into the view (the sun, the nearest local lights).
    void gatherLights(World& world, const Camera& camera, Vec3 eye, Color sky, bool fog,
                      const std::array<FrustumPlane, 6>& planes);
    /// Fits the cascades to the main camera's view and draws the casters into the shadow map.
    void drawShadows(World& world, const Camera& camera, float aspect);
    void useMeshProgram(const MeshProgram& p, const Mat4& vp);
    /// With `sortByDepth`, each batch is drawn nearest first, so the depth test spares the shading
    /// of what lies behind.
    void drawBatches(std::vector<SlotBatches>& sets, const Mat4& vp, bool sortByDepth, float fog);
    void drawTerrains(World& world, const Camera& camera, const std::array<FrustumPlane, 6>& planes, const Mat4& vp);
    void takeDecals(World& world);
    void drawDecals(const Mat4& vp, const std::array<FrustumPlane, 6>& planes);
    void gatherParticles(World& world, int layers);
    /// The particles of `layers` as billboards facing the camera.
    void drawParticles(World& world, const Camera& camera, const Mat4& viewProjection, int layers);
    void drawLines(const Mat4& viewProjection);
    void trackCorpses(World& world, float dt);
    /// Hit markers on the crosshair and the strike's direction at the screen's edge.
    void drawFeedback(World& world, const Camera* main, int width, int height);
    int textureSetOf(const Material& m);
    GLuint texture(const std::string& path, bool srgb);
    SlotBatches& batchesFor(std::vector<SlotBatches>& sets, int set) {
        if (std::size_t(set) >= sets.size()) sets.resize(std::size_t(set) + 1);
        return sets[std::size_t(set)];
    }
};

namespace {

GpuMesh upload(const MeshGeometry& g, GLuint instanceBuffer) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(MeshVertex)), g.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(std::uint32_t)), g.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (int i = 0; i < 6; ++i) {
        const GLuint loc = GLuint(2 + i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(std::size_t(i) * 4 * sizeof(float)));
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    m.indexCount = GLsizei(g.indices.size());
    m.radius = g.boundingRadius();
    return m;
}

// Skips names that are zero and resets the struct, so releasing an empty or already released mesh
// does nothing. drawTerrains relies on that for a fresh map entry.
void release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = {};
}

}  // namespace

bool Renderer::Impl::buildPrograms(std::string& error) {
    const std::string defines = shadingDefines(settings);
    const std::string chunk = kShadingGlsl;
    for (int k = 0; k < 2; ++k) {
        MeshProgram& m = meshPrograms[k];
        m.id = gl_shaders::link(kMeshVertex, kMeshFragment, "mesh", error, defines + (k ? "#define TEXTURED\n" : ""), chunk);
        if (!m.id) return false;
        m.viewProjection = glGetUniformLocation(m.id, "uViewProjection");
        m.baseMap = glGetUniformLocation(m.id, "uBaseMap");
        m.normalMap = glGetUniformLocation(m.id, "uNormalMap");
        m.roughnessMap = glGetUniformLocation(m.id, "uRoughnessMap");
        m.hasNormal = glGetUniformLocation(m.id, "uHasNormalMap");
        m.hasRoughness = glGetUniformLocation(m.id, "uHasRoughnessMap");
        m.shading.locate(m.id);
    }
    skyProgram = gl_shaders::link(kSkyVertex, kSkyFragment, "sky", error, defines, chunk);
    if (!skyProgram) return false;
    skyInverse = glGetUniformLocation(skyProgram, "uInverseViewProjection");
    skyZenith = glGetUniformLocation(skyProgram, "uZenith");
    skyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
    skyShading.locate(skyProgram);
    decalProgram = gl_shaders::link(kMeshVertex, kDecalFragment, "decal", error, defines, chunk);
    if (!decalProgram) return false;
    decalViewProjection = glGetUniformLocation(decalProgram, "uViewProjection");
    decalShading.locate(decalProgram);
    programsBuilt = true;
    return true;
}

void Renderer::Impl::destroyPrograms() {
    for (GLuint p : {meshPrograms[0].id, meshPrograms[1].id, skyProgram, decalProgram})
        if (p) glDeleteProgram(p);
    meshPrograms[0].id = meshPrograms[1].id = skyProgram = decalProgram = 0;
    programsBuilt = false;
}

bool Renderer::Impl::build(std::string& error) {
    if (!buildPrograms(error)) return false;
    particleProgram = gl_shaders::link(kParticleVertex, kParticleFragment, "particle", error);
    if (!particleProgram) return false;
    lineProgram = gl_shaders::link(kLineVertex, kLineFragment, "line", error);
    if (!lineProgram) return false;
    depthProgram = gl_shaders::link(kDepthVertex, kDepthFragment, "shadow", error);
    if (!depthProgram) return false;
    overlayProgram = gl_shaders::link(kOverlayVertex, kOverlayFragment, "overlay", error);
    if (!overlayProgram) return false;
    depthViewProjection = glGetUniformLocation(depthProgram, "uViewProjection");
    glGenVertexArrays(1, &skyVao);
    particleViewProjection = glGetUniformLocation(particleProgram, "uViewProjection");
    particleRight = glGetUniformLocation(particleProgram, "uCameraRight");
    particleUp = glGetUniformLocation(particleProgram, "uCameraUp");
    lineViewProjection = glGetUniformLocation(lineProgram, "uViewProjection");
    if (GLEW_EXT_texture_filter_anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropyMax);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!models.init(settings, error)) return false;
    if (!ambientOcclusion.init(error)) return false;
    const GLubyte* device = glGetString(GL_RENDERER);
    const std::string deviceName = device ? reinterpret_cast<const char*>(device) : "";
    softwareGl = deviceName.find("llvmpipe") != std::string::npos || deviceName.find("softpipe") != std::string::npos;

    glGenBuffers(1, &instanceBuffer);
    for (int k = 0; k < kMeshKinds; ++k) {
        meshes[k] = upload(primitiveGeometry(PrimitiveMesh(k)), instanceBuffer);
        if (hasCoarseGeometry(PrimitiveMesh(k)))
            meshes[kMeshKinds + k] = upload(primitiveGeometry(PrimitiveMesh(k), true), instanceBuffer);
    }

    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenBuffers(1, &particleCornerBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, particleCornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    for (int i = 0; i < 2; ++i) {
        const GLuint l = GLuint(1 + i);
        glEnableVertexAttribArray(l);
        glVertexAttribPointer(l, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(std::size_t(i) * 4 * sizeof(float)));
        glVertexAttribDivisor(l, 1);
    }
    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glGenBuffers(1, &lineBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DebugVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(DebugVertex),
                          reinterpret_cast<void*>(offsetof(DebugVertex, color)));
    glGenVertexArrays(1, &overlayVao);
    glBindVertexArray(overlayVao);
    glGenBuffers(1, &overlayBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                          reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
    glBindVertexArray(0);
    return true;
}

void Renderer::Impl::destroy() {
    models.destroy();
    ambientOcclusion.destroy();
    for (auto& m : meshes) release(m);
    for (auto& [_, t] : terrains) release(t.mesh);
    terrains.clear();
    for (auto& [_, id] : textures)
        if (id) glDeleteTextures(1, &id);
    textures.clear();
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    whiteTexture = 0;
    textureSets.assign(1, TextureSet{});
    textureSetIds.clear();
    GLuint buffers[] = {instanceBuffer, particleCornerBuffer, particleBuffer, lineBuffer, overlayBuffer};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {particleVao, lineVao, skyVao, overlayVao};
    glDeleteVertexArrays(4, vaos);
    destroyPrograms();
    for (GLuint p : {particleProgram, lineProgram, depthProgram, overlayProgram})
        if (p) glDeleteProgram(p);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    shadowFbo = shadowTexture = sceneFbo = sceneColor = sceneDepth = 0;
    shadowWidth = shadowHeight = sceneWidth = sceneHeight = 0;
    particleProgram = lineProgram = depthProgram = overlayProgram = skyVao = overlayVao = 0;
    instanceBuffer = particleCornerBuffer = particleBuffer = lineBuffer = overlayBuffer = particleVao = lineVao = 0;
}

void Renderer::Impl::applySettings() {
    if (settings.quality == quality && programsBuilt) return;
    settings = RenderSettings::of(quality);
    destroyPrograms();
    std::string error;
    if (!buildPrograms(error) || !models.buildPrograms(settings, error)) {
        // The same sources built at start-up; a failure now is the driver's, and the frame goes on
        // with what it has.
        Log::error(error);
        return;
    }
    const float aniso = std::min(settings.anisotropy, anisotropyMax);
    for (auto& [_, id] : textures)
        if (id && anisotropyMax > 1) {
            glBindTexture(GL_TEXTURE_2D, id);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
        }
    glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint Renderer::Impl::texture(const std::string& path, bool srgb) {
    if (path.empty()) return 0;
    if (auto it = textures.find(path); it != textures.end()) return it->second;
    GLuint id = 0;
    std::string error;
    std::shared_ptr<Texture> t = assets ? assets->load<Texture>(path, error) : nullptr;
    if (!t) {
        // One warning per texture: the material shows its plain colour from now on.
        Log::warning(fmt::format("texture {}: {} (drawn in its material's colour)", path,
                                 assets ? error : std::string("no asset folders")));
    } else {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, t->width, t->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, t->pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        if (anisotropyMax > 1)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(settings.anisotropy, anisotropyMax));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    textures[path] = id;
    return id;
}

int Renderer::Impl::textureSetOf(const Material& m) {
    if (m.texture.empty() && m.normalMap.empty() && m.roughnessMap.empty()) return 0;
    std::string key = m.texture;
    key.append(1, '\n').append(m.normalMap).append(1, '\n').append(m.roughnessMap);
    if (auto it = textureSetIds.find(key); it != textureSetIds.end()) return it->second;
    TextureSet set{texture(m.texture, true), texture(m.normalMap, false), texture(m.roughnessMap, false)};
    int id = 0;
    if (set.base || set.normal || set.roughness) {
        id = int(textureSets.size());
        textureSets.push_back(set);
    }
    textureSetIds[key] = id;
    return id;
}

void Renderer::Impl::useMeshProgram(const MeshProgram& p, const Mat4& vp) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, vp.m);
    p.shading.apply(shading);
}

void Renderer::Impl::gatherLights(World& world, const Camera& camera, Vec3 eye, Color sky, bool fog,
                                  const std::array<FrustumPlane, 6>& planes) {
    const RenderSystem& rs = world.system<RenderSystem>();
    ShadingState& s = shading;
    const int cascades = s.shadowCascades;
    const auto keepShadow = s;
    s = ShadingState{};
    s.shadowCascades = cascades;
    s.shadowMatrix = keepShadow.shadowMatrix;
    s.shadowSplit = keepShadow.shadowSplit;
    s.shadowEnd = keepShadow.shadowEnd;
    s.shadowNormalOffset = keepShadow.shadowNormalOffset;
    s.shadowTexelX = keepShadow.shadowTexelX;
    s.shadowTexelY = keepShadow.shadowTexelY;
    s.shadowTexture = keepShadow.shadowTexture;
    s.eye = eye;
    struct Local {
        Vec3 pos, color, spotDir;
        float range, inner, outer, distance;
    };
    thread_local std::vector<Local> locals;
    locals.clear();
    bool sun = false;
    Vec3 extra{0, 0, 0};
    const float now = world.clock().unscaledTime();
    for (const Light* l : rs.lights()) {
        if (!l->isActiveAndEnabled()) continue;
        float intensity = l->intensity;
        if (l->flicker > 0) {
            // Two hashed levels a tenth of a second apart, eased between: a lamp about to fail.
            const std::uint32_t seed = seedOf(l->handle());
            const float t = now * 10.0f;
            const auto step = std::uint32_t(std::max(t, 0.0f));
            const float a = hash01(seed + step * 7919u), b = hash01(seed + (step + 1) * 7919u);
            const float f = t - float(step);
            const float level = a + (b - a) * f * f * (3 - 2 * f);
            intensity *= 1 - std::clamp(l->flicker, 0.0f, 1.0f) * (level > 0.7f ? 1.0f : level * 0.4f);
        }
        const Vec3 c = linear(l->color) * intensity;
        if (l->kind == LightKind::Directional) {
            if (!sun) {
                sun = true;
                s.sunColor = c;
                s.sunDirection = l->transform().forward().normalized();
            } else {
                extra = extra + c * 0.5f;  // further suns light as sky would
            }
            continue;
        }
        // A light whose reach lies outside the view lights nothing that is drawn.
        const Vec3 p = l->transform().position();
        const float range = std::max(l->range, 0.01f);
        if (!sphereVisible(planes, p, range)) continue;
        Local loc{p, c, l->transform().forward(), range, -2, -2, distance(p, eye) - range};
        if (l->kind == LightKind::Spot) {
            const float outer = std::clamp(l->spotAngle, 1.0f, 179.0f);
            const float inner = std::clamp(l->innerSpotAngle, 0.0f, outer - 0.5f);
            loc.outer = std::cos(outer * 0.5f * 3.14159265f / 180.0f);
            loc.inner = std::cos(inner * 0.5f * 3.14159265f / 180.0f);
        }
        locals.push_back(loc);
    }
    // Effects that light their surroundings while they emit (a muzzle flash: a frame or two).
    for (const ParticleSystem* p : rs.particleSystems()) {
        if (p->lightIntensity <= 0 || !p->isActiveAndEnabled() || !p->isEmitting()) continue;
        if (!layerIn(camera.cullingMask, p->object().layer)) continue;
        const Vec3 pos = p->transform().position();
        const float range = std::max(p->lightRange, 0.01f);
        locals.push_back({pos, linear(p->startColor) * p->lightIntensity, {0, 0, 1}, range, -2, -2, -1e9f});
    }
    // The lights nearest the eye win when there are more than the shader takes.
    if (locals.size() > std::size_t(kMaxLocalLights)) {
        std::partial_sort(locals.begin(), locals.begin() + kMaxLocalLights, locals.end(),
                          [](const Local& a, const Local& b) { return a.distance < b.distance; });
        locals.resize(kMaxLocalLights);
    }
    s.localCount = int(locals.size());
    for (std::size_t i = 0; i < locals.size(); ++i) {
        const Local& l = locals[i];
        float* pr = &s.localPosRange[i * 4];
        float* co = &s.localColor[i * 4];
        float* sp = &s.localSpot[i * 4];
        pr[0] = l.pos.x, pr[1] = l.pos.y, pr[2] = l.pos.z, pr[3] = l.range;
        co[0] = l.color.x, co[1] = l.color.y, co[2] = l.color.z, co[3] = l.inner;
        sp[0] = l.spotDir.x, sp[1] = l.spotDir.y, sp[2] = l.spotDir.z, sp[3] = l.outer;
    }
    // Hemisphere ambient from the sky's colour: a scene without a sun gets more of it, so that it
    // still reads.
    // Half of its tint only: a fully blue fill turns the shaded side of every red and brown grey.
    const Vec3 tinted = linear(sky);
    const float grey = (tinted.x + tinted.y + tinted.z) / 3;
    const Vec3 zenith = (tinted + Vec3{grey, grey, grey}) * 0.5f;
    const float k = sun ? 1.1f : 2.4f;
    s.skyAmbient = zenith * k + extra;
    s.groundAmbient = zenith * (k * 0.4f) + extra * 0.5f;
    s.fogColor = linear(horizonOf(sky));
    // A haze that swallows a third of the colour at 90 m: the far end of a street fades, what a
    // player fights at stays crisp.
    s.fogDensity = fog ? 0.0045f : 0.0f;
    if (!sun) s.shadowCascades = 0;
}

void Renderer::Impl::drawShadows(World& world, const Camera& camera, float aspect) {
    shading.shadowCascades = 0;
    const RenderSystem& rs = world.system<RenderSystem>();
    const Light* sun = nullptr;
    for (const Light* l : rs.lights())
        if (l->isActiveAndEnabled() && l->kind == LightKind::Directional) {
            sun = l;
            break;
        }
    if (!sun || settings.shadowSize <= 0) return;
    const int cascades = std::clamp(settings.shadowCascades, 1, kMaxShadowCascades);
    const int size = settings.shadowSize;
    if (shadowWidth != size * cascades || shadowHeight != size) {
        if (!shadowTexture) glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size * cascades, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowWidth = size * cascades;
        shadowHeight = size;
        for (CascadeDrawn& k : cascadeDrawn) k.valid = false;
    }

    // The casters: opaque, shadow-casting shapes the camera's layers show (not the weapon).
    const int mask = camera.cullingMask & ~camera.foregroundMask;
    for (int k = 0; k < kMeshSlots; ++k) {
        casters[k].clear();
        casterRadius[k].clear();
    }
    for (const MeshRenderer* mr : rs.renderers()) {
        if (!mr->castShadows || !mr->isActiveAndEnabled() || !layerIn(mask, mr->object().layer)) continue;
        const int kind = int(mr->mesh);
        // Planes and quads are ground and decals: nothing lies under them to be shaded.
        if (kind < 0 || kind >= kMeshKinds || mr->mesh == PrimitiveMesh::Plane || mr->mesh == PrimitiveMesh::Quad)
            continue;
        const Material* mat = mr->sharedMaterial();
        if (mat && mat->color.a < 0.999f) continue;
        const Mat4 model = poser.worldMatrix(mr->object()) * Mat4::trs(mr->center, Quat::identity(), mr->size);
        if (mr->mesh == PrimitiveMesh::Cube && isGroundSlab(model, camera.transform().position().y)) continue;
        // Shadows are soft and small: the coarse round shapes serve.
        const int slot = hasCoarseGeometry(mr->mesh) ? kMeshKinds + kind : kind;
        Instance inst{};
        std::copy(std::begin(model.m), std::end(model.m), inst.model);
        casters[slot].push_back(inst);
        casterRadius[slot].push_back(meshes[slot].radius * maxAxisScale(model));
    }
    for (const Corpse& c : corpses)
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            casters[c.slots[i]].push_back(c.parts[i]);
            casterRadius[c.slots[i]].push_back(2);
        }

    // Cascades fitted to spheres around slices of the view: the first holds the near ground at a
    // fine scale, the second the rest up to the shadows' end.
    const Vec3 eye = camera.transform().position();
    const Vec3 fwd = camera.transform().forward(), right = camera.transform().right(), up = camera.transform().up();
    const float end = std::min(settings.shadowDistance, camera.farClipPlane);
    const float split = cascades > 1 ? end * 0.25f : end;
    const Vec3 sunDir = sun->transform().forward().normalized();
    const Mat4 lightView = Mat4::lookAt({0, 0, 0}, sunDir, std::abs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
    const float tanY = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f), tanX = tanY * aspect;
    // A caster counts only if its shadow can fall into the view: its sphere swept down the sun's
    // way (as far as the ground a few metres under it) must touch the view's frustum.
    const Mat4 cameraVp = camera.projectionMatrix(aspect) * camera.viewMatrix();
    const auto viewPlanes = frustumPlanes(cameraVp);
    // Staggered cascades: one is drawn a frame, in turn, and the other keeps what it held, looked
    // up with the matrix it was drawn with. Its figures' shadows lag one frame (a few centimetres
    // at a run), which nobody sees; a jump of the view or a turn of the sun draws both again. A
    // single cascade is drawn every other frame the same way (the turn is at least two frames).
    bool drawCascade[kMaxShadowCascades] = {};
    const std::uint64_t frame = shadowFrames++;
    const double now = world.clock().unscaledTimePrecise();
    const bool sameView = shadowWorld == &world && shadowCamera == camera.handle() && now > shadowTime;
    shadowWorld = &world;
    shadowCamera = camera.handle();
    shadowTime = now;
    const std::uint64_t turn = std::uint64_t(std::max(cascades, 2));
    for (int c = 0; c < cascades; ++c) {
        const CascadeDrawn& k = cascadeDrawn[c];
        const bool still = sameView && k.valid && distance(k.eye, eye) < 0.5f && dot(k.forward, fwd) > 0.9976f &&
                           dot(k.sun, sunDir) > 0.9999f;  // within half a metre and 4 degrees
        drawCascade[c] = !settings.staggerCascades || !still || int(frame % turn) == c;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowWidth, shadowHeight);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glDisable(GL_BLEND);
    // Every caster is closed: its faces turned from the sun are enough, and the depth they leave
    // lies behind the lit faces, which then never shade themselves.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    glUseProgram(depthProgram);
    for (int c = 0; c < cascades; ++c) {
        if (!drawCascade[c]) {
            shading.shadowMatrix[std::size_t(c)] = cascadeDrawn[c].shadowMatrix;
            shading.shadowNormalOffset[std::size_t(c)] = cascadeDrawn[c].normalOffset;
            continue;
        }
        const float n = c == 0 ? 0.0f : split * 0.6f, f = c == cascades - 1 ? end : split;
        Vec3 centre;
        float radius;
        if (camera.orthographic) {
            const float hy = camera.orthographicSize, hx = hy * aspect, depth = f - n;
            centre = eye + fwd * (n + depth * 0.5f);
            radius = std::sqrt(hx * hx + hy * hy + depth * depth * 0.25f);
        } else {
            const float mid = (n + f) * 0.5f;
            centre = eye + fwd * mid;
            const Vec3 corner = fwd * f + right * (f * tanX) + up * (f * tanY);
            radius = std::max(distance(eye + corner, centre), distance(eye + fwd * n, centre));
        }
        // Whole texels of light space: the map does not crawl as the camera moves.
        const float texel = 2 * radius / float(size);
        Vec4 cl = lightView * Vec4{centre.x, centre.y, centre.z, 1};
        cl.x = std::floor(cl.x / texel) * texel;
        cl.y = std::floor(cl.y / texel) * texel;
        const float behind = 80;  // casters up the sun's way, out of the view, still shade it
        const Mat4 proj = Mat4::orthographic(cl.x - radius, cl.x + radius, cl.y - radius, cl.y + radius,
                                             cl.z - radius - behind, cl.z + radius);
        const Mat4 vp = proj * lightView;
        cascadeViewProjection[c] = vp;
        Mat4 bias = Mat4::trs({0.5f, 0.5f, 0.5f}, Quat::identity(), {0.5f, 0.5f, 0.5f});
        shading.shadowMatrix[std::size_t(c)] = bias * vp;
        shading.shadowNormalOffset[std::size_t(c)] = texel * 1.5f;
        cascadeDrawn[c] = {true, eye, fwd, sunDir, shading.shadowMatrix[std::size_t(c)], texel * 1.5f};
        // Only the part of the cascade's square that the view's slice covers is ever looked up:
        // the rest (a third to a half of the square, outside the view) is neither cleared nor
        // drawn. The margin takes the lookups' filter and normal offset, and with staggered
        // cascades the move and turn a kept cascade still serves (half a metre, 4 degrees).
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 8; ++k) {
            const float d = k & 1 ? f : n;
            const float sx = k & 2 ? 1.0f : -1.0f, sy = k & 4 ? 1.0f : -1.0f;
            const float hx = camera.orthographic ? camera.orthographicSize * aspect : d * tanX;
            const float hy = camera.orthographic ? camera.orthographicSize : d * tanY;
            const Vec3 corner = eye + fwd * d + right * (sx * hx) + up * (sy * hy);
            const Vec4 q = lightView * Vec4{corner.x, corner.y, corner.z, 1};
            lo[0] = std::min(lo[0], q.x), hi[0] = std::max(hi[0], q.x);
            lo[1] = std::min(lo[1], q.y), hi[1] = std::max(hi[1], q.y);
        }
        const float margin = 4 * texel + (settings.staggerCascades ? 0.5f + 0.07f * f : 0.0f);
        int rect[4];  // x0, y0, x1, y1 in texels of this cascade
        for (int a = 0; a < 2; ++a) {
            const float origin = (a ? cl.y : cl.x) - radius;
            rect[a] = std::clamp(int(std::floor((lo[a] - margin - origin) / texel)), 0, size);
            rect[a + 2] = std::clamp(int(std::ceil((hi[a] + margin - origin) / texel)), 0, size);
        }
        if (rect[2] <= rect[0] || rect[3] <= rect[1]) rect[0] = rect[1] = 0, rect[2] = rect[3] = size;
        const float rectCentre[2] = {cl.x - radius + 0.5f * float(rect[0] + rect[2]) * texel,
                                     cl.y - radius + 0.5f * float(rect[1] + rect[3]) * texel};
        const float rectHalf[2] = {0.5f * float(rect[2] - rect[0]) * texel, 0.5f * float(rect[3] - rect[1]) * texel};
        glEnable(GL_SCISSOR_TEST);
        glScissor(c * size + rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
        glClear(GL_DEPTH_BUFFER_BIT);
        glViewport(c * size, 0, size, size);
        glUniformMatrix4fv(depthViewProjection, 1, GL_FALSE, vp.m);
        for (int slot = 0; slot < kMeshSlots; ++slot) {
            const auto& list = casters[slot];
            if (list.empty()) continue;
            cascadeBatch.clear();
            for (std::size_t i = 0; i < list.size(); ++i) {
                const Vec3 p{list[i].model[12], list[i].model[13], list[i].model[14]};
                const Vec4 q = lightView * Vec4{p.x, p.y, p.z, 1};
                const float r = casterRadius[slot][i];
                if (std::abs(q.x - rectCentre[0]) > rectHalf[0] + r || std::abs(q.y - rectCentre[1]) > rectHalf[1] + r ||
                    q.z - r > cl.z + radius)
                    continue;
                if (!shadowReachesVolume(viewPlanes, sunDir, p, r)) continue;
                cascadeBatch.push_back(list[i]);
            }
            if (cascadeBatch.empty()) continue;
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cascadeBatch.size() * sizeof(Instance)), cascadeBatch.data(),
                         GL_STREAM_DRAW);
            glBindVertexArray(meshes[slot].vao);
            glDrawElementsInstanced(GL_TRIANGLES, meshes[slot].indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(cascadeBatch.size()));
            ++stats.shadowDrawCalls;
        }
        models.drawShadowCasters(vp, mask, c == 0 ? 0.0f : split, c == cascades - 1 ? end : split, stats);
        ++stats.shadowPasses;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    shading.shadowCascades = cascades;
    shading.shadowSplit = split;
    shading.shadowEnd = end;
    shading.shadowTexelX = 1.0f / float(shadowWidth);
    shading.shadowTexelY = 1.0f / float(shadowHeight);
    shading.shadowTexture = shadowTexture;
}

void Renderer::Impl::drawBatches(std::vector<SlotBatches>& sets, const Mat4& vp, bool sortByDepth, float fog) {
    // Near shapes first (the figures stand in front of the level's boxes), so the depth test throws
    // away more of what lies behind them before it is shaded.
    static constexpr PrimitiveMesh kinds[] = {PrimitiveMesh::Capsule, PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder,
                                              PrimitiveMesh::Cube,    PrimitiveMesh::Plane,  PrimitiveMesh::Quad};
    const MeshProgram* current = nullptr;
    for (std::size_t set = 0; set < sets.size(); ++set) {
        SlotBatches& slots = sets[set];
        bool any = false;
        for (const Batch& b : slots) any = any || !b.items.empty();
        if (!any) continue;
        const TextureSet& tex = textureSets[set];
        const MeshProgram& program = meshPrograms[set ? 1 : 0];
        if (current != &program) {
            current = &program;
            useMeshProgram(program, vp);
            program.shading.setFog(fog);
        }
        if (set) {
            glUniform1i(program.baseMap, 0);
            glUniform1i(program.normalMap, 1);
            glUniform1i(program.roughnessMap, 3);
            glUniform1i(program.hasNormal, tex.normal ? 1 : 0);
            glUniform1i(program.hasRoughness, tex.roughness ? 1 : 0);
            // A set without a base picture samples nothing: white keeps the colour as it is.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex.base ? tex.base : whiteTexture);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, tex.normal);
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_2D, tex.roughness);
            glActiveTexture(GL_TEXTURE0);
        }
        for (PrimitiveMesh kind : kinds)
            for (int slot : {int(kind), kMeshKinds + int(kind)}) {
                Batch& batch = slots[std::size_t(slot)];
                auto& list = batch.items;
                if (list.empty()) continue;
                // A quad is a two-sided decal; every other shape is closed, and its back faces are hidden.
                if (kind == PrimitiveMesh::Quad)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                const Instance* data = list.data();
                if (sortByDepth && batch.depths.size() == list.size()) {
                    const auto& key = batch.depths;
                    order.resize(list.size());
                    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
                    std::sort(order.begin(), order.end(),
                              [&](std::uint32_t x, std::uint32_t y) { return key[x] < key[y]; });
                    sorted.resize(list.size());
                    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = list[order[i]];
                    data = sorted.data();
                }
                batch.depths.clear();
                glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), data, GL_STREAM_DRAW);
                glBindVertexArray(meshes[slot].vao);
                glDrawElementsInstanced(GL_TRIANGLES, meshes[slot].indexCount, GL_UNSIGNED_INT, nullptr,
                                        GLsizei(list.size()));
                ++stats.drawCalls;
                stats.instances += int(list.size());
                stats.triangles += std::int64_t(meshes[slot].indexCount / 3) * std::int64_t(list.size());
                list.clear();
            }
    }
    glDisable(GL_CULL_FACE);
}

void Renderer::Impl::drawTerrains(World& world, const Camera& camera, const std::array<FrustumPlane, 6>& planes,
                                  const Mat4& vp) {
    const RenderSystem& rs = world.system<RenderSystem>();
    bool programSet = false;
    for (const TerrainRenderer* t : rs.terrains()) {
        if (!t->isActiveAndEnabled() || !layerIn(camera.cullingMask, t->object().layer)) continue;
        const TerrainData& data = t->data();
        TerrainMesh& tm = terrains[t];
        if (!tm.mesh.vao || tm.owner != t->handle() || tm.heights != data.heights.size()) {
            release(tm.mesh);
            tm.mesh = upload(terrainGeometry(data), instanceBuffer);
            tm.owner = t->handle();
            tm.heights = data.heights.size();
        }
        Instance inst{};
        const Mat4 m = Mat4::translate(t->transform().position());
        std::copy(std::begin(m.m), std::end(m.m), inst.model);
        const Vec3 centre = t->transform().position() + Vec3{data.size.x * 0.5f, 0, data.size.z * 0.5f};
        if (!sphereVisible(planes, centre, Vec3{data.size.x, data.size.y, data.size.z}.magnitude())) continue;
        // Terrain layers are textures we do not load; an earthy colour reads as ground.
        setColor(inst, {0.36f, 0.42f, 0.28f, 1});
        inst.params[0] = 2;
        inst.params[1] = 0.95f;
        if (!programSet) {
            useMeshProgram(meshPrograms[0], vp);
            programSet = true;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof inst, &inst, GL_STREAM_DRAW);
        glBindVertexArray(tm.mesh.vao);
        glDrawElementsInstanced(GL_TRIANGLES, tm.mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++stats.drawCalls;
        ++stats.instances;
        stats.triangles += tm.mesh.indexCount / 3;
    }
    // Terrains whose component went away take their GPU mesh with them.
    for (auto it = terrains.begin(); it != terrains.end();) {
        const auto& list = rs.terrains();
        if (std::find(list.begin(), list.end(), it->first) == list.end()) {
            release(it->second.mesh);
            it = terrains.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Impl::takeDecals(World& world) {
    RenderSystem& rs = world.system<RenderSystem>();
    decals.prune();
    const Camera* eyeCam = Camera::main(world);
    for (const Ref<Decal>& ref : rs.takeNewDecals()) {
        const Decal* d = ref.get();
        if (!d || !d->isActiveAndEnabled()) continue;
        const std::uint32_t seed = seedOf(d->handle());
        const Vec3 at = d->transform().position();
        if (!d->project) {
            decals.add(d->kind, at + d->transform().forward() * 0.004f, d->transform().forward(), d->size, d->color,
                       d->object().parent(), seed);
            continue;
        }
        // Thrown on from the struck body along the shot (from the eye through the mark's object),
        // falling a little; the body's own colliders are passed through.
        if (!eyeCam) continue;
        Vec3 dir = at - eyeCam->transform().position();
        if (dir.sqrMagnitude() < 1e-8f) continue;
        dir = dir.normalized() + Vec3{0, -0.35f - 0.3f * hash01(seed), 0};
        auto& physics = world.system<PhysicsWorld>();
        std::vector<const SceneObject*> own;
        for (Collider* c : physics.overlapSphere(at, 0.08f))
            if (c && c->object().root()) own.push_back(c->object().root());
        for (const RaycastHit& hit : physics.raycastAll(at, dir, d->reach)) {
            SceneObject* struck = hit.object.get();
            if (!struck || std::find(own.begin(), own.end(), struck->root()) != own.end()) continue;
            decals.add(d->kind, hit.point + hit.normal * 0.004f, hit.normal, d->size * (0.7f + 0.6f * hash01(seed + 1)),
                       d->color, struck, seed);
            break;
        }
    }
}

void Renderer::Impl::drawDecals(const Mat4& vp, const std::array<FrustumPlane, 6>& planes) {
    decalInstances.clear();
    for (const DecalPool::Entry& e : decals.entries()) {
        const Mat4 m = decals.worldMatrix(e);
        if (!sphereVisible(planes, m.position(), e.size)) continue;
        Instance inst{};
        std::copy(std::begin(m.m), std::end(m.m), inst.model);
        setColor(inst, e.color);
        inst.params[0] = float(e.seed % 1000u) * 0.0137f;
        inst.params[1] = 0.5f;
        inst.params[2] = e.kind == DecalKind::Blood ? 1.0f : 0.0f;
        decalInstances.push_back(inst);
    }
    stats.decals = int(decalInstances.size());
    if (decalInstances.empty()) return;
    glUseProgram(decalProgram);
    glUniformMatrix4fv(decalViewProjection, 1, GL_FALSE, vp.m);
    decalShading.apply(shading);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    const int slot = int(PrimitiveMesh::Quad);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(decalInstances.size() * sizeof(Instance)), decalInstances.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(meshes[slot].vao);
    glDrawElementsInstanced(GL_TRIANGLES, meshes[slot].indexCount, GL_UNSIGNED_INT, nullptr,
                            GLsizei(decalInstances.size()));
    ++stats.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::gatherParticles(World& world, int layers) {
    const RenderSystem& rs = world.system<RenderSystem>();
    const Camera* eyeCam = Camera::main(world);
    for (const ParticleSystem* p : rs.particleSystems()) {
        if (!p->isActiveAndEnabled() || !p->isAlive() || !layerIn(layers, p->object().layer)) continue;
        // The particle system keeps time only; the particles are placed from it, the same way every
        // frame: particle i is born at i / rate, flies along a direction hashed from i, and fades.
        const float rate = std::max(p->emissionRate, 0.0f);
        const float life = std::max(p->startLifetime, 0.001f);
        const float t = p->time();
        if (rate <= 0) continue;
        const float cycle = std::max(p->duration, 0.001f);
        const float emitEnd = p->looping ? t : std::min(t, cycle);
        const float firstBorn = std::max(0.0f, t - life);
        const auto first = std::uint32_t(std::ceil(firstBorn * rate));
        const auto last = std::uint32_t(std::max(0.0f, std::floor(emitEnd * rate)));
        const Vec3 origin = p->transform().position();
        Vec3 fwd = p->transform().forward(), right = p->transform().right(), up = p->transform().up();
        // Seeded by the system's handle, so that a run's frames (and screenshots) repeat.
        const Handle h = p->handle();
        const std::uint32_t seed = seedOf(h);
        if (p->alongView && eyeCam) {
            const std::uint64_t key = (std::uint64_t(h.index) << 32) | h.generation;
            auto it = sprayDirections.find(key);
            if (it == sprayDirections.end()) {
                Vec3 d = origin - eyeCam->transform().position();
                d = d.sqrMagnitude() > 1e-8f ? d.normalized() : fwd;
                it = sprayDirections.emplace(key, d).first;
            }
            fwd = it->second;
            const Vec3 side = std::abs(fwd.y) > 0.95f ? Vec3::right() : Vec3::up();
            right = cross(side, fwd).normalized();
            up = cross(fwd, right);
        }
        // Particle 0 is born as the system starts, so even a burst shorter than one emission
        // interval (a muzzle flash) shows one; at most 256 are drawn per system.
        const std::uint32_t end = std::min(last + 1, first + 256);
        for (std::uint32_t i = first; i < end; ++i) {
            const float born = float(i) / rate;
            const float age = t - born;
            if (age < 0 || age > life) continue;
            const float a = hash01(seed * 31u + i * 3u) * 6.2831853f;
            const float spread = hash01(seed * 17u + i * 3u + 1u) * 0.6f;
            const Vec3 dir = (fwd + (right * std::cos(a) + up * std::sin(a)) * spread).normalized();
            const float speed = p->startSpeed * (0.6f + 0.4f * hash01(seed + i * 3u + 2u));
            const Vec3 pos = origin + dir * (speed * age) + Vec3{0, -1.5f * age * age, 0};
            const float k = age / life;
            ParticleInstance inst{{pos.x, pos.y, pos.z, p->startSize * (0.6f + 0.6f * k)},
                                  {p->startColor.r, p->startColor.g, p->startColor.b, p->startColor.a * (1 - k)}};
            particles.push_back(inst);
        }
    }
}

// Expects blending to be on already, and leaves its own program bound. drawCamera calls it once
// for the main layers and once for the foreground with that pass's projection.
void Renderer::Impl::drawParticles(World& world, const Camera& camera, const Mat4& viewProjection, int layers) {
    particles.clear();
    gatherParticles(world, layers);
    if (particles.empty()) return;
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleViewProjection, 1, GL_FALSE, viewProjection.m);
    const Vec3 right = camera.transform().right(), up = camera.transform().up();
    glUniform3f(particleRight, right.x, right.y, right.z);
    glUniform3f(particleUp, up.x, up.y, up.z);
    // Billboards are still hidden by solid shapes but do not hide each other. Writing has to be
    // turned on again below, since glClear leaves the depth buffer alone while the mask is off.
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particles.size() * sizeof(ParticleInstance)), particles.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(particles.size()));
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
    stats.particles += int(particles.size());
}

// GL_LINES takes the vertices in pairs, so `lines` has to hold two per segment.
void Renderer::Impl::drawLines(const Mat4& viewProjection) {
    if (lines.empty()) return;
    glUseProgram(lineProgram);
    glUniformMatrix4fv(lineViewProjection, 1, GL_FALSE, viewProjection.m);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.size() * sizeof(DebugVertex)), lines.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, GLsizei(lines.size()));
    ++stats.drawCalls;
}

void Renderer::Impl::trackCorpses(World& world, float dt) {
    // A dead figure's parts are kept as drawn; when the game destroys the figure they sink into
    // the ground over a second and a half instead of vanishing.
    constexpr float kSinkSeconds = 1.5f, kSinkDepth = 1.2f;
    for (Corpse& c : corpses) {
        c.age += dt;
        const float drop = kSinkDepth * std::min(c.age / kSinkSeconds, 1.0f) * std::min(c.age / kSinkSeconds, 1.0f);
        const float step = drop - kSinkDepth * std::min((c.age - dt) / kSinkSeconds, 1.0f) *
                                      std::min(std::max(c.age - dt, 0.0f) / kSinkSeconds, 1.0f);
        for (Instance& inst : c.parts) inst.model[13] -= step;
    }
    corpses.erase(std::remove_if(corpses.begin(), corpses.end(), [&](const Corpse& c) { return c.age >= kSinkSeconds; }),
                  corpses.end());
    const RenderSystem& rs = world.system<RenderSystem>();
    std::unordered_map<std::uint64_t, Corpse> now;
    for (const FigurePose* f : rs.figures()) {
        if (!f->isActiveAndEnabled() || poser.actionOf(*f) != FigureAction::Dead) continue;
        const Handle h = f->handle();
        Corpse c;
        for (const MeshRenderer* mr : f->object().getComponentsInChildren<MeshRenderer>()) {
            const int kind = int(mr->mesh);
            if (!mr->isActiveAndEnabled() || kind < 0 || kind >= kMeshKinds) continue;
            const Mat4 model = poser.worldMatrix(mr->object()) * Mat4::trs(mr->center, Quat::identity(), mr->size);
            Instance inst{};
            std::copy(std::begin(model.m), std::end(model.m), inst.model);
            const Material* mat = mr->sharedMaterial();
            setColor(inst, mat ? mat->color : Color{0.6f, 0.6f, 0.6f, 1});
            inst.params[0] = mat ? mat->tiling : 2;
            inst.params[1] = mat ? mat->roughness : 0.8f;
            c.parts.push_back(inst);
            c.slots.push_back(hasCoarseGeometry(mr->mesh) ? kMeshKinds + kind : kind);
        }
        now.emplace((std::uint64_t(h.index) << 32) | h.generation, std::move(c));
    }
    for (auto& [key, c] : dyingFigures)
        if (!now.count(key) && !c.parts.empty() && corpses.size() < 64) corpses.push_back(std::move(c));
    dyingFigures = std::move(now);
}

void Renderer::Impl::drawFeedback(World& world, const Camera* main, int width, int height) {
    const CombatFeedback& fb = world.system<RenderSystem>().feedback();
    const double now = world.clock().unscaledTimePrecise();
    overlay.clear();
    const float sx = 2.0f / float(width), sy = 2.0f / float(height);
    auto quad = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color ca, Color cb) {
        const Vec2 pts[6] = {a, b, c, a, c, d};
        const Color cols[6] = {ca, ca, cb, ca, cb, cb};
        for (int i = 0; i < 6; ++i)
            overlay.push_back({pts[i].x * sx - 1, 1 - pts[i].y * sy, {cols[i].r, cols[i].g, cols[i].b, cols[i].a}});
    };
    // Hit marker: four short strokes around the crosshair; a head shot is yellow and wider, a kill
    // red, wider still and held longer.
    const float hitAge = float(now - fb.hitAt);
    const float hitLife = fb.hit == HitMarker::Kill ? 0.45f : 0.25f;
    if (hitAge >= 0 && hitAge < hitLife) {
        const float fade = 1 - hitAge / hitLife;
        const Color c = fb.hit == HitMarker::Kill   ? Color{0.95f, 0.12f, 0.1f, fade}
                        : fb.hit == HitMarker::Head ? Color{1.0f, 0.85f, 0.15f, fade}
                                                    : Color{1, 1, 1, 0.9f * fade};
        const float inner = fb.hit == HitMarker::Hit ? 9.0f : 11.0f, outer = fb.hit == HitMarker::Hit ? 17.0f : 24.0f;
        const float half = fb.hit == HitMarker::Kill ? 1.8f : 1.2f;
        const Vec2 centre{float(width) * 0.5f, float(height) * 0.5f};
        for (int k = 0; k < 4; ++k) {
            const Vec2 d{k % 2 ? 0.7071f : -0.7071f, k / 2 ? 0.7071f : -0.7071f};
            const Vec2 nrm{-d.y * half, d.x * half};
            const Vec2 a = centre + d * inner, b = centre + d * outer;
            quad(a + nrm, b + nrm, b - nrm, a - nrm, c, c);
        }
    }
    // A strike: a red arc at the screen's edge on the side it came from, fading over a second.
    const float strikeAge = float(now - fb.strikeAt);
    if (main && strikeAge >= 0 && strikeAge < 1.0f) {
        const Vec3 to = fb.strikeFrom - main->transform().position();
        const float x = dot(to, main->transform().right()), z = dot(to, main->transform().forward());
        if (x * x + z * z > 1e-6f) {
            const float angle = std::atan2(x, z);  // 0 ahead, positive to the right
            const float fade = 1 - strikeAge;
            const Vec2 centre{float(width) * 0.5f, float(height) * 0.5f};
            const float r0 = float(std::min(width, height)) * 0.40f, r1 = r0 + float(std::min(width, height)) * 0.06f;
            constexpr int kSteps = 10;
            const float spanHalf = 0.45f;
            for (int i = 0; i < kSteps; ++i) {
                const float a0 = angle - spanHalf + 2 * spanHalf * float(i) / kSteps;
                const float a1 = angle - spanHalf + 2 * spanHalf * float(i + 1) / kSteps;
                const float w0 = std::sin(3.14159265f * float(i) / kSteps), w1 = std::sin(3.14159265f * float(i + 1) / kSteps);
                auto at = [&](float a, float r) { return Vec2{centre.x + std::sin(a) * r, centre.y - std::cos(a) * r}; };
                const Color inner{0.8f, 0.05f, 0.03f, 0.0f};
                const Color outerA{0.85f, 0.05f, 0.03f, 0.75f * fade * w0}, outerB{0.85f, 0.05f, 0.03f, 0.75f * fade * w1};
                const Vec2 p[6] = {at(a0, r0), at(a1, r0), at(a1, r1), at(a0, r0), at(a1, r1), at(a0, r1)};
                const Color c[6] = {inner, inner, outerB, inner, outerB, outerA};
                for (int k = 0; k < 6; ++k)
                    overlay.push_back({p[k].x * sx - 1, 1 - p[k].y * sy, {c[k].r, c[k].g, c[k].b, c[k].a}});
            }
        }
    }
    if (overlay.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlayProgram);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlay.size() * sizeof(OverlayVertex)), overlay.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(overlay.size()));
    ++stats.drawCalls;
}

void Renderer::Impl::drawCamera(World& world, const Camera& camera, int width, int height, bool debug, bool main) {
    const Rect r = camera.pixelRect({float(width), float(height)});
    const int x = int(std::lround(r.x)), y = int(std::lround(r.y));
    const int w = int(std::lround(r.width)), h = int(std::lround(r.height));
    if (w <= 0 || h <= 0) return;
    ++stats.cameras;
    const float aspect = float(w) / float(h);
    if (main) drawShadows(world, camera, aspect);
    else shading.shadowCascades = 0;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    const Color bg = camera.backgroundColor;
    if (camera.clearFlags == CameraClear::SolidColor) {
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == CameraClear::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Mat4 view = camera.viewMatrix();
    const Mat4 vp = camera.projectionMatrix(aspect) * view;
    const auto planes = frustumPlanes(vp);
    const Vec3 eye = camera.transform().position();
    const int mainMask = camera.cullingMask & ~camera.foregroundMask;
    const float pixelsPerRadian = float(h) * 0.5f / std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f);

    const RenderSystem& rs = world.system<RenderSystem>();
    for (const MeshRenderer* mr : rs.renderers()) {
        if (!mr->isActiveAndEnabled()) continue;
        const int layer = mr->object().layer;
        const bool fore = layerIn(camera.foregroundMask, layer);
        if (!fore && !layerIn(mainMask, layer)) continue;
        const Material* mat = mr->sharedMaterial();
        if (!mat && !warnedNoMaterial) {
            warnedNoMaterial = true;
            Log::warning(fmt::format("{}: MeshRenderer has no material: drawn in the default grey",
                                     mr->object().path()));
        }
        const int kind = int(mr->mesh);
        if (kind < 0 || kind >= kMeshKinds) continue;
        Mat4 model = poser.worldMatrix(mr->object()) * Mat4::trs(mr->center, Quat::identity(), mr->size);
        const Vec3 centre = model.position();
        const float radius = meshes[kind].radius * maxAxisScale(model);
        if (!fore && !sphereVisible(planes, centre, radius)) {
            ++stats.culled;
            continue;
        }
        int slot = kind;
        if (hasCoarseGeometry(mr->mesh) && !fore) {
            const float dist = std::max(distance(centre, eye), 0.01f);
            const float pixels = camera.orthographic ? radius / camera.orthographicSize * float(h) * 0.5f
                                                     : radius / dist * pixelsPerRadian;
            if (pixels < kCoarseBelowPixels) slot = kMeshKinds + kind;
        }
        Instance inst;
        std::copy(std::begin(model.m), std::end(model.m), inst.model);
        const Color c = mat ? mat->color : Color{0.6f, 0.6f, 0.6f, 1};
        setColor(inst, c);
        inst.params[0] = mat ? mat->tiling : 2;
        inst.params[1] = mat ? std::clamp(mat->roughness, 0.02f, 1.0f) : 0.8f;
        inst.params[2] = inst.params[3] = 0;
        const int set = mat ? textureSetOf(*mat) : 0;
        // Translucent materials blend after everything opaque.
        if (fore) {
            batchesFor(foreground, set)[std::size_t(slot)].items.push_back(inst);
        } else if (c.a < 0.999f) {
            batchesFor(translucent, set)[std::size_t(slot)].items.push_back(inst);
        } else {
            Batch& b = batchesFor(opaque, set)[std::size_t(slot)];
            b.items.push_back(inst);
            b.depths.push_back(distance(centre, eye) - radius);
        }
    }
    if (main)
        for (const Corpse& c : corpses)
            for (std::size_t i = 0; i < c.parts.size(); ++i)
                batchesFor(opaque, 0)[std::size_t(c.slots[i])].items.push_back(c.parts[i]);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    gatherLights(world, camera, eye, bg, !camera.orthographic, planes);
    // The figures first: they stand in front of most of the level, whose pixels behind them then
    // fail the depth test instead of being shaded and overdrawn. An overhead view that is not the
    // player's (the minimap) shows the level only: its figures are a few pixels there, and the
    // interface marks them anyway.
    if (main || !camera.orthographic) models.draw(camera, vp, mainMask, false, shading, h, stats);
    drawBatches(opaque, vp, true, shading.fogDensity);
    drawTerrains(world, camera, planes, vp);
    if (main && occlusionOn)
        stats.drawCalls += ambientOcclusion.apply(sceneFbo, width, height, x, y, w, h, camera.projectionMatrix(aspect));

    if (camera.clearFlags == CameraClear::SolidColor && !camera.orthographic) {
        // After the opaque scene, at the far plane: only the pixels nothing covers are shaded.
        const Vec3 zen = linear(bg), hor = linear(horizonOf(bg));
        glDepthMask(GL_FALSE);
        glUseProgram(skyProgram);
        skyShading.apply(shading);
        glUniformMatrix4fv(skyInverse, 1, GL_FALSE, vp.inverse().m);
        glUniform3f(skyZenith, zen.x, zen.y, zen.z);
        glUniform3f(skyHorizon, hor.x, hor.y, hor.z);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
    }

    if (main) drawDecals(vp, planes);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawBatches(translucent, vp, false, shading.fogDensity);
    glDepthMask(GL_TRUE);

    if (debug) {
        lines.clear();
        collectDebugLines(world, lines);
        glDisable(GL_DEPTH_TEST);
        drawLines(vp);
        glEnable(GL_DEPTH_TEST);
    }

    drawParticles(world, camera, vp, mainMask);

    bool anyForeground = false;
    for (auto& set : foreground)
        for (auto& b : set) anyForeground = anyForeground || !b.items.empty();
    anyForeground = anyForeground || models.anyOn(camera.foregroundMask);
    if (anyForeground) {
        glClear(GL_DEPTH_BUFFER_BIT);
        const float fov = camera.foregroundFieldOfView > 0 ? camera.foregroundFieldOfView : camera.fieldOfView;
        const Mat4 proj = Mat4::perspective(fov, aspect, camera.foregroundNearClip, 10.0f);
        const Mat4 fvp = proj * view;
        glDisable(GL_BLEND);
        drawBatches(foreground, fvp, false, 0.0f);
        models.draw(camera, fvp, camera.foregroundMask, true, shading, h, stats);
        glEnable(GL_BLEND);
        // The weapon's own effects (its muzzle flash) sit in its depth range, in front of it.
        drawParticles(world, camera, fvp, camera.foregroundMask);
    }
    glDisable(GL_SCISSOR_TEST);
}

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as unique_ptr requires. It makes no GL calls:
// shutdown frees the GL objects and has to run first, while the context is still current.
Renderer::~Renderer() = default;

// Call once the GL context is current. On failure it returns false with the reason in `error`, and
// `ready` stays false, which turns the other calls into no-ops.
bool Renderer::init(std::string& error) {
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // GLEW looks for GLX; under SDL's offscreen EGL driver it says so after loading the core
    // functions through the GL dispatch, which is all we use.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = fmt::format("OpenGL functions did not load: {}",
                            reinterpret_cast<const char*>(glewGetErrorString(status)));
        return false;
    }
    // Loading can leave error flags behind; they are drained here so that contextLost does not
    // report them as errors of the first frame.
    while (glGetError() != GL_NO_ERROR) {
    }
    // These are function pointers filled in by GLEW, and one that is null means the driver lacks
    // that call.
    if (!glCreateShader || !glDrawElementsInstanced || !glVertexAttribDivisor) {
        error = "OpenGL 3.3 is not available";
        return false;
    }
    if (!m_impl->build(error)) return false;
    m_impl->ready = true;
    return true;
}

// May be called again, or without a successful init: `ready` guards the cleanup.
void Renderer::shutdown() {
    if (m_impl->ready) m_impl->destroy();
    m_impl->ready = false;
}

void Renderer::draw(World& world, int width, int height) {
    Impl& d = *m_impl;
    d.stats = {};
    if (!d.ready) return;
    d.quality = quality;
    d.applySettings();
    d.poser.update(world);
    const double now = world.clock().unscaledTimePrecise();
    const float dt = d.lastDrawTime < 0 ? 0.0f : float(std::clamp(now - d.lastDrawTime, 0.0, 0.25));
    d.lastDrawTime = now;
    d.trackCorpses(world, world.clock().timeScale() > 0 ? dt : 0.0f);
    d.takeDecals(world);
    d.models.animate(world, width, height);
    d.stats.animationMs = d.models.animationMilliseconds();
    const auto cameras = Camera::allCameras(world);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (cameras.empty()) {
        // Nothing to look through: a plain frame, and one warning per run rather than per frame.
        if (!d.warnedNoCamera) {
            d.warnedNoCamera = true;
            Log::warning("the scene has no enabled camera: nothing but the interface is drawn");
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // At a reduced resolution the scene is drawn into a smaller buffer and stretched onto the window.
    const float scale = std::clamp(renderScale > 0 ? renderScale : d.settings.renderScale, 0.25f, 1.0f);
    // Ambient occlusion reads the scene's depth, which the window's own framebuffer cannot give.
    d.occlusionOn = ambientOcclusion > 0 || (ambientOcclusion < 0 && d.settings.ssao && !d.softwareGl);
    const bool offscreen = scale < 1 || d.occlusionOn;
    int sw = width, sh = height;
    if (offscreen) {
        sw = std::max(1, int(std::lround(float(width) * scale)));
        sh = std::max(1, int(std::lround(float(height) * scale)));
        if (d.sceneWidth != sw || d.sceneHeight != sh) {
            if (!d.sceneFbo) glGenFramebuffers(1, &d.sceneFbo);
            if (!d.sceneColor) glGenRenderbuffers(1, &d.sceneColor);
            if (!d.sceneDepth) glGenRenderbuffers(1, &d.sceneDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, d.sceneColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
            glBindRenderbuffer(GL_RENDERBUFFER, d.sceneDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, sw, sh);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, d.sceneFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.sceneColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d.sceneDepth);
            d.sceneWidth = sw;
            d.sceneHeight = sh;
        }
    }
    const GLuint target = offscreen ? d.sceneFbo : 0;
    // drawShadows binds it back after its own pass.
    const GLuint kept = d.sceneFbo;
    d.sceneFbo = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, sw, sh);
    // A first camera that does not cover the screen would leave last frame's pixels in the rest.
    const Rect first = cameras.front()->viewport;
    if (cameras.front()->clearFlags != CameraClear::SolidColor || first.x > 0 || first.y > 0 ||
        first.x + first.width < 1 || first.y + first.height < 1) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const Camera* main = Camera::main(world);
    for (const Camera* c : cameras)
        d.drawCamera(world, *c, sw, sh, debugOverlays && c == main, c == main && c->clearFlags == CameraClear::SolidColor);
    d.sceneFbo = kept;
    if (target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ++d.stats.drawCalls;
    }
    d.drawFeedback(world, main, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void Renderer::finish() { glFinish(); }

// Returns tightly packed RGBA, top row first. It reads the back buffer, so call it after draw and
// before the swap, which leaves that buffer's contents undefined. Before init the result has the
// full size but is all zeros.
std::vector<std::uint8_t> Renderer::readPixels(int width, int height) {
    std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 4);
    if (!m_impl->ready || rows.empty()) return rows;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's rows run bottom-up; images run top-down.
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> out(rows.size());
    // Output row y comes from source row height - 1 - y: with three rows, the first is copied from
    // row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + std::size_t(height - 1 - y) * stride, stride, out.data() + std::size_t(y) * stride);
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // the window is opaque
    return out;
}

// Polls GL's error flag after a frame. True means rendering cannot go on, with the reason in
// `error`; before init it returns false without touching GL.
bool Renderer::contextLost(std::string& error) {
    if (!m_impl->ready) return false;
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return false;
    // GL_CONTEXT_LOST (0x0507) comes from robust contexts; an out-of-memory leaves the context
    // unusable as well. Other errors are our bugs: logged once, not fatal.
    if (e == 0x0507 || e == GL_OUT_OF_MEMORY) {
        error = e == 0x0507 ? "the OpenGL context was lost" : "the OpenGL driver ran out of memory";
        return true;
    }
    if (!m_impl->warnedGlError) {
        m_impl->warnedGlError = true;
        Log::warning(fmt::format("OpenGL error 0x{:04x} during the frame", unsigned(e)));
    }
    // GL may hold several error flags at once; emptying them keeps old ones out of the next check.
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
}

const RenderStats& Renderer::stats() const { return m_impl->stats; }

void Renderer::setAssets(Assets* assets) { m_impl->assets = assets; }

const DecalPool& Renderer::decals() const { return m_impl->decals; }

RenderSettings Renderer::settings() const { return RenderSettings::of(quality); }

std::string Renderer::deviceName() const {
    const GLubyte* s = m_impl->ready ? glGetString(GL_RENDERER) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Expects rows from the top, as readPixels returns them. A buffer larger than the picture is
// accepted and its tail ignored; a short buffer or an empty size returns false with a message.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        error = fmt::format("{}: no frame to write", path);
        return false;
    }
    // Opaque frames compress better as RGB.
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    // The source advances by four bytes and the target by three, which drops each alpha byte.
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    // The last argument is the row length in bytes, without padding. stb returns 0 when the file
    // cannot be written.
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = fmt::format("{}: the screenshot cannot be written", path);
        return false;
    }
    return true;
}
