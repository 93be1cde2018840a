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

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/FigurePose.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelDraw.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveGeometry.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TerrainRenderer.h"

namespace {

constexpr int kMaxDirectional = 4;
constexpr int kMaxPoint = 16;
constexpr int kMeshKinds = 6;
/// Mesh slots: the six shapes, then the coarse versions of the round ones.
constexpr int kMeshSlots = 2 * kMeshKinds;
/// Below this many pixels of projected radius a round shape is drawn with its coarse mesh.
constexpr float kCoarseBelowPixels = 40;

// The mesh shader comes in two builds: with the point-light loop (a light in range of the view)
// and without it; software rasterisers pay for every instruction of every pixel.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform int uDirectionalCount;
uniform vec3 uDirectionalDir[4];
uniform vec3 uDirectionalColor[4];
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLight;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Rotation times scale: dividing by the squared column lengths is the inverse transpose.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-12))));
    // Sun and sky light per vertex: exact on the level's flat faces, smooth enough on the round ones.
    vec3 light = uAmbient;
    for (int i = 0; i < uDirectionalCount; ++i)
        light += uDirectionalColor[i] * max(dot(n, -uDirectionalDir[i]), 0.0);
    vLight = light;
    vNormal = n;
    vWorld = world.xyz;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLight;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
#ifdef POINT_LIGHTS
uniform int uPointCount;
uniform vec3 uPointPos[16];
uniform vec3 uPointColor[16];
uniform float uPointRange[16];
#endif
out vec4 fragColor;
void main() {
    vec3 toEye = uEye - vWorld;
    vec3 light = vLight;
#ifdef POINT_LIGHTS
    vec3 n = normalize(vNormal);
    if (dot(n, toEye) < 0.0) n = -n;  // quads light from either side
    for (int i = 0; i < uPointCount; ++i) {
        vec3 l = uPointPos[i] - vWorld;
        float d = length(l);
        float falloff = clamp(1.0 - d / uPointRange[i], 0.0, 1.0);
        light += uPointColor[i] * falloff * falloff * max(dot(n, l / max(d, 1e-4)), 0.0);
    }
#endif
    // Linear haze: cheaper than exp and just as readable at these distances.
    float fog = clamp(length(toEye) * uFogDensity, 0.0, 0.85);
    fragColor = vec4(mix(vColor.rgb * light, uFogColor, fog), vColor.a);
}
)";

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
out vec2 vNdc;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, smoothstep(0.0, 0.45, dir.y))
                          : mix(uHorizon, uHorizon * 0.6, smoothstep(0.0, 0.3, -dir.y));
    fragColor = vec4(c, 1.0);
}
)";

/// The colour the sky fades to at the horizon, which the fog takes on too: a hazy, lighter
/// version of the camera's background.
Color horizonOf(Color bg) {
    return {bg.r + (0.72f - bg.r) * 0.45f, bg.g + (0.72f - bg.g) * 0.45f, bg.b + (0.70f - bg.b) * 0.45f, 1};
}

struct Instance {
    float model[16];
    float color[4];
};

struct ParticleInstance {
    float centreSize[4];
    float color[4];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    float radius = 1;
};

struct Plane {
    Vec3 n;
    float d;
};

/// The six planes of a view-projection matrix (Gribb & Hartmann), normals pointing inwards.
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

float maxAxisScale(const Mat4& m) {
    auto len = [&](int c) { return toVec3(m.column(c)).magnitude(); };
    return std::max({len(0), len(1), len(2)});
}

bool layerIn(int mask, int layer) { return layer >= 0 && layer < 32 && ((unsigned(mask) >> unsigned(layer)) & 1u); }

/// Cheap deterministic hash to scatter particles the same way every frame.
float hash01(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return float(x & 0xffffff) / float(0xffffff);
}

}  // namespace

struct Renderer::Impl {
    bool ready = false;
    GLuint particleProgram = 0, lineProgram = 0, skyProgram = 0;
    GLuint skyVao = 0;
    GLint skyInverse = -1, skyEye = -1, skyZenith = -1, skyHorizon = -1;
    GpuMesh meshes[kMeshSlots];
    GLuint instanceBuffer = 0;
    GLuint particleVao = 0, particleCornerBuffer = 0, particleBuffer = 0;
    GLuint lineVao = 0, lineBuffer = 0;
    struct TerrainMesh {
        GpuMesh mesh;
        /// The terrain it was built for: another terrain later at the same address reads as a
        /// different handle, and gets its own mesh.
        Handle owner;
        std::size_t heights = 0;
    };
    std::unordered_map<const TerrainRenderer*, TerrainMesh> terrains;
    RenderStats stats;
    bool warnedNoCamera = false;
    bool warnedNoMaterial = false;
    bool warnedGlError = false;

