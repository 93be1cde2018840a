// tools/assetgen/MeshBuilder.cpp — shapes and mesh operations for the generators.
#include "tools/assetgen/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace meshkit {

namespace {

constexpr float kPi = 3.14159265358979f;

void addTri(Primitive& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

std::uint32_t addVertex(Primitive& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

/// Triangulates a simple polygon by ear clipping; returns index triples into the outline.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& poly) {
    // Each pass cuts off one convex corner that has no other vertex in its triangle, until three
    // remain. For the square (0,0), (1,0), (1,1), (0,1), corner 0 is clipped as (3,0,1) and the
    // rest is emitted as (1,2,3). A simple outline of n points normally gives n - 2 triangles, all
    // counter-clockwise. If no corner qualifies, the triangles found so far are returned.
    std::vector<std::uint32_t> out;
    std::vector<std::uint32_t> idx(poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i) idx[i] = static_cast<std::uint32_t>(i);
    // Twice the signed area of abc, positive when the three points turn counter-clockwise.
    const auto cross = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    std::size_t guard = 0;
    // A pass either shortens idx by one or breaks out, so the loop ends on its own; the guard is a
    // second upper bound.
    while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const std::uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            const glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (cross(a, b, c) <= 1e-9f) continue;  // reflex or degenerate corner
            bool inside = false;
            // The comparisons include zero, so a vertex lying exactly on the candidate's border
            // also blocks it. Without this scan a concave outline would get triangles that reach
            // outside it.
            for (std::uint32_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                const glm::vec2 p = poly[j];
                if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple or not counter-clockwise: stop rather than loop
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace

// The matrix is T · Ry · Rx · Rz · S, so a vertex is scaled first, then rolled about Z, pitched
// about X, yawed about Y and translated last. Swapping any of these calls changes where shapes
// land.
glm::mat4 trs(const glm::vec3& translation, const glm::vec3& eulerDegrees, const glm::vec3& scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), translation);
    m = glm::rotate(m, glm::radians(eulerDegrees.y), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(eulerDegrees.x), glm::vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(eulerDegrees.z), glm::vec3(0, 0, 1));
    return glm::scale(m, scale);
}

// Vertices before firstVertex stay as they are, which is how append moves only what it has just
// added. The linear part of m has to be invertible when there are normals, because they go through
// its inverse.
void transform(Primitive& mesh, const glm::mat4& m, std::size_t firstVertex) {
    const glm::mat3 linear(m);
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With a scale of
    // (2,1,1), a normal along (1,1,0) becomes (0.5,1,0), while multiplying by the matrix itself
    // would give (2,1,0) and tilt it off the surface.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    for (std::size_t i = firstVertex; i < mesh.positions.size(); ++i) {
        mesh.positions[i] = glm::vec3(m * glm::vec4(mesh.positions[i], 1.0f));
        if (i < mesh.normals.size()) {
            const glm::vec3 n = normalMatrix * mesh.normals[i];
            const float len = glm::length(n);
            mesh.normals[i] = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
        }
        if (i < mesh.tangents.size()) {
            // Tangents lie in the surface and follow it as directions do, hence the plain linear
            // part here and not the normal matrix.
            const glm::vec3 t = linear * glm::vec3(mesh.tangents[i]);
            const float len = glm::length(t);
            mesh.tangents[i] = glm::vec4(len > 0.0f ? t / len : glm::vec3(1, 0, 0), mesh.tangents[i].w);
        }
    }
    if (glm::determinant(linear) < 0.0f) {
        // A mirror turns counter-clockwise triangles clockwise: swap two corners of every triangle
        // that belongs to the transformed range.
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
            if (mesh.indices[t] >= firstVertex) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

// The attribute arrays are extended first, then positions and indices, and finally transform runs
// over the new range. Filled-in defaults therefore go through m too: a src without normals gets +Y
// turned by m's rotation. The material of dst is left alone.
void append(Primitive& dst, const Primitive& src, const glm::mat4& m) {
    // Taken before anything is inserted; it serves as the padding length for dst, the offset for
    // src's indices and the start of the range to transform.
    const std::size_t base = dst.positions.size();
    // An attribute missing on both sides stays missing. If only dst lacks it, its existing
    // vertices are padded with the default first; if only src lacks it, the default is added once
    // per src vertex.
    const auto fill = [&](auto& dstArr, const auto& srcArr, auto def, bool dstHas, bool srcHas) {
        if (!dstHas && !srcHas) return;
        if (!dstHas) dstArr.assign(base, def);
        if (srcHas) dstArr.insert(dstArr.end(), srcArr.begin(), srcArr.end());
        else dstArr.insert(dstArr.end(), src.positions.size(), def);
    };
    fill(dst.normals, src.normals, glm::vec3(0, 1, 0), !dst.normals.empty(), !src.normals.empty());
    fill(dst.uvs, src.uvs, glm::vec2(0.0f), !dst.uvs.empty(), !src.uvs.empty());
    fill(dst.tangents, src.tangents, glm::vec4(1, 0, 0, 1), !dst.tangents.empty(), !src.tangents.empty());
    fill(dst.joints, src.joints, glm::u16vec4(0), !dst.joints.empty(), !src.joints.empty());
    fill(dst.weights, src.weights, glm::vec4(1, 0, 0, 0), !dst.weights.empty(), !src.weights.empty());
    dst.positions.insert(dst.positions.end(), src.positions.begin(), src.positions.end());
    for (std::uint32_t i : src.indices) dst.indices.push_back(i + static_cast<std::uint32_t>(base));
    // Only the appended vertices move; transform's winding fix-up touches only triangles whose
    // first corner is one of them, which are exactly the appended ones.
    transform(dst, m, base);
}

// Every face gets its own four vertices, 24 in all, because the corners need a different normal
// and UV on each face.
Primitive makeBox(const glm::vec3& size) {
    Primitive m;
    const glm::vec3 h = size * 0.5f;
    // Each face: normal, and two in-plane axes u, v with u × v = normal.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const glm::vec3 n = f[0], u = f[1], v = f[2];
        // Works because n, u and v are signed unit axes: the sum has ±1 in each component, and
        // multiplying by h turns it into a corner of the box.
        const auto corner = [&](float su, float sv) { return (n + u * su + v * sv) * h; };
        const std::uint32_t a = addVertex(m, corner(-1, -1), n, {0, 1});
        const std::uint32_t b = addVertex(m, corner(1, -1), n, {1, 1});
        const std::uint32_t c = addVertex(m, corner(1, 1), n, {1, 0});
        const std::uint32_t d = addVertex(m, corner(-1, 1), n, {0, 0});
        addTri(m, a, b, c);
        addTri(m, a, c, d);
    }
    return m;
}

// Lays a grid over each of the six flat faces and then pulls every grid point onto the surface of
// an inner box inflated by bevel. Points on an edge shared by two faces start from the same
// position and so end at the same one, which closes the shape although the faces share no
// vertices.
Primitive makeRoundedBox(const glm::vec3& size, float bevel, int bevelSegments) {
    const glm::vec3 h = size * 0.5f;
    // The radius cannot exceed the smallest half-size, or the inner box would have a negative
    // extent.
    bevel = std::min({bevel, h.x, h.y, h.z});
    bevelSegments = std::max(1, bevelSegments);
    // Grid coordinates along an axis of half-length e: dense inside the rounded bands.
    const auto coords = [&](float e) {
        // For e = 1, bevel = 0.2 and two segments this gives -1, -0.9, -0.8, 0.8, 0.9, 1, so one
        // wide cell spans the flat middle.
        std::vector<float> c;
        for (int i = 0; i <= bevelSegments; ++i) c.push_back(-e + bevel * static_cast<float>(i) / static_cast<float>(bevelSegments));
        for (int i = bevelSegments; i >= 0; --i) c.push_back(e - bevel * static_cast<float>(i) / static_cast<float>(bevelSegments));
        // Values coincide when bevel is 0, or when it equals e and both bands meet at the centre.
        // Keeping them would produce zero-width cells.
        c.erase(std::unique(c.begin(), c.end(), [](float a, float b) { return std::abs(a - b) < 1e-7f; }), c.end());
        return c;
    };
    Primitive box;
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec3 inner = h - glm::vec3(bevel);
    for (const auto& f : faces) {
        const glm::vec3 n = f[0], u = f[1], v = f[2];
        const float eu = glm::dot(glm::abs(u), h), ev = glm::dot(glm::abs(v), h);
        const std::vector<float> cu = coords(eu), cv = coords(ev);
        const std::uint32_t base = static_cast<std::uint32_t>(box.positions.size());
        for (std::size_t j = 0; j < cv.size(); ++j)
            for (std::size_t i = 0; i < cu.size(); ++i) {
                const glm::vec3 p = n * glm::dot(glm::abs(n), h) + u * cu[i] + v * cv[j];
                // The nearest point of the inner box. With h = 1 and bevel = 0.2, the point (1,
                // 0.9, 0) has the core (0.8, 0.8, 0) and the direction (0.894, 0.447, 0), and
                // moves to about (0.979, 0.889, 0). Over the flat middle the direction is the face
                // normal and the point stays put.
                const glm::vec3 core = glm::clamp(p, -inner, inner);
                const glm::vec3 d = p - core;
                const float len = glm::length(d);
                // With a bevel of 0 the point is its own core and d has no direction, so the face
                // normal is used and the result is a plain sharp box.
                const glm::vec3 dir = len > 1e-8f ? d / len : n;
                addVertex(box, core + dir * bevel, dir,
                          {(cu[i] + eu) / (2 * eu), 1.0f - (cv[j] + ev) / (2 * ev)});
            }
        const std::uint32_t w = static_cast<std::uint32_t>(cu.size());
        for (std::uint32_t j = 0; j + 1 < cv.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < w; ++i) {
                const std::uint32_t a = base + j * w + i;
                addTri(box, a, a + 1, a + w + 1);
                addTri(box, a, a + w + 1, a + w);
            }
    }
    return box;
}

// Wall vertices come in pairs, bottom at index 2i and top at 2i + 1, which the wall's indices rely
// on. The caps repeat the rim positions because they need flat normals and disc-shaped UVs.
Primitive makeCylinder(float radiusBottom, float radiusTop, float height, int segments, bool caps) {
    Primitive m;
    segments = std::max(3, segments);
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    // The upward tilt of the wall normal. With a bottom radius of 1, a top radius of 0 and a
    // height of 1 it is 1, so normals point 45° upward; equal radii give 0 and level normals.
    const float slope = (radiusBottom - radiusTop) / std::max(height, 1e-6f);
    // Runs to segments inclusive: the last column repeats the first position with u = 1, so the
    // texture does not run backwards across the closing strip. The sphere, lathe and tube do the
    // same.
    for (int i = 0; i <= segments; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float a = u * 2.0f * kPi;
        const glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
        const glm::vec3 n = glm::normalize(dir + glm::vec3(0, slope, 0));
        addVertex(m, dir * radiusBottom + glm::vec3(0, y0, 0), n, {u, 1});
        addVertex(m, dir * radiusTop + glm::vec3(0, y1, 0), n, {u, 0});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = static_cast<std::uint32_t>(i * 2);
        addTri(m, a, a + 2, a + 3);
        addTri(m, a, a + 3, a + 1);
    }
    if (caps) {
        for (int top = 0; top < 2; ++top) {
            const float r = top ? radiusTop : radiusBottom;
            // An end that tapers to a point has no disc to fill.
            if (r <= 0.0f) continue;
            const float y = top ? y1 : y0;
            const glm::vec3 n(0, top ? 1.0f : -1.0f, 0);
            const std::uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
            for (int i = 0; i <= segments; ++i) {
                const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * kPi;
                addVertex(m, {std::sin(a) * r, y, std::cos(a) * r}, n, {0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)});
            }
            for (int i = 0; i < segments; ++i) {
                const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
                // Angles run from +Z towards +X, which is counter-clockwise seen from above, so
                // the bottom cap needs the reverse order to face down.
                if (top) addTri(m, centre, a, a + 1);
                else addTri(m, centre, a + 1, a);
            }
        }
    }
    return m;
}

// Rings run from the top pole (v = 0) to the bottom pole (v = 1), and the unit normal doubles as
// the position before scaling.
Primitive makeSphere(float radius, int segments, int rings) {
    Primitive m;
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = v * kPi;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float theta = u * 2.0f * kPi;
            const glm::vec3 n(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
            addVertex(m, n * radius, n, {u, v});
        }
    }
    const std::uint32_t w = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = r * w + s, b = a + w;
            // At the top pole a and a + 1 coincide, and in the last band b and b + 1 do, so one
            // triangle of each quad there would have no area. 8 segments and 4 rings give 48
            // triangles.
            if (r != 0) addTri(m, a, b, a + 1);
            if (r + 1 != static_cast<std::uint32_t>(rings)) addTri(m, a + 1, b, b + 1);
        }
    return m;
}

