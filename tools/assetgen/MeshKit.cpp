// tools/assetgen/MeshKit.cpp — see MeshKit.h.
#include "tools/assetgen/MeshKit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Builds triangle meshes from parametric shapes: boxes, revolved profiles, extruded outlines,
// superellipsoids and tubes. A shape function fills a fresh MeshPart through vertex(), triangle()
// and quad() and returns it by value; append() then merges parts under a transform. cylinder() is
// a profile handed to lathe(), extrudeUp() is a turned extrudeSide(), and pillow() and ellipsoid()
// share superEllipsoid(). The vertex arrays run in parallel and indices count from the start of
// the part, so a batch reads its base index before adding vertices. No state is kept between
// calls.
constexpr float kPi = 3.14159265358979f;

// The z component of the 3D cross product: positive when b lies counter-clockwise from a. The
// area, winding and point-in-triangle tests below all rest on this sign.
float cross2(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// Vectors of length 1e-8 or less give the fallback instead of a division by almost zero, so the
// fallback itself has to be a unit vector.
glm::vec3 safeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-8f ? v / l : fallback;
}

// Raises the magnitude and puts the sign back, because std::pow with a negative base and a
// fractional exponent is NaN. For example signedPow(-0.25, 0.5) is -0.5.
float signedPow(float v, float e) { return (v < 0 ? -1.0f : 1.0f) * std::pow(std::abs(v), e); }

}  // namespace

// --- MeshPart ---------------------------------------------------------------------------------

void MeshPart::append(const MeshPart& other, const glm::mat4& transform) {
    // Taken before anything is pushed: the other part's index 0 becomes this number. `other` must
    // be a different object, since the loop below reads its size while this part grows.
    const auto base = static_cast<std::uint32_t>(positions.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling, where the plain
    // matrix would tilt them. It needs a transform whose 3×3 part can be inverted.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // A transform that mirrors turns the triangles inside out; put their order back.
    const bool flips = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
        // Needs a normal for each position in `other`; UVs may be shorter and are filled with
        // zero.
        normals.push_back(safeNormalize(normalMatrix * other.normals[i], glm::vec3(0, 1, 0)));
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.0f));
    }
    // One skinned side makes the result skinned. Vertices without a binding get joint 0 at full
    // weight: appending 3 skinned vertices to 4 unskinned ones first pads the arrays to 4 entries,
    // then adds 3, so they match the 7 positions.
    const bool skinned = !other.joints.empty() || !joints.empty();
    if (skinned) {
        joints.resize(base, glm::u16vec4(0));
        weights.resize(base, glm::vec4(1, 0, 0, 0));
        for (std::size_t i = 0; i < other.positions.size(); ++i) {
            joints.push_back(i < other.joints.size() ? other.joints[i] : glm::u16vec4(0));
            weights.push_back(i < other.weights.size() ? other.weights[i] : glm::vec4(1, 0, 0, 0));
        }
    }
    // Writing t + 2 < size avoids the unsigned wrap that size - 2 would give on an empty list, and
    // drops an incomplete last triple. With base 10 and a mirroring transform, 0, 1, 2 becomes 10,
    // 12, 11.
    for (std::size_t t = 0; t + 2 < other.indices.size(); t += 3) {
        indices.push_back(base + other.indices[t]);
        indices.push_back(base + other.indices[t + (flips ? 2 : 1)]);
        indices.push_back(base + other.indices[t + (flips ? 1 : 2)]);
    }
}

// Positions, normals and UVs grow in step here, but joints and weights do not. Call bindAll()
// after the last vertex has been added, or the binding arrays end up shorter than the positions.
std::uint32_t MeshPart::vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
}

void MeshPart::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// Splits along the a–c diagonal, so the corners must go round the outline in order; swapping two
// of them would fold the quad over itself.
void MeshPart::quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

// Replaces any earlier binding and covers just the vertices present now. The number must fit in 16
// bits, as it is narrowed to that.
void MeshPart::bindAll(int joint) {
    joints.assign(positions.size(), glm::u16vec4(static_cast<std::uint16_t>(joint), 0, 0, 0));
    weights.assign(positions.size(), glm::vec4(1, 0, 0, 0));
}