    // Scratch, kept between frames to spare allocations.
    std::vector<Instance> batches[kMeshSlots];
    std::vector<float> batchDepths[kMeshSlots];  ///< per opaque instance: distance of its near side
    std::vector<std::uint32_t> order;
    std::vector<Instance> sorted;
    std::vector<Instance> translucentBatches[kMeshSlots];
    std::vector<Instance> foregroundBatches[kMeshSlots];
    std::vector<ParticleInstance> particles;
    std::vector<DebugVertex> lines;
    FigurePoser poser;
    ModelPass models;

    struct Uniforms {
        GLint viewProjection, eye, ambient, dirCount, dirDir, dirColor, pointCount, pointPos, pointColor,
            pointRange, fogColor, fogDensity;
    };
    /// The mesh shader without [0] and with [1] the point-light loop.
    struct MeshProgram {
        GLuint id = 0;
        Uniforms u{};
    } meshPrograms[2];
    const MeshProgram* mesh = &meshPrograms[0];
    struct PointLight {
        Vec3 pos;
        Color color;
        float range;
        float distance;
    };
    std::vector<PointLight> points;
    GLint particleViewProjection = -1, particleRight = -1, particleUp = -1, lineViewProjection = -1;

    bool build(std::string& error);
    void destroy();
    void drawCamera(World& world, const Camera& camera, int width, int height, bool debug);
    /// Picks the mesh shader for the lights that reach into the view and sets their uniforms.
    void useLights(World& world, Vec3 eye, Color sky, bool fog, const std::array<Plane, 6>& planes);
    /// With `depths`, each batch is drawn nearest first, so the depth test spares the shading of
    /// what lies behind.
    void drawBatches(std::vector<Instance> (&b)[kMeshSlots], std::vector<float> (*depths)[kMeshSlots] = nullptr);
    void drawTerrains(World& world, const Camera& camera, const std::array<Plane, 6>& planes);
    void gatherParticles(World& world, int layers);
    /// The particles of `layers` as billboards facing the camera.
    void drawParticles(World& world, const Camera& camera, const Mat4& viewProjection, int layers);
    void drawLines(const Mat4& viewProjection);
};

