// platform/render/ModelDraw.cpp — the model pass (see ModelDraw.h): GPU copies of the models, the
// skinning shaders, and the per-frame posing and instanced drawing.
//
// The shaders light like the renderer's mesh shader (ambient from the sky, up to four suns per
// vertex, the nearest point lights per pixel, linear haze), so models and primitives sit in one
// light; they add the material's texture, an optional normal map, and the skinning.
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
#include "platform/render/Light.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"

namespace {

constexpr int kMaxDirectional = 4;
constexpr int kMaxPoint = 16;
/// Texels a bone takes in the palette texture (three rows of an affine matrix).
constexpr int kTexelsPerBone = 3;
constexpr int kPaletteWidth = (kMaxModelBones + 1) * kTexelsPerBone;
/// Texture units of the pass, above those the rest of the renderer uses.
constexpr int kUnitBase = 8, kUnitNormal = 9, kUnitPalette = 10;
/// Levels of detail by projected radius on the main camera, pixels: at or above [0] the finest,
/// at or above [1] the next, below it the coarsest.
constexpr float kLodPixels[] = {90, 30};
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
uniform sampler2D uPalette;
uniform int uBaseRow;
uniform vec3 uAmbient;
uniform int uDirectionalCount;
uniform vec3 uDirectionalDir[4];
uniform vec3 uDirectionalColor[4];
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLight;
out vec2 vUv;
out vec4 vTangent;
mat4 bone(uint j, int row) {
    int x = int(j) * 3;
    vec4 r0 = texelFetch(uPalette, ivec2(x, row), 0);
    vec4 r1 = texelFetch(uPalette, ivec2(x + 1, row), 0);
    vec4 r2 = texelFetch(uPalette, ivec2(x + 2, row), 0);
    return mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0), vec4(r0.z, r1.z, r2.z, 0.0),
                vec4(r0.w, r1.w, r2.w, 1.0));
}
void main() {
    int row = uBaseRow + gl_InstanceID;
    mat4 skin = bone(aJoints.x, row) * aWeights.x;
    // Most vertices follow one or two bones: skip the fetches of weights that are zero.
    if (aWeights.y > 0.0) skin += bone(aJoints.y, row) * aWeights.y;
    if (aWeights.z > 0.0) skin += bone(aJoints.z, row) * aWeights.z;
    if (aWeights.w > 0.0) skin += bone(aJoints.w, row) * aWeights.w;
    vec4 world = skin * vec4(aPosition, 1.0);
    mat3 m = mat3(skin);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-12))));
    vec3 light = uAmbient;
#ifndef NORMAL_MAP
    for (int i = 0; i < uDirectionalCount; ++i)
        light += uDirectionalColor[i] * max(dot(n, -uDirectionalDir[i]), 0.0);
#endif
    vLight = light;
    vNormal = n;
    vTangent = vec4(normalize(m * aTangent.xyz), aTangent.w);
    vWorld = world.xyz;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

const char* kModelFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLight;
in vec2 vUv;
in vec4 vTangent;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec4 uBaseColor;
uniform sampler2D uBaseTexture;
#ifdef NORMAL_MAP
uniform sampler2D uNormalTexture;
uniform int uDirectionalCount;
uniform vec3 uDirectionalDir[4];
uniform vec3 uDirectionalColor[4];
#endif
#ifdef POINT_LIGHTS
uniform int uPointCount;
uniform vec3 uPointPos[16];
uniform vec3 uPointColor[16];
uniform float uPointRange[16];
#endif
out vec4 fragColor;
void main() {
    vec4 base = uBaseColor * texture(uBaseTexture, vUv);
    vec3 toEye = uEye - vWorld;
    vec3 light = vLight;
    vec3 n = normalize(vNormal);
#ifdef NORMAL_MAP
    vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
    // Left-handed: the bitangent of a right-handed frame is the other cross product.
    vec3 b = cross(t, n) * vTangent.w;
    vec3 tn = texture(uNormalTexture, vUv).xyz * 2.0 - 1.0;
    n = normalize(t * tn.x + b * tn.y + n * tn.z);
    for (int i = 0; i < uDirectionalCount; ++i)
        light += uDirectionalColor[i] * max(dot(n, -uDirectionalDir[i]), 0.0);
#endif
#ifdef POINT_LIGHTS
    if (dot(n, toEye) < 0.0) n = -n;
    for (int i = 0; i < uPointCount; ++i) {
        vec3 l = uPointPos[i] - vWorld;
        float d = length(l);
        float falloff = clamp(1.0 - d / uPointRange[i], 0.0, 1.0);
        light += uPointColor[i] * falloff * falloff * max(dot(n, l / max(d, 1e-4)), 0.0);
    }
#endif
    float fog = clamp(length(toEye) * uFogDensity, 0.0, 0.85);
    fragColor = vec4(mix(base.rgb * light, uFogColor, fog), 1.0);
}
)";