// Fewer than two profile points give an empty mesh. The profile has to run upward along its outer
// side: reversing it turns both normals and winding inward.
Primitive makeLathe(const std::vector<glm::vec2>& profile, int segments) {
    Primitive m;
    segments = std::max(3, segments);
    if (profile.size() < 2) return m;
    float total = 0.0f;
    std::vector<float> along(profile.size(), 0.0f);
    // Running length up to each point, so v advances with distance along the profile and not with
    // the point count; the first point gets v = 1 and the last 0.
    for (std::size_t i = 1; i < profile.size(); ++i) along[i] = total += glm::length(profile[i] - profile[i - 1]);
    for (std::size_t i = 0; i < profile.size(); ++i) {
        // Profile normal: the segment directions' average turned outward.
        const glm::vec2 prev = profile[i > 0 ? i - 1 : i], next = profile[i + 1 < profile.size() ? i + 1 : i];
        // The tiny upward offset keeps normalize from dividing by zero when the neighbouring
        // points coincide; the normal then points straight out from the axis.
        const glm::vec2 t = glm::normalize(next - prev + glm::vec2(0, 1e-9f));
        const glm::vec2 pn(t.y, -t.x);  // (radius, y) outward for an upward profile
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float a = u * 2.0f * kPi;
            const glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
            addVertex(m, dir * profile[i].x + glm::vec3(0, profile[i].y, 0), glm::normalize(dir * pn.x + glm::vec3(0, pn.y, 0)),
                      {u, total > 0 ? 1.0f - along[i] / total : 0.0f});
        }
    }
    const std::uint32_t w = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < profile.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = r * w + s, b = a + w;
            // A ring of radius 0 collapses to a point, so the triangle that has its edge on that
            // ring is left out.
            if (profile[r].x > 0.0f) addTri(m, a, a + 1, b + 1);
            if (profile[r + 1].x > 0.0f) addTri(m, a, b + 1, b);
        }
    return m;
}