void MeshPart::scaleUvs(float factor) {
    for (glm::vec2& uv : uvs) uv *= factor;
}

// --- transforms -------------------------------------------------------------------------------

glm::mat4 translate(const glm::vec3& t) { return glm::translate(glm::mat4(1.0f), t); }

// Matrices act on column vectors, so the rightmost turn comes first. With d = (90, 0, 90), +x
// turns about z to +y and then about x to +z; the opposite order would leave it on +y.
glm::mat4 rotateEuler(const glm::vec3& d) {
    const glm::mat4 rz = glm::rotate(glm::mat4(1.0f), glm::radians(d.z), glm::vec3(0, 0, 1));
    const glm::mat4 rx = glm::rotate(glm::mat4(1.0f), glm::radians(d.x), glm::vec3(1, 0, 0));
    const glm::mat4 ry = glm::rotate(glm::mat4(1.0f), glm::radians(d.y), glm::vec3(0, 1, 0));
    return ry * rx * rz;
}

// Scales first, then turns, then moves, so the scale follows the shape's own axes and the position
// is not scaled.
glm::mat4 place(const glm::vec3& position, const glm::vec3& eulerDegrees, const glm::vec3& scale) {
    return translate(position) * rotateEuler(eulerDegrees) * glm::scale(glm::mat4(1.0f), scale);
}

// --- shapes -----------------------------------------------------------------------------------

MeshPart roundedBox(const glm::vec3& half, float radius, int segments) {
    MeshPart m;
    // A radius above the smallest half extent would make `inner` negative and cross the grid lines
    // over. Half extents (0.5, 0.1, 0.5) with radius 0.2 give a radius of 0.1.
    radius = std::min({radius, half.x, half.y, half.z});
    if (radius <= 0.0f) segments = 0;
    const glm::vec3 inner = half - glm::vec3(radius);
    // Grid coordinates along one axis: the flat middle plus `segments` steps over each rounded edge,
    // spaced so the normals turn in equal angles.
    const auto samples = [&](float h, float in) {
        std::vector<float> s;
        if (segments == 0) return std::vector<float>{-h, h};
        // The tangent runs from 1 at i = 0 down to 0 at i = segments, so samples go from -h to
        // -in. With h 0.5, radius 0.1 and 2 segments the list is -0.5, -0.441, -0.4, 0.4, 0.441,
        // 0.5; the second loop mirrors the first.
        for (int i = 0; i <= segments; ++i) s.push_back(-in - radius * std::tan(kPi * 0.25f * (1.0f - static_cast<float>(i) / static_cast<float>(segments))));
        for (int i = segments; i >= 0; --i) s.push_back(in + radius * std::tan(kPi * 0.25f * (1.0f - static_cast<float>(i) / static_cast<float>(segments))));
        return s;
    };
    const std::vector<float> axes[3] = {samples(half.x, inner.x), samples(half.y, inner.y), samples(half.z, inner.z)};
    for (int a = 0; a < 3; ++a)
        for (int sign = -1; sign <= 1; sign += 2) {
            // Tangent axes ordered so that b × c points along the face's outward normal.
            int b = (a + 1) % 3;
            int c = (a + 2) % 3;
            // Swapping the tangent axes on the negative faces turns b × c round with the outward
            // normal, so one quad order below serves all six faces.
            if (sign < 0) std::swap(b, c);
            const std::vector<float>& sb = axes[b];
            const std::vector<float>& sc = axes[c];
            const auto base = static_cast<std::uint32_t>(m.positions.size());
            for (std::size_t j = 0; j < sc.size(); ++j)
                for (std::size_t i = 0; i < sb.size(); ++i) {
                    // The point starts on the sharp box. Clamping it to the inner box gives the
                    // nearest core point, and stepping `radius` from there along the difference
                    // rounds it. On the flat middle the difference runs along the face axis, so
                    // the point stays put; at a corner it is (r, r, r), giving the diagonal
                    // normal. Neighbouring faces compute the same position and normal along their
                    // common edge, so the shading has no seam although the vertices are separate.
                    glm::vec3 p(0.0f);
                    p[a] = static_cast<float>(sign) * half[a];
                    p[b] = sb[i];
                    p[c] = sc[j];
                    const glm::vec3 core = glm::clamp(p, -inner, inner);
                    const glm::vec3 d = p - core;
                    glm::vec3 n(0.0f);
                    n[a] = static_cast<float>(sign);
                    glm::vec3 pos = p;
                    if (segments > 0) {
                        n = safeNormalize(d, n);
                        pos = core + n * radius;
                    }
                    glm::vec2 uv;
                    // UVs use the rounded position in the box's own units. The sign factor turns
                    // one axis round on opposite faces, so a texture is not mirrored on one of
                    // them.
                    if (a == 1) uv = {pos.x, pos.z * static_cast<float>(sign)};
                    else if (a == 0) uv = {pos.z * static_cast<float>(-sign), -pos.y};
                    else uv = {pos.x * static_cast<float>(sign), -pos.y};
                    m.vertex(pos, n, uv);
                }
            // Vertices were added row by row along b, so a step of 1 moves along b and a step of w
            // moves along c.
            const auto w = static_cast<std::uint32_t>(sb.size());
            for (std::uint32_t j = 0; j + 1 < sc.size(); ++j)
                for (std::uint32_t i = 0; i + 1 < w; ++i) {
                    const std::uint32_t v0 = base + j * w + i;
                    m.quad(v0, v0 + 1, v0 + 1 + w, v0 + w);
                }
        }
    return m;
}