GLuint compileShader(GLenum kind, const char* source, const char* defines, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* parts[] = {"#version 330 core\n", defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::string text = log;
        if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
        error = fmt::format("the model shader does not compile: {}", text);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const char* defines, std::string& error) {
    GLuint v = compileShader(GL_VERTEX_SHADER, kModelVertex, defines, error);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, kModelFragment, defines, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = fmt::format("the model shader does not link: {}", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

/// The colour the sky fades to at the horizon, which the haze takes on (as the mesh shader's).
Color horizonOf(Color bg) {
    return {bg.r + (0.72f - bg.r) * 0.45f, bg.g + (0.72f - bg.g) * 0.45f, bg.b + (0.70f - bg.b) * 0.45f, 1};
}

struct Plane {
    Vec3 n;
    float d;
};

std::array<Plane, 6> frustumPlanes(const Mat4& vp) {
    std::array<Plane, 6> planes;
    const Vec4 r0 = vp.row(0), r1 = vp.row(1), r2 = vp.row(2), r3 = vp.row(3);
    const Vec4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const Vec3 n{rows[i].x, rows[i].y, rows[i].z};
        const float len = n.magnitude();
        planes[std::size_t(i)] = len > 0 ? Plane{n / len, rows[i].w / len} : Plane{{0, 0, 0}, 1};
    }
    return planes;
}

bool sphereVisible(const std::array<Plane, 6>& planes, Vec3 c, float r) {
    for (const Plane& p : planes)
        if (dot(p.n, c) + p.d < -r) return false;
    return true;
}

bool layerIn(int mask, int layer) { return layer >= 0 && layer < 32 && ((unsigned(mask) >> unsigned(layer)) & 1u); }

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
        GLint viewProjection = -1, palette = -1, baseRow = -1, ambient = -1, dirCount = -1, dirDir = -1,
              dirColor = -1, eye = -1, fogColor = -1, fogDensity = -1, baseColor = -1, baseTexture = -1,
              normalTexture = -1, pointCount = -1, pointPos = -1, pointColor = -1, pointRange = -1;
    };
    /// [point lights][normal map]
    Program programs[2][2];
    GLuint white = 0, flatNormal = 0, paletteTexture = 0;
    int paletteRows = 0;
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
        int lod;
    };
    std::vector<Entry> entries;
    std::vector<std::uint32_t> order;
    std::vector<float> upload;
    LocalPose poseA, poseB;
    std::vector<Mat4> matrices;
    struct PointLight {
        Vec3 pos;
        Color color;
        float range;
        float distance;
    };
    std::vector<PointLight> points;

    GpuModel& gpuOf(const ModelAsset& m, const std::shared_ptr<const ModelAsset>& hold);
    void releaseModel(GpuModel& g);
    void report(const std::string& line);
    void setLights(World& world, const Program& p, Vec3 eye, Color sky, bool fog, const std::array<Plane, 6>& planes,
                   bool foreground);
};

ModelPass::ModelPass() : m_impl(std::make_unique<Impl>()) {}
ModelPass::~ModelPass() = default;

double ModelPass::animationMilliseconds() const { return m_impl->animationMs; }