// The outline has to be counter-clockwise, since triangulate's convexity test and the outward side
// normals both depend on it. Caps and sides share no vertices, which keeps the edges hard.
Primitive makeExtrusion(const std::vector<glm::vec2>& outline, float depth) {
    Primitive m;
    if (outline.size() < 3) return m;
    const float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    glm::vec2 lo = outline[0], hi = outline[0];
    for (const glm::vec2& p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The floor avoids division by zero for an outline with no width or height.
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
    const std::vector<std::uint32_t> tris = triangulate(outline);
    for (int side = 0; side < 2; ++side) {
        const glm::vec3 n(0, 0, side ? 1.0f : -1.0f);
        const std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
        for (const glm::vec2& p : outline)
            addVertex(m, {p.x, p.y, side ? z1 : z0}, n, {(p.x - lo.x) / span.x, 1.0f - (p.y - lo.y) / span.y});
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            // The triangles come out counter-clockwise seen from +Z, so the back cap swaps two
            // corners to face -Z.
            if (side) addTri(m, base + tris[t], base + tris[t + 1], base + tris[t + 2]);
            else addTri(m, base + tris[t], base + tris[t + 2], base + tris[t + 1]);
        }
    }
    float run = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const glm::vec2 e = b - a;
        const float len = glm::length(e);
        // Repeated outline points form an edge without direction, for which no normal can be
        // computed.
        if (len < 1e-8f) continue;
        // The edge turned clockwise by 90°, which is outward for a counter-clockwise outline: the
        // bottom edge from (0,0) to (1,0) gives (0,-1).
        const glm::vec3 n(e.y / len, -e.x / len, 0.0f);
        // u is the distance travelled round the outline in model units, so it can go past 1, while
        // v spans 0 to 1 over the depth.
        const std::uint32_t v0 = addVertex(m, {a.x, a.y, z0}, n, {run, 1});
        const std::uint32_t v1 = addVertex(m, {b.x, b.y, z0}, n, {run + len, 1});
        const std::uint32_t v2 = addVertex(m, {b.x, b.y, z1}, n, {run + len, 0});
        const std::uint32_t v3 = addVertex(m, {a.x, a.y, z1}, n, {run, 0});
        addTri(m, v0, v1, v2);
        addTri(m, v0, v2, v3);
        run += len;
    }
    return m;
}