MeshPart cylinder(float radius, float length, int sides, bool caps) {
    // The caps are ordinary profile segments. From (0, 0) to (radius, 0) lathe() derives the
    // normal (0, -1), facing -z; the wall gets (1, 0); the way back to the axis gets (0, 1).
    // Listing the points in the reverse order would turn the surface inside out.
    return lathe(caps ? std::vector<glm::vec2>{{0, 0}, {radius, 0}, {radius, length}, {0, length}}
                      : std::vector<glm::vec2>{{radius, 0}, {radius, length}},
                 sides);
}

// Each profile segment gets its own pair of rings, so the normal can break sharply between
// segments while staying smooth around the axis. The profile has to run so that its right-hand
// side, (dy, -dx), points outwards.
MeshPart lathe(const std::vector<glm::vec2>& profile, int sides) {
    MeshPart m;
    float along = 0.0f;
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const glm::vec2 p0 = profile[i];
        const glm::vec2 p1 = profile[i + 1];
        const glm::vec2 d = p1 - p0;
        const float len = glm::length(d);
        // A segment with no length has no direction to divide by, and one lying on the axis sweeps
        // no area. Skipped segments do not advance `along` either.
        if (len <= 1e-7f || (p0.x <= 0.0f && p1.x <= 0.0f)) continue;
        const glm::vec2 nrz = glm::vec2(d.y, -d.x) / len;  // outward (radial, axial)
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        // Runs to k = sides inclusive: the last column repeats the first position but has u = 1.
        // Reusing column 0 would squeeze the whole texture backwards into the last strip.
        for (int k = 0; k <= sides; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(sides);
            const float a = t * 2.0f * kPi;
            const float c = std::cos(a);
            const float s = std::sin(a);
            const glm::vec3 n(c * nrz.x, s * nrz.x, nrz.y);
            m.vertex({c * p0.x, s * p0.x, p0.y}, n, {t, along});
            m.vertex({c * p1.x, s * p1.x, p1.y}, n, {t, along + len});
        }
        // A column holds two vertices, start ring then end ring, hence the stride of 2. A capped
        // cylinder with 8 sides gives 8 + 16 + 8 = 32 triangles, as a cap's collapsed halves are
        // left out.
        for (int k = 0; k < sides; ++k) {
            const std::uint32_t a0 = base + static_cast<std::uint32_t>(2 * k);
            const std::uint32_t b0 = a0 + 2;
            // a0, b0 on the start ring; a0 + 1, b0 + 1 on the end ring. Skip triangles that a
            // zero radius collapses.
            if (p0.x > 0.0f) m.triangle(a0, b0, b0 + 1);
            if (p1.x > 0.0f) m.triangle(a0, b0 + 1, a0 + 1);
        }
        along += len;
    }
    return m;
}

