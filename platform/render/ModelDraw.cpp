// platform/render/ModelDraw.cpp — the model pass (see ModelDraw.h): GPU copies of the models, the
// skinning shaders, and the per-frame posing and instanced drawing.
//
// The fragment shaders light with the renderer's shared shading chunk (ShadingGlsl.h: the sun and
// its shadow, local lights, hemisphere ambient, fog, the tonemap), so models and primitives sit in
// one light; this pass adds the skinning, the material's texture and an optional normal map, and
// draws the shadow casters' depth with the same skinning.
#include "platform/render/ModelDraw.h"

#include <GL/glew.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/animation/SkeletalPose.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/ModelCorpses.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShadingGlsl.h"
#include "platform/scene/SceneManager.h"

namespace {

/// vec4s a bone takes in the palette (the three top rows of its affine matrix).
constexpr int kRowsPerBone = 3;
/// Texture units of the pass: below the shadow map's, as the shading chunk asks.
constexpr int kUnitBase = 0, kUnitNormal = 1;
static_assert(kUnitNormal < kShadowTextureUnit);
/// The uniform buffer binding point of the palettes.
constexpr GLuint kPaletteBinding = 3;
/// Levels of detail by projected size in the camera drawing them: the finest level with at most
/// this many triangles per square pixel of projected radius (a zombie of 5,000 triangles keeps its
/// full detail above some 180 pixels of radius, a crate of 300 above 45), else the coarsest.
constexpr float kTrianglesPerPixel2 = 0.15f;

/// The level `lod` names: one of the model's levels, or past them its shadow caster.
const ModelLod& levelOf(const ModelAsset& m, int lod) {
    if (lod >= int(m.lods.size()) && m.shadowCaster.triangles > 0) return m.shadowCaster;
    return m.lods[std::size_t(std::clamp(lod, 0, int(m.lods.size()) - 1))];
}

int lodFor(float pixels, const std::vector<ModelLod>& levels) {
    const float budget = kTrianglesPerPixel2 * pixels * pixels;
    for (std::size_t l = 0; l < levels.size(); ++l)
        if (float(levels[l].triangles) <= budget) return int(l);
    return int(levels.size()) - 1;
}

/// Pose update intervals by projected radius: every frame at or above [0] pixels, every second frame
/// at or above [1], every fourth below.
constexpr float kUpdatePixels[] = {60, 20};
/// Room for the pose beyond the rest pose's bounds (arms reach out, a figure falls).
constexpr float kPoseSlack = 1.3f;

const char* kModelVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTangent;
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uViewProjection;
// The palettes of a run of instances: uBones bones each, three rows a bone. A uniform buffer
// rather than a texture: a software rasteriser reads it as plain memory, where a texel fetch
// goes through its whole sampler.
layout(std140) uniform Palette {
    vec4 uRows[PALETTE_ROWS];
};
uniform int uBones;
#ifdef DEPTH_MASK
out vec2 vUv;
#endif
#ifndef DEPTH_ONLY
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#ifdef NORMAL_MAP
out vec4 vTangent;
#endif
#endif
void main() {
    // The three top rows of the blended skinning matrix: rows blend as matrices do, and three
    // dot products then place the vertex (cheaper per vertex than building 4×4 matrices).
    int base = gl_InstanceID * uBones;
    int j0 = (base + int(aJoints.x)) * 3;
    vec4 r0 = uRows[j0] * aWeights.x, r1 = uRows[j0 + 1] * aWeights.x, r2 = uRows[j0 + 2] * aWeights.x;
    // Most vertices follow one or two bones: the loads of weights that are zero are skipped.
    if (aWeights.y > 0.0) {
        int j = (base + int(aJoints.y)) * 3;
        r0 += uRows[j] * aWeights.y; r1 += uRows[j + 1] * aWeights.y; r2 += uRows[j + 2] * aWeights.y;
    }
    if (aWeights.z > 0.0) {
        int j = (base + int(aJoints.z)) * 3;
        r0 += uRows[j] * aWeights.z; r1 += uRows[j + 1] * aWeights.z; r2 += uRows[j + 2] * aWeights.z;
    }
    if (aWeights.w > 0.0) {
        int j = (base + int(aJoints.w)) * 3;
        r0 += uRows[j] * aWeights.w; r1 += uRows[j + 1] * aWeights.w; r2 += uRows[j + 2] * aWeights.w;
    }
    vec4 p = vec4(aPosition, 1.0);
    vec4 world = vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
    gl_Position = uViewProjection * world;
#ifdef DEPTH_MASK
    vUv = aUv;
#endif
#ifndef DEPTH_ONLY
    // Figures are scaled evenly, so the rotation part turns normals and tangents as it turns
    // positions (normalising takes the scale out).
    vNormal = normalize(vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal)));
