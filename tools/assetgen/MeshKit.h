// tools/assetgen/MeshKit.h — hard-surface geometry for the weapons and props: rounded boxes,
// cylinders, lathed and extruded profiles, with normals and box-projected UVs.
//
// Shapes are built around their own origin and placed with a transform when appended to a part.
// Coordinates here are the engine's own (left-handed: +x right, +y up, +z forward); the model
// writer mirrors x once when it writes glTF, so a part modelled on the right stays on the right.
// Triangles wind so that cross(b − a, c − a) points out of the surface; the mirror reverses each
// triangle's order along with x, which keeps them facing out in glTF.
#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

/// Vertex arrays of one material's triangles (joints and weights optional, for skinned parts).
struct MeshPart {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices;

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    bool empty() const { return indices.empty(); }

    /// Appends `other` moved by `transform` (normals by its inverse transpose).
    void append(const MeshPart& other, const glm::mat4& transform = glm::mat4(1.0f));
    /// Adds a vertex; returns its index.
    std::uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
    /// Adds a triangle a → b → c (cross(b − a, c − a) along its outward normal).
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Adds a quad a, b, c, d in the triangles' winding order.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    /// Binds every vertex fully to one joint.
    void bindAll(int joint);
    /// Scales the UVs (texture repeats per metre).
    void scaleUvs(float factor);
};

// --- transforms -------------------------------------------------------------------------------
glm::mat4 translate(const glm::vec3& t);
/// Rotation from Euler angles in degrees, the engine's order (about z, then x, then y).
glm::mat4 rotateEuler(const glm::vec3& degrees);
glm::mat4 place(const glm::vec3& position, const glm::vec3& eulerDegrees = glm::vec3(0.0f),
                const glm::vec3& scale = glm::vec3(1.0f));

// --- shapes -----------------------------------------------------------------------------------
/// A box of half extents `half` whose edges are rounded with radius `radius` in `segments` steps
/// (segments 0: sharp edges, flat faces). UVs are the face's coordinates in metres.
MeshPart roundedBox(const glm::vec3& half, float radius = 0.0f, int segments = 1);
/// A cylinder along +z from z = 0 to z = length, `sides` around, with flat end caps (when asked).
MeshPart cylinder(float radius, float length, int sides, bool caps = true);
/// A surface of revolution about the z axis: profile points (radius, z) in order, each segment
/// flat-shaded along the profile and smooth around it. A point with radius 0 closes the end.
/// u runs around (0–1), v along the profile in metres.
MeshPart lathe(const std::vector<glm::vec2>& profile, int sides);
/// A closed outline in the (z, y) plane (the side view, z forward, y up, any winding, concave
/// allowed, no self-crossings) extruded across x from −halfWidth to +halfWidth, with side walls
/// and both faces capped. `chamfer` > 0 insets the caps that far and slopes the rim to them.
MeshPart extrudeSide(const std::vector<glm::vec2>& outlineZY, float halfWidth, float chamfer = 0.0f);
/// The same outline extruded along y (a plan view in (x, z), y from 0 to height).
MeshPart extrudeUp(const std::vector<glm::vec2>& outlineXZ, float height);
/// A rounded pillow: a sphere squashed to half extents, flattened towards its bottom (sandbags).
MeshPart pillow(const glm::vec3& half, int rings, int sides, float flatBottom = 0.5f);
/// A tube along a polyline path with a circular section of `radius` (handles, bars, wires).
MeshPart tube(const std::vector<glm::vec3>& path, float radius, int sides, bool caps = true);
/// A UV sphere (ellipsoid) of half extents `half`.
MeshPart ellipsoid(const glm::vec3& half, int rings, int sides);

/// Ear-clipping triangulation of a simple polygon; returns index triples into `polygon`, wound
/// like the polygon.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& polygon);
/// Twice the signed area of a polygon (positive: counter-clockwise in its own axes).
float signedArea2(const std::vector<glm::vec2>& polygon);

/// A circular arc of points (centre, radius, from → to degrees, `steps` segments), for outlines.
void appendArc(std::vector<glm::vec2>& outline, const glm::vec2& centre, float radius, float fromDeg, float toDeg, int steps);