// Sums the cross products of neighbouring corners; the modulo closes the outline. The unit square
// in counter-clockwise order gives 2, in clockwise order -2, and an empty list gives 0.
float signedArea2(const std::vector<glm::vec2>& poly) {
    float a = 0.0f;
    for (std::size_t i = 0; i < poly.size(); ++i) a += cross2(poly[i], poly[(i + 1) % poly.size()]);
    return a;
}

// Cuts off one convex corner at a time until three remain, so a simple polygon with n corners
// yields n - 2 triples. In the L outline (0,0), (2,0), (2,1), (1,1), (1,2), (0,2), corner 0 is
// refused because (1,1) lies on its cut, and corner 1 gives the first triple 0, 1, 2.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& polygon) {
    std::vector<std::uint32_t> out;
    const std::size_t n = polygon.size();
    if (n < 3) return out;
    const bool ccw = signedArea2(polygon) > 0.0f;
    std::vector<std::uint32_t> ring(n);
    // The ring is held counter-clockwise whatever the input, so the tests below need one sign. A
    // clockwise square becomes 3, 2, 1, 0, and the output swaps two indices to restore the
    // caller's winding.
    for (std::size_t i = 0; i < n; ++i) ring[i] = static_cast<std::uint32_t>(ccw ? i : n - 1 - i);
    const auto inside = [](const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
        // The comparisons include zero, so a point on the ear's border blocks it too; cutting
        // there would leave an outline that touches itself.
        return cross2(b - a, p - a) >= 0.0f && cross2(c - b, p - b) >= 0.0f && cross2(a - c, p - c) >= 0.0f;
    };
    std::size_t guard = 0;
    // A pass either removes one index or ends the loop, so n - 3 passes are enough and n * n is a
    // backstop.
    while (ring.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint32_t ia = ring[(i + ring.size() - 1) % ring.size()];
            const std::uint32_t ib = ring[i];
            const std::uint32_t ic = ring[(i + 1) % ring.size()];
            const glm::vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
            if (cross2(b - a, c - b) <= 1e-12f) continue;  // reflex or flat corner
            bool empty = true;
            for (const std::uint32_t j : ring)
                if (j != ia && j != ib && j != ic && inside(polygon[j], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            if (ccw) out.insert(out.end(), {ia, ib, ic});
            else out.insert(out.end(), {ia, ic, ib});
            // Erasing invalidates the positions being walked, so the scan stops here and starts
            // over on the shorter ring.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate outline: give up on the rest rather than loop
    }
    // After an early stop more than three indices remain and nothing is added here; the triangles
    // found so far are still returned.
    if (ring.size() == 3) {
        if (ccw) out.insert(out.end(), {ring[0], ring[1], ring[2]});
        else out.insert(out.end(), {ring[0], ring[2], ring[1]});
    }
    return out;
}

namespace {

/// Walls of a closed counter-clockwise outline between two copies of it (`lo` and `hi` give each
/// outline point's 3D position at the two ends; `out2d` turns a 2D outward normal into 3D).
template <class Lo, class Hi, class Normal3>
void walls(MeshPart& m, const std::vector<glm::vec2>& loOutline, const std::vector<glm::vec2>& hiOutline, Lo lo, Hi hi,
           Normal3 normal3, float vLo, float vHi, bool smoothCurves) {
    // The two outlines must have matching points in the same order, because point i of one is
    // joined to point i of the other. Normals and u come from loOutline alone.
    const std::size_t n = loOutline.size();
    std::vector<glm::vec2> edgeNormals(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 d = loOutline[(i + 1) % n] - loOutline[i];
        const float l = glm::length(d);
        // (dy, -dx) points to the right of travel, which is outwards on a counter-clockwise
        // outline. A zero-length edge gets a placeholder, as the next edge may still read it as
        // its neighbour.
        edgeNormals[i] = l > 1e-9f ? glm::vec2(d.y, -d.x) / l : glm::vec2(0, 1);
    }
    const auto vertexNormal = [&](std::size_t edge, std::size_t neighbour) {
        const glm::vec2 a = edgeNormals[edge];
        const glm::vec2 b = edgeNormals[neighbour];
        // A dot product of 0.82 is an angle of about 35°. Arc steps of 30° (0.87) are shaded as
        // one curve, while a 45° corner (0.71) keeps a hard edge.
        if (smoothCurves && glm::dot(a, b) > 0.82f) return glm::normalize(a + b);
        return a;
    };
    float along = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const float len = glm::length(loOutline[j] - loOutline[i]);
        if (len <= 1e-9f) continue;
        const glm::vec3 ni = normal3(vertexNormal(i, (i + n - 1) % n));
        const glm::vec3 nj = normal3(vertexNormal(i, j));
        // Four fresh vertices per edge let a sharp corner hold two normals and let u grow without
        // wrapping.
        const std::uint32_t a = m.vertex(lo(loOutline[i]), ni, {along, vLo});
        const std::uint32_t b = m.vertex(hi(hiOutline[i]), ni, {along, vHi});
        const std::uint32_t c = m.vertex(hi(hiOutline[j]), nj, {along + len, vHi});
        const std::uint32_t d = m.vertex(lo(loOutline[j]), nj, {along + len, vLo});
        m.quad(a, b, c, d);
        along += len;
    }
}

// Moves each corner along its bisector so that both adjoining edges shift inwards by `by`. The
// outline must be counter-clockwise, and neighbouring points must differ because their difference
// is normalised.
std::vector<glm::vec2> inset(const std::vector<glm::vec2>& poly, float by) {
    const std::size_t n = poly.size();
    std::vector<glm::vec2> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 p = poly[(i + n - 1) % n], c = poly[i], q = poly[(i + 1) % n];
        const glm::vec2 d0 = glm::normalize(c - p), d1 = glm::normalize(q - c);
        const glm::vec2 n0(-d0.y, d0.x), n1(-d1.y, d1.x);  // inward for a counter-clockwise outline
        glm::vec2 bis = n0 + n1;
        const float l = glm::length(bis);
        bis = l > 1e-6f ? bis / l : n0;
        // The bisector step is longer than the edge shift. At a square corner the cosine is 0.707,
        // so 0.1 becomes 0.141 and the corner moves (0.1, 0.1). The floor of 0.35 limits the step
        // at needle-sharp corners to about 2.86 times `by`.
        const float cosHalf = std::max(0.35f, glm::dot(bis, n0));
        out[i] = c + bis * (by / cosHalf);
    }
    return out;
}

}  // namespace