#ifdef NORMAL_MAP
    vec3 t = vec3(dot(r0.xyz, aTangent.xyz), dot(r1.xyz, aTangent.xyz), dot(r2.xyz, aTangent.xyz));
    vTangent = vec4(normalize(t), aTangent.w);
#endif
    vWorld = world.xyz;
    vUv = aUv;
#endif
}
)";

const char* kModelFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
#ifdef NORMAL_MAP
in vec4 vTangent;
uniform sampler2D uNormalTexture;
#endif
uniform vec4 uBaseColor;    // linear, as glTF's factor is
uniform float uRoughness;
uniform sampler2D uBaseTexture;  // sRGB, decoded by the sampler
#ifdef ALPHA_MASK
uniform float uAlphaCutoff;
#endif
out vec4 fragColor;
void main() {
    vec4 albedo = uBaseColor * texture(uBaseTexture, vUv);
#ifdef ALPHA_MASK
    // A build of its own: a shader that can discard loses the rasteriser's early depth test.
    if (albedo.a < uAlphaCutoff) discard;
#endif
    vec3 n = normalize(vNormal);
#if defined(NORMAL_MAP) && defined(NORMAL_MAPS)
    vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
    // Left-handed: the bitangent of a right-handed frame is the other cross product.
    vec3 b = cross(t, n) * vTangent.w;
    vec3 tn = texture(uNormalTexture, vUv).xyz * 2.0 - 1.0;
    n = normalize(t * tn.x + b * tn.y + n * tn.z);
#endif
    vec3 c = zsShade(albedo.rgb, vWorld, n, uRoughness);
    fragColor = vec4(zsEncode(zsFog(c, vWorld)), 1.0);
}
)";

const char* kDepthFragment = R"(
#ifdef DEPTH_MASK
// A masked material's shadow has its holes: the texels its colour pass cuts away cast nothing.
in vec2 vUv;
uniform vec4 uBaseColor;
uniform sampler2D uBaseTexture;
uniform float uAlphaCutoff;
void main() {
    if (uBaseColor.a * texture(uBaseTexture, vUv).a < uAlphaCutoff) discard;
}
#else
void main() {}
#endif
)";

/// The model program: its own vertex stage with `fragment`; `defines` go before both stages and
/// `fragmentPrefix` (the shading chunk) after them in the fragment.
GLuint linkProgram(const char* fragment, const std::string& defines, const std::string& fragmentPrefix,
                   std::string& error) {
    return gl_shaders::link(kModelVertex, fragment, "model", error, defines, fragmentPrefix);
}


float maxAxisScale(const Mat4& m) {
    auto len = [&](int c) { return toVec3(m.column(c)).magnitude(); };
    return std::max({len(0), len(1), len(2)});
}

struct GpuTexture {
    GLuint id = 0;
};

struct GpuModel {
    std::weak_ptr<const ModelAsset> asset;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<GLuint> textures;  ///< per model texture
    bool used = false;
};

}  // namespace

struct ModelPass::Impl {
    struct Program {
        GLuint id = 0;
        GLint viewProjection = -1, bones = -1, baseColor = -1, roughness = -1, alphaCutoff = -1;
        ShadingUniforms shading;
    };
    /// Lit programs: [normal map][alpha mask]; the depth-only ones for shadows (opaque, and one
    /// that discards by a masked material's alpha).
    Program programs[2][2];
    Program depth, maskedDepth;
    GLuint white = 0, flatNormal = 0;
    /// The palette buffer the pass being drawn reads.
    GLuint paletteBuffer = 0;
    /// Palette buffers by pass within a frame (the camera's, each cascade's, the weapon's), two
    /// frames' worth: each keeps its storage and is overwritten in place. A buffer respecified
    /// every pass had the software rasteriser allocate, fault in and release a megabyte of fresh
    /// memory per pass at a thousand figures; the other frame's set stays untouched while the
    /// rasteriser may still read it.
    struct PaletteBuffer {
        GLuint id = 0;
        std::size_t capacity = 0;
    };
    std::vector<PaletteBuffer> palettes[2];
    std::size_t paletteNext = 0;
    /// vec4s one palette block holds (the driver's uniform block size), and the alignment of a
    /// block's start in the buffer.
    int blockRows = 0;
    int blockAlign = 256;
    /// A run of instances drawn with one block of the palette buffer.
    struct Chunk {
        std::size_t offset;  ///< bytes into the buffer
        int first, count;    ///< instances, as indices into `order`
    };
    std::vector<Chunk> chunks;
    std::unordered_map<const ModelAsset*, GpuModel> gpu;
    std::vector<std::string> reported;  ///< error lines already written
    std::uint64_t frame = 0;
    double animationMs = 0;