// Gives an empty mesh unless there are at least two points and one radius for each. Consecutive
// points must differ, as their differences are normalised. The v coordinate is the distance along
// the path in model units.
Primitive makeTube(const std::vector<glm::vec3>& path, const std::vector<float>& radii, int segments, bool caps) {
    Primitive m;
    if (path.size() < 2 || radii.size() != path.size()) return m;
    segments = std::max(3, segments);
    // Frames carried along the path (parallel transport) so the rings do not twist.
    glm::vec3 t0 = glm::normalize(path[1] - path[0]);
    // Any axis not nearly parallel to the first direction will do as a starting reference; the
    // cross product of parallel vectors would be zero.
    glm::vec3 side = std::abs(t0.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 nrm = glm::normalize(glm::cross(side, t0));
    float along = 0.0f;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Inner points use the direction between their two neighbours, so a ring at a bend sits
        // midway between the adjoining pieces; the ends use their only piece.
        const glm::vec3 t = glm::normalize(i + 1 < path.size() ? (i > 0 ? path[i + 1] - path[i - 1] : path[1] - path[0])
                                                                : path[i] - path[i - 1]);
        // Removing the part along the new tangent carries the previous ring's frame forward with
        // little change. A frame chosen afresh at each point could jump and wring the tube.
        nrm = glm::normalize(nrm - t * glm::dot(nrm, t));
        const glm::vec3 bin = glm::cross(t, nrm);
        if (i > 0) along += glm::length(path[i] - path[i - 1]);
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float a = u * 2.0f * kPi;
            const glm::vec3 dir = nrm * std::cos(a) + bin * std::sin(a);
            addVertex(m, path[i] + dir * radii[i], dir, {u, along});
        }
    }
    const std::uint32_t w = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < path.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = r * w + s, b = a + w;
            addTri(m, a, b + 1, b);
            addTri(m, a, a + 1, b + 1);
        }
    if (caps) {
        for (int end = 0; end < 2; ++end) {
            const std::size_t i = end ? path.size() - 1 : 0;
            const glm::vec3 n = glm::normalize(end ? path[i] - path[i - 1] : path[0] - path[1]);
            const std::uint32_t centre = addVertex(m, path[i], n, {0.5f, 0.5f});
            const std::uint32_t ring = static_cast<std::uint32_t>(i) * w;
            // Copies the end ring's positions, so the cap meets the wall exactly while having its
            // own flat normal.
            for (int s = 0; s <= segments; ++s) addVertex(m, m.positions[ring + static_cast<std::uint32_t>(s)], n, {0.5f, 0.5f});
            for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
                const std::uint32_t a = centre + 1 + s;
                if (end) addTri(m, centre, a, a + 1);
                else addTri(m, centre, a + 1, a);
            }
        }
    }
    return m;
}