bool ModelPass::init(std::string& error) {
    Impl& d = *m_impl;
    for (int pl = 0; pl < 2; ++pl)
        for (int nm = 0; nm < 2; ++nm) {
            const std::string defines =
                std::string(pl ? "#define POINT_LIGHTS\n" : "") + (nm ? "#define NORMAL_MAP\n" : "");
            Impl::Program& p = d.programs[pl][nm];
            p.id = linkProgram(defines.c_str(), error);
            if (!p.id) return false;
            auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.viewProjection = loc("uViewProjection");
            p.palette = loc("uPalette");
            p.baseRow = loc("uBaseRow");
            p.ambient = loc("uAmbient");
            p.dirCount = loc("uDirectionalCount");
            p.dirDir = loc("uDirectionalDir");
            p.dirColor = loc("uDirectionalColor");
            p.eye = loc("uEye");
            p.fogColor = loc("uFogColor");
            p.fogDensity = loc("uFogDensity");
            p.baseColor = loc("uBaseColor");
            p.baseTexture = loc("uBaseTexture");
            p.normalTexture = loc("uNormalTexture");
            p.pointCount = loc("uPointCount");
            p.pointPos = loc("uPointPos");
            p.pointColor = loc("uPointColor");
            p.pointRange = loc("uPointRange");
            glUseProgram(p.id);
            glUniform1i(p.baseTexture, kUnitBase);
            glUniform1i(p.normalTexture, kUnitNormal);
            glUniform1i(p.palette, kUnitPalette);
        }
    glUseProgram(0);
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
    glGenTextures(1, &d.paletteTexture);
    glBindTexture(GL_TEXTURE_2D, d.paletteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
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
    for (auto& row : d.programs)
        for (auto& p : row)
            if (p.id) glDeleteProgram(p.id), p.id = 0;
    GLuint textures[] = {d.white, d.flatNormal, d.paletteTexture};
    glDeleteTextures(3, textures);
    d.white = d.flatNormal = d.paletteTexture = 0;
    d.paletteRows = 0;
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
    // On the base colour's unit, which every draw binds anew: the palette's stays as it is.
    glActiveTexture(GL_TEXTURE0 + kUnitBase);
    for (const ModelTexture& t : m.textures) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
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
    d.entries.clear();
    const RenderSystem* rs = world.findSystem<RenderSystem>();
    if (!rs || rs->models().empty()) {
        d.animationMs = 0;
        return;
    }
    const SceneManager* scenes = world.findSystem<SceneManager>();
    Assets* assets = scenes ? scenes->assets() : nullptr;

    // Every camera's frustum (a model any of them sees is posed), and the main one's scale for the
    // level of detail and the update rate.
    const auto cameras = Camera::allCameras(world);
    std::vector<std::pair<std::array<Plane, 6>, int>> views;
    views.reserve(cameras.size());
    for (const Camera* c : cameras) {
        const Rect r = c->pixelRect({float(width), float(height)});
        if (r.width <= 0 || r.height <= 0) continue;
        const float aspect = r.width / r.height;
        views.push_back({frustumPlanes(c->projectionMatrix(aspect) * c->viewMatrix()), c->cullingMask & ~c->foregroundMask});
    }
    const Camera* main = Camera::main(world);
    const Vec3 eye = main ? main->transform().position() : Vec3{0, 0, 0};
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
        bool fore = false, seen = false;
        for (const Camera* c : cameras)
            if (layerIn(c->foregroundMask, layer)) fore = true;
        for (const auto& [planes, mask] : views)
            if (layerIn(mask, layer) && sphereVisible(planes, centre, radius)) seen = true;
        if (!seen && !fore) continue;
        float pixels = 1e9f;
        if (!fore && main) {
            const float dist = std::max(distance(centre, eye), 0.01f);
            pixels = main->orthographic ? radius / main->orthographicSize * float(height) * 0.5f
                                        : radius / dist * pixelsPerRadian;
        }
        int lod = pixels >= kLodPixels[0] ? 0 : pixels >= kLodPixels[1] ? 1 : 2;
        lod = std::min(lod, int(model->lods.size()) - 1);
        // Far figures move by too few pixels to show every frame's pose: pose them every second or
        // fourth frame, each on its own beat so the work spreads evenly.
        const std::uint64_t interval = pixels >= kUpdatePixels[0] ? 1 : pixels >= kUpdatePixels[1] ? 2 : 4;
        const std::uint64_t beat = mr->object().handle().index;
        if (!mr->posed || interval == 1 || (d.frame + beat) % interval == 0) {
            mr->updatePose(now, eye, d.poseA, d.poseB, d.matrices);
            mr->posed = true;
            mr->posedFrame = d.frame;
        }
        d.entries.push_back({mr, model, mr->drawnShared(), world, centre, radius, layer, lod});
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

void ModelPass::Impl::setLights(World& world, const Program& p, Vec3 eye, Color sky, bool fog,
                                const std::array<Plane, 6>& planes, bool foreground) {
    const RenderSystem& rs = world.system<RenderSystem>();
    float dirDir[kMaxDirectional * 3] = {}, dirColor[kMaxDirectional * 3] = {};
    int dirs = 0;
    for (const Light* l : rs.lights()) {
        if (!l->isActiveAndEnabled() || l->kind != LightKind::Directional || dirs == kMaxDirectional) continue;
        const Color c = l->color * l->intensity;
        const Vec3 dir = l->transform().forward();
        for (int k = 0; k < 3; ++k) {
            dirDir[dirs * 3 + k] = dir[k];
            dirColor[dirs * 3 + k] = (&c.r)[k];
        }
        ++dirs;
    }
    if (p.pointCount >= 0 && !points.empty()) {
        float pos[kMaxPoint * 3] = {}, col[kMaxPoint * 3] = {}, range[kMaxPoint] = {};
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                pos[i * 3 + std::size_t(k)] = points[i].pos[k];
                col[i * 3 + std::size_t(k)] = (&points[i].color.r)[k];
            }
            range[i] = points[i].range;
        }
        glUniform1i(p.pointCount, int(points.size()));
        glUniform3fv(p.pointPos, kMaxPoint, pos);
        glUniform3fv(p.pointColor, kMaxPoint, col);
        glUniform1fv(p.pointRange, kMaxPoint, range);
    }
    (void)planes;
    glUniform1i(p.dirCount, dirs);
    glUniform3fv(p.dirDir, kMaxDirectional, dirDir);
    glUniform3fv(p.dirColor, kMaxDirectional, dirColor);
    const float ambient = dirs ? 0.32f : 0.55f;
    glUniform3f(p.ambient, ambient + 0.15f * sky.r, ambient + 0.15f * sky.g, ambient + 0.15f * sky.b);
    const Color haze = horizonOf(sky);
    glUniform3f(p.fogColor, haze.r, haze.g, haze.b);
    glUniform1f(p.fogDensity, fog && !foreground ? 0.012f : 0.0f);
    glUniform3f(p.eye, eye.x, eye.y, eye.z);
}