MeshPart extrudeSide(const std::vector<glm::vec2>& outlineZY, float halfWidth, float chamfer) {
    MeshPart m;
    std::vector<glm::vec2> poly = outlineZY;
    // walls() and inset() both rely on counter-clockwise order, so the outline is turned before
    // either sees it.
    if (signedArea2(poly) < 0.0f) std::reverse(poly.begin(), poly.end());
    // Keeps at least a tenth of the half width as a straight rim: halfWidth 0.02 with chamfer 0.05
    // becomes 0.018, leaving a rim of 0.002.
    chamfer = std::clamp(chamfer, 0.0f, halfWidth * 0.9f);
    const std::vector<glm::vec2> capPoly = chamfer > 0.0f ? inset(poly, chamfer) : poly;
    const float rim = halfWidth - chamfer;
    // 2D (z, y) → 3D (x, y, z). A counter-clockwise outline in (z, y) has outward normal (dy, −dz)
    // in (z, y) coordinates.
    const auto at = [](float x) { return [x](const glm::vec2& q) { return glm::vec3(x, q.y, q.x); }; };
    const auto normal3 = [](const glm::vec2& n) { return glm::vec3(0.0f, n.y, n.x); };
    // Each wall quad runs from the −x copy of an edge to the +x copy, which faces out for a
    // counter-clockwise outline.
    walls(m, poly, poly, at(-rim), at(rim), normal3, -rim, rim, true);
    if (chamfer > 0.0f) {
        // The chamfer goes as far inwards as it goes sideways, a 45° slope, so its normal mixes
        // outward and sideways parts equally (cos 45°).
        const float k = 0.7071f;
        walls(m, poly, capPoly, at(rim), at(halfWidth), [&](const glm::vec2& n) { return glm::normalize(normal3(n) * k + glm::vec3(k, 0, 0)); },
              rim, halfWidth, true);
        // The inset outline comes first on this side because walls() expects `lo` at the smaller
        // x. Passing the outlines as in the call above would turn these faces inwards.
        walls(m, capPoly, poly, at(-halfWidth), at(-rim), [&](const glm::vec2& n) { return glm::normalize(normal3(n) * k - glm::vec3(k, 0, 0)); },
              -halfWidth, -rim, true);
    }
    // One triangulation serves both caps, as they have the same outline. The caps still get their
    // own vertices, because their normals differ from those of the walls.
    const std::vector<std::uint32_t> tris = triangulate(capPoly);
    for (int side = -1; side <= 1; side += 2) {
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        for (const glm::vec2& q : capPoly)
            m.vertex({static_cast<float>(side) * halfWidth, q.y, q.x}, {static_cast<float>(side), 0, 0},
                     {q.x * static_cast<float>(-side), -q.y});
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            // Counter-clockwise in (z, y) faces −x.
            if (side < 0) m.triangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
            else m.triangle(base + tris[t], base + tris[t + 2], base + tris[t + 1]);
        }
    }
    return m;
}