// Rebuilds the mesh vertex by vertex into out, matching each one against those already kept. The
// comparison is with the kept vertex and not with merged ones, so merging does not creep along a
// chain: at 0, 0.8 and 1.6 epsilon, the second joins the first and the third stays separate.
// Attribute arrays that are present must be as long as positions.
void weld(Primitive& mesh, float epsilon, bool positionsOnly) {
    const float inv = 1.0f / std::max(epsilon, 1e-9f);
    // Negative cell numbers wrap to large unsigned values, which is fine for a hash; colliding
    // cells cost time only, as the map still compares the keys.
    struct KeyHash {
        std::size_t operator()(const glm::ivec3& k) const {
            return static_cast<std::size_t>(k.x) * 73856093u ^ static_cast<std::size_t>(k.y) * 19349663u ^
                   static_cast<std::size_t>(k.z) * 83492791u;
        }
    };
    std::unordered_map<glm::ivec3, std::vector<std::uint32_t>, KeyHash> grid;
    std::vector<std::uint32_t> remap(mesh.positions.size());
    Primitive out;
    out.material = mesh.material;
    const auto same = [&](std::uint32_t a, std::uint32_t b) {
        if (glm::length(mesh.positions[a] - out.positions[b]) > epsilon) return false;
        if (positionsOnly) return true;
        if (!mesh.uvs.empty() && glm::length(mesh.uvs[a] - out.uvs[b]) > 1e-5f) return false;
        // A dot product of 0.999 allows about 2.6° between unit normals, so hard edges survive
        // unless positionsOnly is set.
        if (!mesh.normals.empty() && glm::dot(mesh.normals[a], out.normals[b]) < 0.999f) return false;
        return true;
    };
    for (std::uint32_t i = 0; i < mesh.positions.size(); ++i) {
        // Cells are one epsilon wide, so a match can lie only in this cell or one of its 26
        // neighbours. With epsilon 0.01, x = -0.003 falls in cell -1 and x = 0.004 in cell 0, yet
        // they are 0.007 apart and must merge.
        const glm::ivec3 cell(glm::floor(mesh.positions[i] * inv));
        std::uint32_t found = UINT32_MAX;
        for (int dz = -1; dz <= 1 && found == UINT32_MAX; ++dz)
            for (int dy = -1; dy <= 1 && found == UINT32_MAX; ++dy)
                for (int dx = -1; dx <= 1 && found == UINT32_MAX; ++dx) {
                    const auto it = grid.find(cell + glm::ivec3(dx, dy, dz));
                    if (it == grid.end()) continue;
                    for (std::uint32_t c : it->second)
                        if (same(i, c)) {
                            found = c;
                            break;
                        }
                }
        if (found == UINT32_MAX) {
            found = static_cast<std::uint32_t>(out.positions.size());
            out.positions.push_back(mesh.positions[i]);
            if (!mesh.normals.empty()) out.normals.push_back(mesh.normals[i]);
            if (!mesh.uvs.empty()) out.uvs.push_back(mesh.uvs[i]);
            if (!mesh.tangents.empty()) out.tangents.push_back(mesh.tangents[i]);
            if (!mesh.joints.empty()) out.joints.push_back(mesh.joints[i]);
            if (!mesh.weights.empty()) out.weights.push_back(mesh.weights[i]);
            grid[cell].push_back(found);
        }
        remap[i] = found;
    }
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = remap[mesh.indices[t]], b = remap[mesh.indices[t + 1]], c = remap[mesh.indices[t + 2]];
        if (a == b || b == c || a == c) continue;
        out.indices.insert(out.indices.end(), {a, b, c});
    }
    mesh = std::move(out);
}