    /// One model drawn this frame.
    struct Entry {
        ModelRenderer* renderer;
        const ModelAsset* model;
        std::shared_ptr<const ModelAsset> hold;
        Mat4 world;
        Vec3 centre;
        float radius;
        int layer;
        int lod;        ///< for the pass being drawn
        int mainLod;    ///< on the main camera (the shadows' level)
        bool shadows;
        const std::vector<float>* palette;  ///< the renderer's, or a corpse's
    };
    std::vector<Entry> entries;
    /// Models this frame no camera that draws models sees (counted as culled by the frame's
    /// first world pass).
    int unseen = 0;
    /// The main camera's eye and the sun's direction this frame (`sunlit`: both there), for the
    /// shadow casters' reach.
    Vec3 eye{0, 0, 0}, sunDir{0, 0, 0};
    bool sunlit = false;
    ModelCorpses corpses;
    double lastTime = -1;
    int sceneLoads = -1;
    std::vector<std::uint32_t> order;
    std::vector<float> sortKey;  ///< by entry: squared distance from the pass's eye
    /// By entry, where its palette in world space starts in `worldRows` (made once a frame).
    std::vector<std::size_t> rowsAt;
    std::vector<float> worldRows;
    std::vector<float> upload;
    LocalPose poseA, poseB;
    std::vector<Mat4> matrices;

    GpuModel& gpuOf(const ModelAsset& m, const std::shared_ptr<const ModelAsset>& hold);
    /// A chunk ready to draw: its palette block bound, its model's vertex array bound, and the
    /// level its instances draw.
    struct BoundChunk {
        const ModelAsset& model;
        GpuModel& gpu;
        int bones;
        const ModelLod& level;
    };
    BoundChunk bindChunk(const Chunk& c) {
        const Entry& first = entries[order[std::size_t(c.first)]];
        const ModelAsset& m = *first.model;
        const int bones = int(m.skeleton.bones.size());
        glBindBufferRange(GL_UNIFORM_BUFFER, kPaletteBinding, paletteBuffer, GLintptr(c.offset),
                          GLsizeiptr(std::size_t(c.count) * std::size_t(bones * kRowsPerBone) * 16));
        GpuModel& g = gpuOf(m, first.hold);
        glBindVertexArray(g.vao);
        return {m, g, bones, levelOf(m, first.lod)};
    }
    void releaseModel(GpuModel& g);
    void report(const std::string& line);
    /// Sorts `order` by level, model and distance from `eye`, splits it into uniform blocks and
    /// uploads their palettes.
    void uploadPalettes(Vec3 eye);
    void destroyPrograms();
};

ModelPass::ModelPass() : m_impl(std::make_unique<Impl>()) {}
ModelPass::~ModelPass() = default;

double ModelPass::animationMilliseconds() const { return m_impl->animationMs; }

bool ModelPass::init(const RenderSettings& settings, std::string& error) {
    Impl& d = *m_impl;
    GLint blockSize = 0, align = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockSize);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    // 64 KB blocks where the driver allows: fewer draws per horde. At least one figure of 65 bones.
    d.blockRows = std::clamp(blockSize / 16, (kMaxModelBones + 1) * kRowsPerBone, 4096);
    d.blockAlign = std::max(align, 16);
    if (!buildPrograms(settings, error)) return false;
    auto solid = [](const std::uint8_t rgba[4]) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return t;
    };
    const std::uint8_t white[4] = {255, 255, 255, 255}, flat[4] = {128, 128, 255, 255};
    d.white = solid(white);
    d.flatNormal = solid(flat);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool ModelPass::buildPrograms(const RenderSettings& settings, std::string& error) {
    Impl& d = *m_impl;
    d.destroyPrograms();
    const std::string defines = shadingDefines(settings) + fmt::format("#define PALETTE_ROWS {}\n", d.blockRows);
    auto locate = [](Impl::Program& p) {
        auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.viewProjection = loc("uViewProjection");
        p.bones = loc("uBones");
        p.baseColor = loc("uBaseColor");
        p.roughness = loc("uRoughness");
        p.alphaCutoff = loc("uAlphaCutoff");
        const GLuint block = glGetUniformBlockIndex(p.id, "Palette");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(p.id, block, kPaletteBinding);
        glUseProgram(p.id);
        glUniform1i(loc("uBaseTexture"), kUnitBase);
        glUniform1i(loc("uNormalTexture"), kUnitNormal);
    };
    for (int nm = 0; nm < 2; ++nm)
        for (int am = 0; am < 2; ++am) {
            Impl::Program& p = d.programs[nm][am];
            p.id = linkProgram(kModelFragment,
                               defines + (nm ? "#define NORMAL_MAP\n" : "") + (am ? "#define ALPHA_MASK\n" : ""),
                               kShadingGlsl, error);
            if (!p.id) return false;
            locate(p);
            p.shading.locate(p.id);
        }
    d.depth.id = linkProgram(kDepthFragment, defines + "#define DEPTH_ONLY\n", "", error);
    if (!d.depth.id) return false;
    locate(d.depth);
    d.maskedDepth.id = linkProgram(kDepthFragment, defines + "#define DEPTH_ONLY\n#define DEPTH_MASK\n", "", error);
    if (!d.maskedDepth.id) return false;
    locate(d.maskedDepth);
    glUseProgram(0);
    return true;
}