MeshPart extrudeUp(const std::vector<glm::vec2>& outlineXZ, float height) {
    // Extrude the plan as if it were a side view, then turn (x, y, z) → (z, x, y): the outline's
    // first coordinate lands on x, its second on z and the extrusion on y.
    const MeshPart side = extrudeSide(outlineXZ, height * 0.5f);
    glm::mat4 turn(0.0f);
    turn[0] = glm::vec4(0, 1, 0, 0);  // old x → new y
    turn[1] = glm::vec4(0, 0, 1, 0);  // old y → new z
    turn[2] = glm::vec4(1, 0, 0, 0);  // old z → new x
    // Lifts the extrusion from -height/2…height/2 to 0…height. With height 2, outline point (0.3,
    // 0.7) on the +x cap is (1, 0.7, 0.3) and lands at (0.3, 2, 0.7). The axes are cycled, not
    // mirrored, so append() keeps the triangle order.
    turn[3] = glm::vec4(0, height * 0.5f, 0, 1);
    MeshPart m;
    m.append(side, turn);
    return m;
}

namespace {

// The exponent e shapes the body: 1 gives an ellipsoid, and smaller values swell it towards a box.
// At 45° the cosine 0.707 becomes 0.856 with e = 0.45. Half extents must not be zero, since the
// normals divide by them.
MeshPart superEllipsoid(const glm::vec3& half, int rings, int sides, float e, float flatBottom) {
    MeshPart m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = -kPi * 0.5f + kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= sides; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sides);
            const float cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
            glm::vec3 p(half.x * signedPow(cp, e) * signedPow(ct, e), half.y * signedPow(sp, e), half.z * signedPow(cp, e) * signedPow(st, e));
            // The normal follows the surface gradient, hence the exponent 2 - e and the division
            // by the half extents; reusing the position's direction would shade flattened sides
            // wrongly.
            glm::vec3 n(signedPow(cp, 2.0f - e) * signedPow(ct, 2.0f - e) / half.x, signedPow(sp, 2.0f - e) / half.y,
                        signedPow(cp, 2.0f - e) * signedPow(st, 2.0f - e) / half.z);
            if (p.y < 0.0f) {
                // The lower half is squashed: half.y 0.1 with flatBottom 0.5 spans -0.05 to 0.1.
                // Normals scale the opposite way, and the floor of 0.05 keeps a flatBottom of 0
                // from dividing by zero.
                p.y *= flatBottom;
                n.y /= std::max(flatBottom, 0.05f);
            }
            m.vertex(p, safeNormalize(n, glm::vec3(0, sp < 0 ? -1.0f : 1.0f, 0)), {static_cast<float>(s) / static_cast<float>(sides), static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const auto w = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(sides); ++s) {
            const std::uint32_t a = r * w + s;
            // Rising phi then rising theta: (x, z) turn from +x towards +z, which faces out only
            // with this order in a right-handed frame.
            if (r > 0) m.triangle(a, a + w, a + 1);
            // At either pole a whole row sits on one spot, so one triangle of each quad collapses
            // and is left out. With 4 rings and 8 sides, 8 + 16 + 16 + 8 = 48 triangles remain.
            if (r + 1 < static_cast<std::uint32_t>(rings)) m.triangle(a + 1, a + w, a + w + 1);
        }
    return m;
}

}  // namespace