namespace {

GLuint compile(GLenum kind, const char* source, const char* name, std::string& error, const char* defines = "") {
    GLuint s = glCreateShader(kind);
    // The mesh sources carry no #version line: it must come first, before the build's defines.
    const bool versioned = std::strncmp(source, "#version", 8) == 0;
    const char* parts[] = {versioned ? "" : "#version 330 core\n", defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::string text = log;
        if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
        error = fmt::format("the {} shader does not compile: {}", name, text);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, const char* name, std::string& error, const char* defines = "") {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name, error, defines);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, error, defines);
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
        error = fmt::format("the {} shader does not link: {}", name, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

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
    for (int i = 0; i < 5; ++i) {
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

void release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = {};
}

}  // namespace

bool Renderer::Impl::build(std::string& error) {
    for (int k = 0; k < 2; ++k) {
        MeshProgram& m = meshPrograms[k];
        m.id = link(kMeshVertex, kMeshFragment, "mesh", error, k ? "#define POINT_LIGHTS\n" : "");
        if (!m.id) return false;
        auto loc = [&](const char* name) { return glGetUniformLocation(m.id, name); };
        m.u = {loc("uViewProjection"), loc("uEye"),           loc("uAmbient"),   loc("uDirectionalCount"),
               loc("uDirectionalDir"), loc("uDirectionalColor"), loc("uPointCount"), loc("uPointPos"),
               loc("uPointColor"),     loc("uPointRange"),    loc("uFogColor"),  loc("uFogDensity")};
    }
    particleProgram = link(kParticleVertex, kParticleFragment, "particle", error);
    if (!particleProgram) return false;
    lineProgram = link(kLineVertex, kLineFragment, "line", error);
    if (!lineProgram) return false;
    skyProgram = link(kSkyVertex, kSkyFragment, "sky", error);
    if (!skyProgram) return false;
    skyInverse = glGetUniformLocation(skyProgram, "uInverseViewProjection");
    skyEye = glGetUniformLocation(skyProgram, "uEye");
    skyZenith = glGetUniformLocation(skyProgram, "uZenith");
    skyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
    glGenVertexArrays(1, &skyVao);
    particleViewProjection = glGetUniformLocation(particleProgram, "uViewProjection");
    particleRight = glGetUniformLocation(particleProgram, "uCameraRight");
    particleUp = glGetUniformLocation(particleProgram, "uCameraUp");
    lineViewProjection = glGetUniformLocation(lineProgram, "uViewProjection");
    if (!models.init(error)) return false;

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
    glBindVertexArray(0);
    return true;
}

void Renderer::Impl::destroy() {
    models.destroy();
    for (auto& m : meshes) release(m);
    for (auto& [_, t] : terrains) release(t.mesh);
    terrains.clear();
    GLuint buffers[] = {instanceBuffer, particleCornerBuffer, particleBuffer, lineBuffer};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {particleVao, lineVao, skyVao};
    glDeleteVertexArrays(3, vaos);
    for (GLuint p : {meshPrograms[0].id, meshPrograms[1].id, particleProgram, lineProgram, skyProgram})
        if (p) glDeleteProgram(p);
    meshPrograms[0].id = meshPrograms[1].id = particleProgram = lineProgram = skyProgram = skyVao = 0;
    instanceBuffer = particleCornerBuffer = particleBuffer = lineBuffer = particleVao = lineVao = 0;
}

void Renderer::Impl::useLights(World& world, Vec3 eye, Color sky, bool fog, const std::array<Plane, 6>& planes) {
    const RenderSystem& rs = world.system<RenderSystem>();
    float dirDir[kMaxDirectional * 3] = {}, dirColor[kMaxDirectional * 3] = {};
    int dirs = 0;
    points.clear();
    for (const Light* l : rs.lights()) {
        if (!l->isActiveAndEnabled()) continue;
        const Color c = l->color * l->intensity;
        if (l->kind == LightKind::Directional) {
            if (dirs == kMaxDirectional) continue;
            const Vec3 d = l->transform().forward();
            for (int k = 0; k < 3; ++k) {
                dirDir[dirs * 3 + k] = d[k];
                dirColor[dirs * 3 + k] = (&c.r)[k];
            }
            ++dirs;
        } else {
            // Spot lights light like point lights: cones need shadows to read, and we have none.
            // A light whose reach lies outside the view lights nothing that is drawn.
            const Vec3 p = l->transform().position();
            const float range = std::max(l->range, 0.01f);
            if (!sphereVisible(planes, p, range)) continue;
            points.push_back({p, c, range, distance(p, eye) - range});
        }
    }
    // The lights nearest the eye win when there are more than the shader takes.
    if (points.size() > std::size_t(kMaxPoint)) {
        std::partial_sort(points.begin(), points.begin() + kMaxPoint, points.end(),
                          [](const PointLight& a, const PointLight& b) { return a.distance < b.distance; });
        points.resize(kMaxPoint);
    }
    mesh = &meshPrograms[points.empty() ? 0 : 1];
    const Uniforms& u = mesh->u;
    glUseProgram(mesh->id);
    if (!points.empty()) {
        float pos[kMaxPoint * 3] = {}, col[kMaxPoint * 3] = {}, range[kMaxPoint] = {};
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                pos[i * 3 + std::size_t(k)] = points[i].pos[k];
                col[i * 3 + std::size_t(k)] = (&points[i].color.r)[k];
            }
            range[i] = points[i].range;
        }
        glUniform1i(u.pointCount, int(points.size()));
        glUniform3fv(u.pointPos, kMaxPoint, pos);
        glUniform3fv(u.pointColor, kMaxPoint, col);
        glUniform1fv(u.pointRange, kMaxPoint, range);
    }
    glUniform1i(u.dirCount, dirs);
    glUniform3fv(u.dirDir, kMaxDirectional, dirDir);
    glUniform3fv(u.dirColor, kMaxDirectional, dirColor);
    // A scene without a sun still reads: more ambient light when nothing else lights it.
    const float ambient = dirs ? 0.32f : 0.55f;
    glUniform3f(u.ambient, ambient + 0.15f * sky.r, ambient + 0.15f * sky.g, ambient + 0.15f * sky.b);
    const Color haze = horizonOf(sky);
    glUniform3f(u.fogColor, haze.r, haze.g, haze.b);
    glUniform1f(u.fogDensity, fog ? 0.012f : 0.0f);
    glUniform3f(u.eye, eye.x, eye.y, eye.z);
}