void ModelPass::Impl::destroyPrograms() {
    for (Program* p : {&programs[0][0], &programs[0][1], &programs[1][0], &programs[1][1], &depth, &maskedDepth})
        if (p->id) {
            glDeleteProgram(p->id);
            *p = {};
        }
}

void ModelPass::Impl::releaseModel(GpuModel& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (!g.textures.empty()) glDeleteTextures(GLsizei(g.textures.size()), g.textures.data());
    g = {};
}

void ModelPass::destroy() {
    Impl& d = *m_impl;
    for (auto& [_, g] : d.gpu) d.releaseModel(g);
    d.gpu.clear();
    d.destroyPrograms();
    GLuint textures[] = {d.white, d.flatNormal};
    glDeleteTextures(2, textures);
    for (auto& set : d.palettes) {
        for (const Impl::PaletteBuffer& b : set) glDeleteBuffers(1, &b.id);
        set.clear();
    }
    d.white = d.flatNormal = d.paletteBuffer = 0;
    d.entries.clear();
}

GpuModel& ModelPass::Impl::gpuOf(const ModelAsset& m, const std::shared_ptr<const ModelAsset>& hold) {
    GpuModel& g = gpu[&m];
    // Another model later at the same address (a placeholder made anew) is not this one.
    if (g.vao && g.asset.lock() != hold) releaseModel(g);
    g.used = true;
    if (g.vao) return g;
    g.asset = hold;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(ModelVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(ModelVertex));
    auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, tangent)));
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, at(offsetof(ModelVertex, joints)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, weights)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    // On the base colour's unit, which every draw binds anew.
    glActiveTexture(GL_TEXTURE0 + kUnitBase);
    std::vector<bool> srgb(m.textures.size(), true);
    for (const ModelMaterial& mat : m.materials)
        if (mat.normalTexture >= 0 && std::size_t(mat.normalTexture) < srgb.size())
            srgb[std::size_t(mat.normalTexture)] = false;
    for (const ModelTexture& t : m.textures) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Colour textures are sRGB (the sampler decodes them to linear light); normal maps are data.
        glTexImage2D(GL_TEXTURE_2D, 0, srgb[&t - m.textures.data()] ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.width, t.height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        g.textures.push_back(id);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return g;
}

void ModelPass::Impl::report(const std::string& line) {
    // One line per file and fault, however many objects name it.
    if (std::find(reported.begin(), reported.end(), line) != reported.end()) return;
    reported.push_back(line);
    Log::error(line);
}