MeshPart pillow(const glm::vec3& half, int rings, int sides, float flatBottom) {
    return superEllipsoid(half, rings, sides, 0.45f, flatBottom);
}

MeshPart ellipsoid(const glm::vec3& half, int rings, int sides) { return superEllipsoid(half, rings, sides, 1.0f, 1.0f); }

// Places a ring of sides + 1 vertices at each path point and joins neighbouring rings. Fewer than
// two points give an empty part, as there is no direction to follow.
MeshPart tube(const std::vector<glm::vec3>& path, float radius, int sides, bool caps) {
    MeshPart m;
    const std::size_t n = path.size();
    if (n < 2) return m;
    std::vector<glm::vec3> tangents(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 a = path[i > 0 ? i - 1 : 0];
        const glm::vec3 b = path[i + 1 < n ? i + 1 : n - 1];
        // An inner point takes the direction between its two neighbours, which tilts its ring
        // halfway into the bend; the end points use their single segment.
        tangents[i] = safeNormalize(b - a, glm::vec3(0, 0, 1));
    }
    // The starting vector must not run along the tube, or removing the tangent part would leave
    // almost nothing to normalise. A steep first segment therefore starts from x instead of y.
    glm::vec3 normal = std::abs(tangents[0].y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    normal = glm::normalize(normal - tangents[0] * glm::dot(normal, tangents[0]));
    float along = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            // Carries the previous ring's normal on and removes its part along the new tangent, so
            // rings do not twist against each other. For a path going +x and then +y, the normal
            // turns from (0, 1, 0) through (-0.707, 0.707, 0) to (-1, 0, 0).
            normal = safeNormalize(normal - tangents[i] * glm::dot(normal, tangents[i]), normal);
            along += glm::length(path[i] - path[i - 1]);
        }
        const glm::vec3 binormal = glm::cross(tangents[i], normal);
        for (int k = 0; k <= sides; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
            const glm::vec3 dir = normal * std::cos(a) + binormal * std::sin(a);
            m.vertex(path[i] + dir * radius, dir, {static_cast<float>(k) / static_cast<float>(sides), along});
        }
    }
    const auto w = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(sides); ++k) {
            const std::uint32_t a = i * w + k;
            // dir turns from normal to binormal = tangent × normal, so (around, along) faces out.
            m.quad(a, a + 1, a + w + 1, a + w);
        }
    if (caps)
        for (int end = 0; end < 2; ++end) {
            const std::size_t i = end == 0 ? 0 : n - 1;
            // The caps need copies of the end rings, because these normals point along the path
            // and not outwards from it.
            const glm::vec3 out = end == 0 ? -tangents[i] : tangents[i];
            const std::uint32_t centre = m.vertex(path[i], out, {0.5f, 0.5f});
            const auto ring = static_cast<std::uint32_t>(m.positions.size());
            // The tube's rings were added first, so ring i starts at i * w. The argument refers
            // into the array that vertex() grows, so vertex() must push the position before
            // touching it in any other way.
            for (int k = 0; k <= sides; ++k)
                m.vertex(m.positions[static_cast<std::size_t>(i) * w + static_cast<std::size_t>(k)], out, {0.5f, 0.5f});
            for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(sides); ++k) {
                // Seen from outside, the start ring turns the other way round, so its fan swaps
                // two corners.
                if (end == 0) m.triangle(centre, ring + k + 1, ring + k);
                else m.triangle(centre, ring + k, ring + k + 1);
            }
        }
    return m;
}

// Adds steps + 1 points, both ends included, and needs at least one step. From 0 to 90 degrees in
// 2 steps with radius 1 gives (1, 0), (0.707, 0.707), (0, 1). With toDeg below fromDeg the arc
// runs clockwise.
void appendArc(std::vector<glm::vec2>& outline, const glm::vec2& centre, float radius, float fromDeg, float toDeg, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps));
        outline.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
}