void Renderer::Impl::drawBatches(std::vector<Instance> (&b)[kMeshSlots], std::vector<float> (*depths)[kMeshSlots]) {
    // Near shapes first (the figures stand in front of the level's boxes), so the depth test throws
    // away more of what lies behind them before it is shaded.
    static constexpr PrimitiveMesh kinds[] = {PrimitiveMesh::Capsule, PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder,
                                              PrimitiveMesh::Cube,    PrimitiveMesh::Plane,  PrimitiveMesh::Quad};
    for (PrimitiveMesh kind : kinds)
        for (int slot : {int(kind), kMeshKinds + int(kind)}) {
            auto& list = b[slot];
            if (list.empty()) continue;
            // A quad is a two-sided decal; every other shape is closed, and its back faces are hidden.
            if (kind == PrimitiveMesh::Quad)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            const Instance* data = list.data();
            if (depths && (*depths)[slot].size() == list.size()) {
                const auto& key = (*depths)[slot];
                order.resize(list.size());
                for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
                std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return key[x] < key[y]; });
                sorted.resize(list.size());
                for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = list[order[i]];
                data = sorted.data();
            }
            if (depths) (*depths)[slot].clear();
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), data, GL_STREAM_DRAW);
            glBindVertexArray(meshes[slot].vao);
            glDrawElementsInstanced(GL_TRIANGLES, meshes[slot].indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(list.size()));
            ++stats.drawCalls;
            stats.instances += int(list.size());
            list.clear();
        }
    glDisable(GL_CULL_FACE);
}