void ModelPass::animate(World& world, int width, int height) {
    Impl& d = *m_impl;
    const auto t0 = std::chrono::steady_clock::now();
    ++d.frame;
    d.paletteNext = 0;
    d.unseen = 0;
    d.sunlit = false;
    d.entries.clear();
    const RenderSystem* rs = world.findSystem<RenderSystem>();
    const SceneManager* scenes = world.findSystem<SceneManager>();
    if (const int loads = scenes ? scenes->loadCount() : 0; loads != d.sceneLoads) {
        d.corpses.clear();
        d.sceneLoads = loads;
    }
    if (!rs || (rs->models().empty() && d.corpses.idle())) {
        d.animationMs = 0;
        return;
    }
    Assets* assets = scenes ? scenes->assets() : nullptr;

    // Every camera's frustum (a model any of them sees is posed), and the main one's scale for the
    // level of detail and the update rate.
    const auto cameras = Camera::allCameras(world);
    const Camera* main = Camera::main(world);
    std::vector<std::pair<std::array<FrustumPlane, 6>, int>> views;
    views.reserve(cameras.size());
    std::array<FrustumPlane, 6> mainPlanes{};
    bool mainView = false;
    for (const Camera* c : cameras) {
        const Rect r = c->pixelRect({float(width), float(height)});
        if (r.width <= 0 || r.height <= 0) continue;
        // An orthographic camera other than the main one (the minimap) shows markers, not models:
        // what only it sees is neither posed nor cast into the shadows.
        const bool framesTheWorld = c == main && c->clearFlags == CameraClear::SolidColor;
        if (c->orthographic && !framesTheWorld) continue;
        const float aspect = r.width / r.height;
        views.push_back({frustumPlanes(c->projectionMatrix(aspect) * c->viewMatrix()), c->cullingMask & ~c->foregroundMask});
        if (framesTheWorld) {
            mainPlanes = views.back().first;
            mainView = true;
        }
    }
    // A figure out of the main view whose shadow falls into it still casts, by the test the
    // renderer makes of its own casters.
    Vec3 sunDir{0, 0, 0};
    for (const Light* l : rs->lights())
        if (l->isActiveAndEnabled() && l->kind == LightKind::Directional) {
            sunDir = l->transform().forward().normalized();
            break;
        }
    const bool sunlit = mainView && sunDir.sqrMagnitude() > 0;
    d.sunlit = sunlit;
    d.sunDir = sunDir;
    const Vec3 eye = main ? main->transform().position() : Vec3{0, 0, 0};
    d.eye = eye;
    const float pixelsPerRadian =
        main ? float(height) * 0.5f / std::tan(main->fieldOfView * 0.5f * 3.14159265f / 180.0f) : float(height);
    const double now = world.clock().timePrecise();

    for (ModelRenderer* mr : rs->models()) {
        if (!mr->isActiveAndEnabled()) continue;
        std::string error;
        mr->bind(assets, error);
        if (!error.empty()) d.report(error);
        const ModelAsset* model = mr->drawn();
        if (!model || model->lods.empty()) continue;
        const int layer = mr->object().layer;
        const Mat4 world = mr->transform().localToWorldMatrix();
        const Mat4 placed = world * Mat4::trs(mr->offset, Quat::euler(mr->rotation), mr->scale);
        const Vec3 localCentre = (model->boundsMin + model->boundsMax) * 0.5f;
        const Vec3 centre = placed.multiplyPoint3x4(localCentre);
        const float radius = (model->boundsMax - model->boundsMin).magnitude() * 0.5f * maxAxisScale(placed) * kPoseSlack;
        if (mr->inDeathPose())
            d.corpses.noteDead(static_cast<const Object&>(*mr).handle(), mr->drawnShared(), mr->palette(), world,
                               centre, radius, layer, mr->castShadows);
        bool fore = false, seen = false;
        for (const Camera* c : cameras)
            if (layerIn(c->foregroundMask, layer)) fore = true;
        for (const auto& [planes, mask] : views)
            if (layerIn(mask, layer) && sphereVisible(planes, centre, radius)) seen = true;
        if (!seen && !fore && !(sunlit && mr->castShadows && shadowReachesVolume(mainPlanes, sunDir, centre, radius))) {
            ++d.unseen;
            continue;
        }
        float pixels = 1e9f;
        if (!fore && main) {
            const float dist = std::max(distance(centre, eye), 0.01f);
            pixels = main->orthographic ? radius / main->orthographicSize * float(height) * 0.5f
                                        : radius / dist * pixelsPerRadian;
        }
        const int lod = lodFor(pixels, model->lods);
        // Far figures move by too few pixels to show every frame's pose: pose them every second or
        // fourth frame, each on its own beat so the work spreads evenly.
        const std::uint64_t interval = pixels >= kUpdatePixels[0] ? 1 : pixels >= kUpdatePixels[1] ? 2 : 4;
        const std::uint64_t beat = mr->object().handle().index;
        if (!mr->posed || interval == 1 || (d.frame + beat) % interval == 0) {
            mr->updatePose(now, eye, d.poseA, d.poseB, d.matrices);
            mr->posed = true;
            mr->posedFrame = d.frame;
        }
        d.entries.push_back({mr, model, mr->drawnShared(), world, centre, radius, layer, lod, lod, mr->castShadows,
                             &mr->palette()});
    }
    // The dead the game destroyed sink out of sight (paused, they wait).
    const double wall = world.clock().unscaledTimePrecise();
    const float dt = d.lastTime < 0 || world.clock().timeScale() <= 0 ? 0.0f
                                                                       : float(std::clamp(wall - d.lastTime, 0.0, 0.25));
    d.lastTime = wall;
    d.corpses.endFrame(dt);
    for (const ModelCorpses::Corpse& c : d.corpses.corpses()) {
        const float dist = std::max(distance(c.centre, eye), 0.01f);
        const float pixels = main && !main->orthographic ? c.radius / dist * pixelsPerRadian : 1e9f;
        const int lod = lodFor(pixels, c.model->lods);
        d.entries.push_back({nullptr, c.model.get(), c.model, c.world, c.centre, c.radius, c.layer, lod, lod, c.shadows,
                             &c.palette});
    }
    // The palettes in world space, once a frame for every pass that draws them (the camera and
    // each cascade sort and copy; the products are made here).
    d.rowsAt.resize(d.entries.size());
    std::size_t rows = 0;
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        d.rowsAt[i] = rows;
        rows += d.entries[i].model->skeleton.bones.size() * 12;
    }
    d.worldRows.resize(rows);
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        const Impl::Entry& e = d.entries[i];
        const std::vector<float>& pal = *e.palette;
        const Mat4& w = e.world;
        float* out = d.worldRows.data() + d.rowsAt[i];
        const std::size_t bones = e.model->skeleton.bones.size();
        for (std::size_t b = 0; b < bones; ++b, out += 12) {
            if (pal.size() < (b + 1) * 12) {
                std::fill(out, out + 12, 0.0f);
                continue;
            }
            const float* m = pal.data() + b * 12;
            // world (4×4) × bone (3×4 rows, last row 0 0 0 1): the top three rows of the product.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) {
                    float v = w.at(r, 0) * m[c] + w.at(r, 1) * m[4 + c] + w.at(r, 2) * m[8 + c];
                    if (c == 3) v += w.at(r, 3);
                    out[r * 4 + c] = v;
                }
        }
    }
    // GPU copies of models nothing holds any more (placeholders of objects gone) are let go.
    if (d.frame % 256 == 0)
        for (auto it = d.gpu.begin(); it != d.gpu.end();) {
            if (it->second.asset.expired()) {
                d.releaseModel(it->second);
                it = d.gpu.erase(it);
            } else {
                ++it;
            }
        }
    d.animationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool ModelPass::anyOn(int layers) const {
    for (const Impl::Entry& e : m_impl->entries)
        if (layerIn(layers, e.layer)) return true;
    return false;
}