// Adds each triangle's unit normal to its corners, weighted by the angle there. A square corner
// split into two 45° pieces thus counts the same as an undivided 90° one. Smoothing follows shared
// indices: vertices duplicated at a seam keep separate normals unless they are welded first.
void recomputeNormals(Primitive& mesh) {
    std::vector<glm::vec3> acc(mesh.positions.size(), glm::vec3(0.0f));
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t id[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        const glm::vec3 p[3] = {mesh.positions[id[0]], mesh.positions[id[1]], mesh.positions[id[2]]};
        const glm::vec3 face = glm::cross(p[1] - p[0], p[2] - p[0]);  // length = twice the area
        if (glm::length(face) < 1e-14f) continue;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 e1 = p[(k + 1) % 3] - p[k], e2 = p[(k + 2) % 3] - p[k];
            const float l1 = glm::length(e1), l2 = glm::length(e2);
            if (l1 < 1e-12f || l2 < 1e-12f) continue;
            // Rounding can push the cosine slightly past 1, where acos would return NaN.
            const float angle = std::acos(std::clamp(glm::dot(e1, e2) / (l1 * l2), -1.0f, 1.0f));
            acc[id[k]] += glm::normalize(face) * angle;
        }
    }
    mesh.normals.resize(mesh.positions.size());
    for (std::size_t i = 0; i < acc.size(); ++i) {
        const float len = glm::length(acc[i]);
        // Vertices that no usable triangle touches, or whose contributions cancel, get +Y in place
        // of a division by zero.
        mesh.normals[i] = len > 1e-12f ? acc[i] / len : glm::vec3(0, 1, 0);
    }
}