void ModelPass::draw(World& world, const Camera& camera, const Mat4& viewProjection, int layers, bool foreground,
                     Color sky, bool fog, RenderStats& stats) {
    Impl& d = *m_impl;
    if (d.entries.empty()) return;
    const auto planes = frustumPlanes(viewProjection);
    const Vec3 eye = camera.transform().position();

    // What this pass shows, grouped by model and level so each group is one instanced draw per
    // material; nearest groups first, so the depth test spares what lies behind them.
    d.order.clear();
    for (std::uint32_t i = 0; i < d.entries.size(); ++i) {
        const Impl::Entry& e = d.entries[i];
        if (!layerIn(layers, e.layer)) continue;
        if (!foreground && !sphereVisible(planes, e.centre, e.radius)) {
            ++stats.culled;
            continue;
        }
        d.order.push_back(i);
    }
    if (d.order.empty()) return;
    std::sort(d.order.begin(), d.order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Impl::Entry &x = d.entries[a], &y = d.entries[b];
        const int lx = foreground ? 0 : x.lod, ly = foreground ? 0 : y.lod;
        if (lx != ly) return lx < ly;
        if (x.model != y.model) return x.model < y.model;
        return distance(x.centre, eye) < distance(y.centre, eye);
    });

    // The palettes in world space, one row per instance.
    const int rows = int(d.order.size());
    if (rows > d.paletteRows) {
        int grow = std::max(64, d.paletteRows);
        while (grow < rows) grow *= 2;
        d.paletteRows = grow;
        glActiveTexture(GL_TEXTURE0 + kUnitPalette);
        glBindTexture(GL_TEXTURE_2D, d.paletteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPaletteWidth, d.paletteRows, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    d.upload.resize(std::size_t(rows) * kPaletteWidth * 4);
    for (int r = 0; r < rows; ++r) {
        const Impl::Entry& e = d.entries[d.order[std::size_t(r)]];
        const std::vector<float>& pal = e.renderer->palette();
        float* out = d.upload.data() + std::size_t(r) * kPaletteWidth * 4;
        const Mat4& w = e.world;
        const std::size_t bones = std::min<std::size_t>(pal.size() / 12, kMaxModelBones + 1);
        for (std::size_t b = 0; b < bones; ++b) {
            const float* m = pal.data() + b * 12;
            // world (4×4) × bone (3×4 rows, last row 0 0 0 1): the top three rows of the product.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j) {
                    float v = w.at(i, 0) * m[j] + w.at(i, 1) * m[4 + j] + w.at(i, 2) * m[8 + j];
                    if (j == 3) v += w.at(i, 3);
                    out[b * 12 + std::size_t(i * 4 + j)] = v;
                }
        }
    }
    glActiveTexture(GL_TEXTURE0 + kUnitPalette);
    glBindTexture(GL_TEXTURE_2D, d.paletteTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPaletteWidth, rows, GL_RGBA, GL_FLOAT, d.upload.data());

    // The point lights that reach into the view, nearest first when there are more than the shader takes.
    d.points.clear();
    const RenderSystem& rs = world.system<RenderSystem>();
    for (const Light* l : rs.lights()) {
        if (!l->isActiveAndEnabled() || l->kind == LightKind::Directional) continue;
        const Vec3 p = l->transform().position();
        const float range = std::max(l->range, 0.01f);
        if (!sphereVisible(planes, p, range)) continue;
        d.points.push_back({p, l->color * l->intensity, range, distance(p, eye) - range});
    }
    if (d.points.size() > std::size_t(kMaxPoint)) {
        std::partial_sort(d.points.begin(), d.points.begin() + kMaxPoint, d.points.end(),
                          [](const Impl::PointLight& a, const Impl::PointLight& b) { return a.distance < b.distance; });
        d.points.resize(kMaxPoint);
    }
    const int pl = d.points.empty() ? 0 : 1;
    bool prepared[2] = {false, false};
    auto use = [&](int nm) -> const Impl::Program& {
        const Impl::Program& p = d.programs[pl][nm];
        glUseProgram(p.id);
        if (!prepared[nm]) {
            prepared[nm] = true;
            glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection.m);
            d.setLights(world, p, eye, sky, fog, planes, foreground);
        }
        return p;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    for (int start = 0; start < rows;) {
        const Impl::Entry& first = d.entries[d.order[std::size_t(start)]];
        const int lod = foreground ? 0 : first.lod;
        int end = start + 1;
        while (end < rows) {
            const Impl::Entry& e = d.entries[d.order[std::size_t(end)]];
            if (e.model != first.model || (foreground ? 0 : e.lod) != lod) break;
            ++end;
        }
        const ModelAsset& m = *first.model;
        GpuModel& g = d.gpuOf(m, first.hold);
        glBindVertexArray(g.vao);
        const ModelLod& level = m.lods[std::size_t(std::min<int>(lod, int(m.lods.size()) - 1))];
        for (const ModelSubmesh& sub : level.submeshes) {
            if (!sub.indexCount) continue;
            const ModelMaterial& mat = m.materials[std::size_t(std::clamp(sub.material, 0, int(m.materials.size()) - 1))];
            const bool normalMap = mat.normalTexture >= 0 && std::size_t(mat.normalTexture) < g.textures.size();
            const Impl::Program& p = use(normalMap ? 1 : 0);
            glUniform1i(p.baseRow, start);
            glUniform4f(p.baseColor, mat.baseColor.r, mat.baseColor.g, mat.baseColor.b, mat.baseColor.a);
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
                                    GLsizei(end - start));
            ++stats.drawCalls;
            stats.triangles += std::int64_t(sub.indexCount / 3) * (end - start);
        }
        stats.instances += end - start;
        stats.models += end - start;
        start = end;
    }
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}