void ModelPass::Impl::uploadPalettes(Vec3 eye) {
    sortKey.resize(entries.size());
    for (std::uint32_t i : order) sortKey[i] = (entries[i].centre - eye).sqrMagnitude();
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Entry &x = entries[a], &y = entries[b];
        if (x.lod != y.lod) return x.lod < y.lod;
        if (x.model != y.model) return x.model < y.model;
        return sortKey[a] < sortKey[b];
    });
    // The palettes in world space, in blocks of as many instances of one model and level as a
    // uniform block holds.
    const int rows = int(order.size());
    chunks.clear();
    std::size_t bytes = 0;
    for (int start = 0; start < rows;) {
        const Entry& first = entries[order[std::size_t(start)]];
        const int bones = int(first.model->skeleton.bones.size());
        const int perBlock = std::max(1, blockRows / (bones * kRowsPerBone));
        int end = start + 1;
        while (end < rows && end - start < perBlock) {
            const Entry& e = entries[order[std::size_t(end)]];
            if (e.model != first.model || e.lod != first.lod) break;
            ++end;
        }
        bytes = (bytes + std::size_t(blockAlign) - 1) / std::size_t(blockAlign) * std::size_t(blockAlign);
        chunks.push_back({bytes, start, end - start});
        bytes += std::size_t(end - start) * std::size_t(bones * kRowsPerBone) * 16;
        start = end;
    }
    upload.resize(bytes / sizeof(float));
    for (const Chunk& c : chunks) {
        float* out = upload.data() + c.offset / sizeof(float);
        for (int r = c.first; r < c.first + c.count; ++r) {
            const std::uint32_t i = order[std::size_t(r)];
            const std::size_t n = entries[i].model->skeleton.bones.size() * 12;
            std::memcpy(out, worldRows.data() + rowsAt[i], n * sizeof(float));
            out += n;
        }
    }
    std::vector<PaletteBuffer>& set = palettes[frame & 1];
    if (paletteNext == set.size()) {
        set.emplace_back();
        glGenBuffers(1, &set.back().id);
    }
    PaletteBuffer& b = set[paletteNext++];
    paletteBuffer = b.id;
    glBindBuffer(GL_UNIFORM_BUFFER, b.id);
    if (bytes > b.capacity) {
        b.capacity = std::max(bytes, b.capacity * 2);
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(b.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(bytes), upload.data());
}