// Sums the directions in which u and v grow over the triangles at each vertex, then makes the u
// direction perpendicular to the normal. It does nothing unless UVs and normals match the
// positions in number, so run recomputeNormals or boxProjectUV beforehand where they are needed.
void computeTangents(Primitive& mesh) {
    const std::size_t n = mesh.positions.size();
    if (mesh.uvs.size() != n || mesh.normals.size() != n) return;
    std::vector<glm::vec3> tan(n, glm::vec3(0.0f)), bit(n, glm::vec3(0.0f));
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const glm::vec3 e1 = mesh.positions[b] - mesh.positions[a], e2 = mesh.positions[c] - mesh.positions[a];
        const glm::vec2 d1 = mesh.uvs[b] - mesh.uvs[a], d2 = mesh.uvs[c] - mesh.uvs[a];
        const float det = d1.x * d2.y - d2.x * d1.y;
        // A triangle whose UVs fall on one line has no defined texture directions and would divide
        // by zero.
        if (std::abs(det) < 1e-12f) continue;
        const float r = 1.0f / det;
        // Solves e1 and e2 as combinations of the u and v directions. With d1 = (1,0) and d2 =
        // (0,1), det is 1 and the results are simply e1 and e2.
        const glm::vec3 sdir = (e1 * d2.y - e2 * d1.y) * r, tdir = (e2 * d1.x - e1 * d2.x) * r;
        for (std::uint32_t v : {a, b, c}) {
            tan[v] += sdir;
            bit[v] += tdir;
        }
    }
    mesh.tangents.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 nn = mesh.normals[i];
        glm::vec3 t = tan[i] - nn * glm::dot(nn, tan[i]);
        // Without a usable u direction, any vector perpendicular to the normal is taken; the axis
        // is switched when the normal is close to X so that the cross product does not vanish.
        if (glm::length(t) < 1e-12f) t = std::abs(nn.x) < 0.9f ? glm::cross(nn, glm::vec3(1, 0, 0)) : glm::cross(nn, glm::vec3(0, 1, 0));
        t = glm::normalize(t);
        // With glTF's upper-left UV origin, v grows downward: the bitangent sign follows the data.
        const float w = glm::dot(glm::cross(nn, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        mesh.tangents[i] = glm::vec4(t, w);
    }
}