void Renderer::Impl::drawTerrains(World& world, const Camera& camera, const std::array<Plane, 6>& planes) {
    const RenderSystem& rs = world.system<RenderSystem>();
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
        const float color[4] = {0.36f, 0.42f, 0.28f, 1};
        std::copy(std::begin(color), std::end(color), inst.color);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof inst, &inst, GL_STREAM_DRAW);
        glBindVertexArray(tm.mesh.vao);
        glDrawElementsInstanced(GL_TRIANGLES, tm.mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++stats.drawCalls;
        ++stats.instances;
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

void Renderer::Impl::gatherParticles(World& world, int layers) {
    const RenderSystem& rs = world.system<RenderSystem>();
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
        const Vec3 fwd = p->transform().forward(), right = p->transform().right(), up = p->transform().up();
        // Seeded by the system's handle, so that a run's frames (and screenshots) repeat.
        const Handle h = p->handle();
        const std::uint32_t seed = h.index * 2654435761u + h.generation;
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

void Renderer::Impl::drawParticles(World& world, const Camera& camera, const Mat4& viewProjection, int layers) {
    particles.clear();
    gatherParticles(world, layers);
    if (particles.empty()) return;
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleViewProjection, 1, GL_FALSE, viewProjection.m);
    const Vec3 right = camera.transform().right(), up = camera.transform().up();
    glUniform3f(particleRight, right.x, right.y, right.z);
    glUniform3f(particleUp, up.x, up.y, up.z);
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

void Renderer::Impl::drawCamera(World& world, const Camera& camera, int width, int height, bool debug) {
    const Rect r = camera.pixelRect({float(width), float(height)});
    const int x = int(std::lround(r.x)), y = int(std::lround(r.y));
    const int w = int(std::lround(r.width)), h = int(std::lround(r.height));
    if (w <= 0 || h <= 0) return;
    ++stats.cameras;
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

    const float aspect = float(w) / float(h);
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
        inst.color[0] = c.r;
        inst.color[1] = c.g;
        inst.color[2] = c.b;
        inst.color[3] = c.a;
        // Translucent materials (the bullet holes' alpha) blend after everything opaque.
        if (fore) {
            foregroundBatches[slot].push_back(inst);
        } else if (c.a < 0.999f) {
            translucentBatches[slot].push_back(inst);
        } else {
            batches[slot].push_back(inst);
            batchDepths[slot].push_back(distance(centre, eye) - radius);
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    useLights(world, eye, bg, !camera.orthographic, planes);
    glUniformMatrix4fv(mesh->u.viewProjection, 1, GL_FALSE, vp.m);
    drawBatches(batches, &batchDepths);
    drawTerrains(world, camera, planes);
    models.draw(world, camera, vp, mainMask, false, bg, !camera.orthographic, stats);

    if (camera.clearFlags == CameraClear::SolidColor && !camera.orthographic) {
        // After the opaque scene, at the far plane: only the pixels nothing covers are shaded.
        const Color zen = bg, hor = horizonOf(bg);
        glDepthMask(GL_FALSE);
        glUseProgram(skyProgram);
        glUniformMatrix4fv(skyInverse, 1, GL_FALSE, vp.inverse().m);
        glUniform3f(skyEye, eye.x, eye.y, eye.z);
        glUniform3f(skyZenith, zen.r, zen.g, zen.b);
        glUniform3f(skyHorizon, hor.r, hor.g, hor.b);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bool anyTranslucent = false;
    for (auto& b : translucentBatches) anyTranslucent = anyTranslucent || !b.empty();
    if (anyTranslucent) {
        glUseProgram(mesh->id);
        glDepthMask(GL_FALSE);
        drawBatches(translucentBatches);
        glDepthMask(GL_TRUE);
    }

    if (debug) {
        lines.clear();
        collectDebugLines(world, lines);
        glDisable(GL_DEPTH_TEST);
        drawLines(vp);
        glEnable(GL_DEPTH_TEST);
    }

    drawParticles(world, camera, vp, mainMask);

    bool anyForeground = false;
    for (auto& b : foregroundBatches) anyForeground = anyForeground || !b.empty();
    anyForeground = anyForeground || models.anyOn(camera.foregroundMask);
    if (anyForeground) {
        glClear(GL_DEPTH_BUFFER_BIT);
        const float fov = camera.foregroundFieldOfView > 0 ? camera.foregroundFieldOfView : camera.fieldOfView;
        const Mat4 proj = Mat4::perspective(fov, aspect, camera.foregroundNearClip, 10.0f);
        const Mat4 fvp = proj * view;
        glDisable(GL_BLEND);
        glUseProgram(mesh->id);
        glUniformMatrix4fv(mesh->u.viewProjection, 1, GL_FALSE, fvp.m);
        glUniform1f(mesh->u.fogDensity, 0.0f);
        drawBatches(foregroundBatches);
        models.draw(world, camera, fvp, camera.foregroundMask, true, bg, false, stats);
        glEnable(GL_BLEND);
        // The weapon's own effects (its muzzle flash) sit in its depth range, in front of it.
        drawParticles(world, camera, fvp, camera.foregroundMask);
    }
    glDisable(GL_SCISSOR_TEST);
}

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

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
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!glCreateShader || !glDrawElementsInstanced || !glVertexAttribDivisor) {
        error = "OpenGL 3.3 is not available";
        return false;
    }
    if (!m_impl->build(error)) return false;
    m_impl->ready = true;
    return true;
}

void Renderer::shutdown() {
    if (m_impl->ready) m_impl->destroy();
    m_impl->ready = false;
}

void Renderer::draw(World& world, int width, int height) {
    Impl& d = *m_impl;
    d.stats = {};
    if (!d.ready) return;
    d.poser.update(world);
    d.models.animate(world, width, height);
    d.stats.animationMs = d.models.animationMilliseconds();
    const auto cameras = Camera::allCameras(world);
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
    // A first camera that does not cover the screen would leave last frame's pixels in the rest.
    const Rect first = cameras.front()->viewport;
    if (cameras.front()->clearFlags != CameraClear::SolidColor || first.x > 0 || first.y > 0 ||
        first.x + first.width < 1 || first.y + first.height < 1) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const Camera* main = Camera::main(world);
    for (const Camera* c : cameras) d.drawCamera(world, *c, width, height, debugOverlays && c == main);
    glBindVertexArray(0);
    glUseProgram(0);
}

void Renderer::finish() { glFinish(); }

std::vector<std::uint8_t> Renderer::readPixels(int width, int height) {
    std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 4);
    if (!m_impl->ready || rows.empty()) return rows;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's rows run bottom-up; images run top-down.
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> out(rows.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + std::size_t(height - 1 - y) * stride, stride, out.data() + std::size_t(y) * stride);
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // the window is opaque
    return out;
}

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
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
}

const RenderStats& Renderer::stats() const { return m_impl->stats; }

std::string Renderer::deviceName() const {
    const GLubyte* s = m_impl->ready ? glGetString(GL_RENDERER) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        error = fmt::format("{}: no frame to write", path);
        return false;
    }
    // Opaque frames compress better as RGB.
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = fmt::format("{}: the screenshot cannot be written", path);
        return false;
    }
    return true;
}