void ModelPass::draw(const Camera& camera, const Mat4& viewProjection, int layers, bool foreground,
                     const ShadingState& shading, int viewportHeight, RenderStats& stats) {
    Impl& d = *m_impl;
    if (!foreground) {
        stats.culled += d.unseen;
        d.unseen = 0;
    }
    if (d.entries.empty()) return;
    const auto planes = frustumPlanes(viewProjection);
    const Vec3 eye = camera.transform().position();
    const float fov = foreground && camera.foregroundFieldOfView > 0 ? camera.foregroundFieldOfView : camera.fieldOfView;
    const float pixelsPerRadian = float(viewportHeight) * 0.5f / std::tan(fov * 0.5f * 3.14159265f / 180.0f);

    // What this pass shows, grouped by model and level so each group is one instanced draw per
    // material and block; nearest first, so the depth test spares what lies behind.
    d.order.clear();
    for (std::uint32_t i = 0; i < d.entries.size(); ++i) {
        Impl::Entry& e = d.entries[i];
        if (!layerIn(layers, e.layer)) continue;
        if (!foreground && !sphereVisible(planes, e.centre, e.radius)) {
            ++stats.culled;
            continue;
        }
        // The level this camera wants: a figure on the minimap is a few pixels, however near.
        if (foreground) {
            e.lod = 0;
        } else {
            const float pixels = camera.orthographic
                                     ? e.radius / std::max(camera.orthographicSize, 1e-3f) * float(viewportHeight) * 0.5f
                                     : e.radius / std::max(distance(e.centre, eye), 0.01f) * pixelsPerRadian;
            e.lod = lodFor(pixels, e.model->lods);
        }
        if (e.renderer) e.renderer->drawnLevel = e.lod;
        d.order.push_back(i);
    }
    if (d.order.empty()) return;
    d.uploadPalettes(eye);

    bool prepared[2][2] = {{false, false}, {false, false}};
    auto use = [&](int nm, int am) -> const Impl::Program& {
        const Impl::Program& p = d.programs[nm][am];
        glUseProgram(p.id);
        if (!prepared[nm][am]) {
            prepared[nm][am] = true;
            glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection.m);
            p.shading.apply(shading);
            // The weapon's pass sits in its own depth range, clear of the haze.
            if (foreground) p.shading.setFog(0.0f);
        }
        return p;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    // Back faces away, whatever the pass before culled (the shadow map keeps the lit faces).
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    for (const Impl::Chunk& c : d.chunks) {
        const Impl::BoundChunk b = d.bindChunk(c);
        const ModelAsset& m = b.model;
        GpuModel& g = b.gpu;
        const int bones = b.bones;
        const ModelLod& level = b.level;
        for (const ModelSubmesh& sub : level.submeshes) {
            if (!sub.indexCount) continue;
            const ModelMaterial& mat = m.materials[std::size_t(std::clamp(sub.material, 0, int(m.materials.size()) - 1))];
            const bool normalMap = mat.normalTexture >= 0 && std::size_t(mat.normalTexture) < g.textures.size();
            const bool masked = mat.alphaCutoff > 0;
            const Impl::Program& p = use(normalMap ? 1 : 0, masked ? 1 : 0);
            glUniform1i(p.bones, bones);
            if (masked) glUniform1f(p.alphaCutoff, mat.alphaCutoff);
            glUniform4f(p.baseColor, mat.baseColor.r, mat.baseColor.g, mat.baseColor.b, mat.baseColor.a);
            glUniform1f(p.roughness, std::clamp(mat.roughness, 0.05f, 1.0f));
            glActiveTexture(GL_TEXTURE0 + kUnitBase);
            const bool hasBase = mat.baseColorTexture >= 0 && std::size_t(mat.baseColorTexture) < g.textures.size();
            glBindTexture(GL_TEXTURE_2D, hasBase ? g.textures[std::size_t(mat.baseColorTexture)] : d.white);
            if (normalMap) {
                glActiveTexture(GL_TEXTURE0 + kUnitNormal);
                glBindTexture(GL_TEXTURE_2D, g.textures[std::size_t(mat.normalTexture)]);
            }
            if (mat.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sub.indexCount), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(std::size_t(sub.firstIndex) * sizeof(std::uint32_t)),
                                    GLsizei(c.count));
            ++stats.drawCalls;
            stats.triangles += std::int64_t(sub.indexCount / 3) * c.count;
        }
        stats.instances += c.count;
        stats.models += c.count;
    }
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