// At 2 metres per tile, a vertex at (5, 1, 3) with normal +X gets u = 1.5 and v = -0.5. The minus
// on y makes v fall as height rises. Ties favour X, then Y, and vertices without a normal are
// projected from above.
void boxProjectUV(Primitive& mesh, float metresPerTile) {
    const float s = 1.0f / std::max(metresPerTile, 1e-6f);
    mesh.uvs.resize(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const glm::vec3 p = mesh.positions[i];
        const glm::vec3 n = i < mesh.normals.size() ? glm::abs(mesh.normals[i]) : glm::vec3(0, 1, 0);
        if (n.x >= n.y && n.x >= n.z) mesh.uvs[i] = {p.z * s, -p.y * s};
        else if (n.y >= n.z) mesh.uvs[i] = {p.x * s, p.z * s};
        else mesh.uvs[i] = {p.x * s, -p.y * s};
    }
}

void flip(Primitive& mesh) {
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    for (glm::vec3& n : mesh.normals) n = -n;
}

// Neighbours are found through shared indices, so duplicates along a UV or normal seam move
// independently and can drift apart; weld with positionsOnly joins them first. Normals are not
// updated, which makes recomputeNormals the natural next call.
void smooth(Primitive& mesh, int iterations, float lambda, bool taubin) {
    const std::size_t n = mesh.positions.size();
    std::vector<std::vector<std::uint32_t>> neighbours(n);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = mesh.indices[t + static_cast<std::size_t>(k)];
            const std::uint32_t b = mesh.indices[t + static_cast<std::size_t>((k + 1) % 3)];
            neighbours[a].push_back(b);
            neighbours[b].push_back(a);
        }
    for (auto& list : neighbours) {
        // An edge shared by two triangles is recorded twice; without removing repeats, inner edges
        // would pull harder than border ones.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    std::vector<glm::vec3> next(n);
    // Reads only the old positions and writes to next, so the result does not depend on vertex
    // order. Isolated vertices must be copied as well, because the swap replaces the whole array.
    const auto step = [&](float factor) {
        for (std::size_t i = 0; i < n; ++i) {
            if (neighbours[i].empty()) {
                next[i] = mesh.positions[i];
                continue;
            }
            glm::vec3 avg(0.0f);
            for (std::uint32_t j : neighbours[i]) avg += mesh.positions[j];
            avg /= static_cast<float>(neighbours[i].size());
            next[i] = mesh.positions[i] + (avg - mesh.positions[i]) * factor;
        }
        mesh.positions.swap(next);
    };
    // Negative and slightly stronger than lambda: 0.5 gives about -0.526. Each iteration therefore
    // shrinks the mesh, then pushes it back out by a little more.
    const float mu = -lambda / (1.0f - 0.1f * lambda);  // Taubin's shrink-free pass band
    for (int it = 0; it < iterations; ++it) {
        step(lambda);
        if (taubin) step(mu);
    }
}

// An empty mesh gives a zero box at the origin. Otherwise the box starts from the first vertex,
// since starting from the zero default would always include the origin.
Bounds bounds(const Primitive& mesh) {
    Bounds b;
    if (mesh.positions.empty()) return b;
    b.min = b.max = mesh.positions[0];
    for (const glm::vec3& p : mesh.positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

}  // namespace meshkit