void ModelPass::drawShadowCasters(const Mat4& viewProjection, int layers, float nearest, float farthest,
                                  RenderStats& stats) {
    Impl& d = *m_impl;
    if (d.entries.empty()) return;
    const auto planes = frustumPlanes(viewProjection);
    // Texels per metre of the cascade (an orthographic projection scales x by 2 / width), so the
    // level follows the size of the shadow in the map: a figure a few texels wide casts from its
    // coarsest level.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Vec4 row = viewProjection.row(0);
    const float texelsPerMetre = Vec3{row.x, row.y, row.z}.magnitude() * float(viewport[2]) * 0.5f;
    d.order.clear();
    for (std::uint32_t i = 0; i < d.entries.size(); ++i) {
        Impl::Entry& e = d.entries[i];
        if (!e.shadows || !layerIn(layers, e.layer) || !sphereVisible(planes, e.centre, e.radius)) continue;
        // Its sphere swept down the sun's way to the ground under it holds every point its
        // shadow can fall on: no point of it at the distances this cascade serves, no draw.
        if (d.sunlit) {
            const Vec3 tip = e.centre + d.sunDir * std::min(40.0f, (e.radius + 3.0f) / std::max(-d.sunDir.y, 0.1f));
            const Vec3 seg = tip - e.centre;
            const float t = std::clamp(dot(d.eye - e.centre, seg) / std::max(dot(seg, seg), 1e-6f), 0.0f, 1.0f);
            const float closest = distance(d.eye, e.centre + seg * t) - e.radius;
            const float farthestPoint = std::max(distance(d.eye, e.centre), distance(d.eye, tip)) + e.radius;
            if (closest > farthest || farthestPoint < nearest) continue;
        }
        // Never finer than the main camera shows it: the shadow keeps the figure's own shape. A
        // shadow too few texels across for even the coarsest level comes from the caster.
        const float texels = e.radius * texelsPerMetre;
        e.lod = std::max(e.mainLod, lodFor(texels, e.model->lods));
        if (e.model->shadowCaster.triangles > 0 &&
            float(e.model->lods.back().triangles) > kTrianglesPerPixel2 * texels * texels)
            e.lod = int(e.model->lods.size());
        d.order.push_back(i);
    }
    if (d.order.empty()) return;
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    d.uploadPalettes({0, 0, 0});
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    bool maskedReady = false;
    const Impl::Program* current = nullptr;
    auto use = [&](const Impl::Program& p) {
        if (current == &p) return;
        current = &p;
        glUseProgram(p.id);
        if (&p == &d.maskedDepth && !maskedReady) {
            maskedReady = true;
            glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection.m);
        }
    };
    use(d.depth);
    glUniformMatrix4fv(d.depth.viewProjection, 1, GL_FALSE, viewProjection.m);
    auto drawRun = [&](const Impl::Chunk& c, std::uint32_t first, std::uint32_t count) {
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(std::size_t(first) * sizeof(std::uint32_t)), GLsizei(c.count));
        ++stats.shadowDrawCalls;
        stats.shadowTriangles += std::int64_t(count / 3) * c.count;
    };
    for (const Impl::Chunk& c : d.chunks) {
        const Impl::BoundChunk b = d.bindChunk(c);
        const ModelLod& level = b.level;
        if (level.submeshes.empty()) continue;
        // Materials do not matter to depth, and the submeshes of a level lie one after another in
        // the index array: a run of opaque ones is one draw (a level without a masked material,
        // or the caster, is one draw in all); each masked one is drawn on its own, cut by its
        // texture's alpha.
        const bool caster = &level == &b.model.shadowCaster;
        std::uint32_t runFirst = level.submeshes.front().firstIndex, runCount = 0;
        for (const ModelSubmesh& sub : level.submeshes) {
            const ModelMaterial& mat =
                b.model.materials[std::size_t(std::clamp(sub.material, 0, int(b.model.materials.size()) - 1))];
            if (caster || mat.alphaCutoff <= 0) {
                if (runCount == 0) runFirst = sub.firstIndex;
                runCount += sub.indexCount;
                continue;
            }
            if (runCount) {
                use(d.depth);
                glUniform1i(d.depth.bones, b.bones);
                drawRun(c, runFirst, runCount);
                runCount = 0;
            }
            use(d.maskedDepth);
            glUniform1i(d.maskedDepth.bones, b.bones);
            glUniform4f(d.maskedDepth.baseColor, mat.baseColor.r, mat.baseColor.g, mat.baseColor.b, mat.baseColor.a);
            glUniform1f(d.maskedDepth.alphaCutoff, mat.alphaCutoff);
            glActiveTexture(GL_TEXTURE0 + kUnitBase);
            const bool hasBase = mat.baseColorTexture >= 0 && std::size_t(mat.baseColorTexture) < b.gpu.textures.size();
            glBindTexture(GL_TEXTURE_2D, hasBase ? b.gpu.textures[std::size_t(mat.baseColorTexture)] : d.white);
            // Both faces: a masked sheet (cloth, a grille) is seldom closed.
            glDisable(GL_CULL_FACE);
            drawRun(c, sub.firstIndex, sub.indexCount);
            if (culling) glEnable(GL_CULL_FACE);
        }
        if (runCount) {
            use(d.depth);
            glUniform1i(d.depth.bones, b.bones);
            drawRun(c, runFirst, runCount);
        }
    }
    glBindVertexArray(0);
    if (maskedReady) glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(GLuint(program));
}
