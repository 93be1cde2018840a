// tools/assetgen/HumanBody.cpp — parts → field → surface → decimated, skinned, split mesh.
#include "tools/assetgen/HumanBody.h"

#include "tools/assetgen/HumanNoise.h"
#include "tools/assetgen/HumanRig.h"
#include "tools/assetgen/ImplicitSurface.h"
#include "tools/assetgen/MeshBuilder.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace human {

// Turns a plan of ellipsoids and rounded cones, each tied to a bone, into skinned triangle meshes,
// one per surface kind. buildBody merges the parts into a distance grid, carves and roughens it,
// extracts a surface and thins it out. skinWeights then measures the surviving vertices against
// the same parts, and keepFour cuts each vertex to four bones. Part distances therefore decide
// both shape and skinning, so moving a part changes both. Last, whole triangles are sorted into
// surfaces and given texture coordinates.
float Part::distance(const glm::vec3& p) const {
    return ellipsoid ? sdf::ellipsoid(p, a, radii) : sdf::roundCone(p, a, b, r1, r2);
}

// The box around the two end spheres also holds the cone between them. With a at height 0, r1 0.1,
// b at height 1 and r2 0.05, y runs from -0.1 to 1.05. Blending is not included.
void Part::bounds(glm::vec3& lo, glm::vec3& hi) const {
    if (ellipsoid) {
        lo = a - radii;
        hi = a + radii;
    } else {
        lo = glm::min(a - glm::vec3(r1), b - glm::vec3(r2));
        hi = glm::max(a + glm::vec3(r1), b + glm::vec3(r2));
    }
}

Part cone(int bone, glm::vec3 a, glm::vec3 b, float r1, float r2, float blend) {
    Part p;
    p.bone = bone;
    p.a = a;
    p.b = b;
    p.r1 = r1;
    p.r2 = r2;
    p.blend = blend;
    return p;
}

// The centre is kept in a; b, r1 and r2 are not read for an ellipsoid.
Part blob(int bone, glm::vec3 centre, glm::vec3 radii, float blend) {
    Part p;
    p.bone = bone;
    p.ellipsoid = true;
    p.a = centre;
    p.radii = radii;
    p.blend = blend;
    return p;
}

namespace {

// Kinds listed here are raised by the cloth thickness; the others get skin relief instead.
bool isCloth(Surface s) { return s == Surface::Shirt || s == Surface::Trousers || s == Surface::Shoes; }

/// Bones that may share a vertex with bone b: itself, its parent and its children. Keeps a thigh
/// from pulling on the other thigh, or an arm on the hips it hangs beside.
bool related(int a, int b) {
    const auto& sk = skeleton();
    return a == b || sk[static_cast<std::size_t>(a)].parent == b || sk[static_cast<std::size_t>(b)].parent == a;
}

// One weight per bone, not normalised until the smoothing passes or keepFour divide by the sum.
struct Influence {
    std::array<float, BoneCount> w{};
};

// Finds each bone's nearest part for every vertex, and the nearest part overall, whose bone owns
// the vertex. The plan needs at least one part, because dominantPart is used as an index right
// away.
std::vector<Influence> skinWeights(const BodyPlan& plan, const gltf::Primitive& mesh, std::vector<int>& dominantPart) {
    const std::size_t n = mesh.positions.size();
    std::vector<Influence> out(n);
    dominantPart.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::array<float, BoneCount> nearest;
        nearest.fill(1e9f);
        float best = 1e9f;
        for (std::size_t k = 0; k < plan.parts.size(); ++k) {
            const Part& part = plan.parts[k];
            const float d = part.distance(mesh.positions[i]);
            // The strict comparison gives a tie to the part that comes first in the plan.
            if (d < best) {
                best = d;
                dominantPart[i] = static_cast<int>(k);
            }
            nearest[static_cast<std::size_t>(part.bone)] = std::min(nearest[static_cast<std::size_t>(part.bone)], d);
        }
        const int owner = plan.parts[static_cast<std::size_t>(dominantPart[i])].bone;
        // The weight depends on how much farther a bone is than the owner. The owner gets 1, a
        // related bone 0.014 farther about 0.37, and one 0.042 farther about 0.05. The 1e8 test
        // leaves out bones that have no part.
        for (int b = 0; b < BoneCount; ++b)
            if (related(owner, b) && nearest[static_cast<std::size_t>(b)] < 1e8f)
                out[i].w[static_cast<std::size_t>(b)] = std::exp(-(nearest[static_cast<std::size_t>(b)] - best) / 0.014f);
    }
    return out;
}

void keepFour(Influence& inf, glm::u16vec4& joints, glm::vec4& weights) {
    std::array<int, BoneCount> order{};
    for (int b = 0; b < BoneCount; ++b) order[static_cast<std::size_t>(b)] = b;
    // The stable sort breaks ties by bone number, so equal weights give the same choice on each
    // run.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return inf.w[static_cast<std::size_t>(a)] > inf.w[static_cast<std::size_t>(b)]; });
    float sum = 0;
    for (int k = 0; k < 4; ++k) sum += inf.w[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    joints = glm::u16vec4(0);
    weights = glm::vec4(0.0f);
    // Tiny weights are noise on the GPU and cost a palette fetch: drop below 1 %.
    for (int k = 0; k < 4; ++k) {
        const int b = order[static_cast<std::size_t>(k)];
        const float w = sum > 0 ? inf.w[static_cast<std::size_t>(b)] / sum : (k == 0 ? 1.0f : 0.0f);
        // The strongest bone is always kept, so the total below cannot be zero. Skipped slots stay
        // at joint 0 with weight 0.
        if (w < 0.01f && k > 0) continue;
        joints[k] = static_cast<std::uint16_t>(b);
        weights[k] = w;
    }
    // Makes up for dropped weights: 0.6, 0.3, 0.095 and 0.005 lose the last and are divided by
    // 0.995.
    const float total = weights.x + weights.y + weights.z + weights.w;
    weights /= total;
}

}  // namespace

// The stages must keep their order: relief needs the finished field, weights need the final
// vertices, and the split needs both weights and nearest parts. The plan must hold at least one
// part, or the box stays inside out.
BodyMesh buildBody(const BodyPlan& plan) {
    // --- the field
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Part& p : plan.parts) {
        glm::vec3 a, b;
        p.bounds(a, b);
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
    }
    // Leaves room for the raised cloth and relief, plus three cells, so that the surface does not
    // run into the edge of the grid.
    const float margin = plan.cell * 3 + plan.clothThickness + 0.03f;
    sdf::Grid grid(lo - glm::vec3(margin), hi + glm::vec3(margin), plan.cell);
    for (const Part& p : plan.parts) {
        glm::vec3 a, b;
        p.bounds(a, b);
        grid.unite(a, b, p.blend, [&p](const glm::vec3& q) { return p.distance(q); });
    }
    // Carving follows all the unions, otherwise a later part could fill a hollow again.
    for (const Carve& c : plan.carves)
        grid.subtract(c.centre - c.radii, c.centre + c.radii, c.blend,
                      [&c](const glm::vec3& q) { return sdf::ellipsoid(q, c.centre, c.radii); });
    // Clothes stand off the skin; both get a little relief; the soles are flat.
    const std::uint32_t seed = plan.seed;
    grid.apply(lo - glm::vec3(margin), hi + glm::vec3(margin), [&](float& d, const glm::vec3& q) {
        // Only samples near the surface are altered, which saves noise work elsewhere. The cloth
        // offset and folds must stay under 0.03 together, or the raised surface would leave this
        // band.
        if (std::abs(d) < 0.03f) {
            const Surface s = plan.coverAt ? plan.coverAt(q) : Surface::Skin;
            // Lowering the distance moves the surface outwards: without folds, 0.008 under a
            // thickness of 0.01 becomes -0.002, now inside. The lower y frequency makes folds
            // twice as long vertically as they are wide.
            if (isCloth(s)) d -= plan.clothThickness + plan.clothFolds * fbm3(q * glm::vec3(18, 9, 18), 2, seed + 7);
            else d -= plan.skinLumps * fbm3(q * 30.0f, 2, seed + 3);
        }
        // Cuts away everything below y = 0, after the relief so that noise cannot roughen the cut.
        d = std::max(d, -q.y);
    });

    // --- the surface, smoothed and decimated
    gltf::Primitive dense = grid.surfaceNets();
    meshkit::smooth(dense, 4, 0.5f, true);
    // The simplifier may need room for as many indices as it was given; the array is then cut to
    // the count it returns.
    std::vector<unsigned int> simplified(dense.indices.size());
    const std::size_t target = static_cast<std::size_t>(plan.targetTriangles) * 3;
    simplified.resize(meshopt_simplify(simplified.data(), dense.indices.data(), dense.indices.size(), &dense.positions[0].x,
                                       dense.positions.size(), sizeof(glm::vec3), target, 0.05f, 0, nullptr));
    // Allows 10 % over target: for 5000 triangles, 15000 indices, the second pass starts above
    // 16500.
    if (simplified.size() > target * 11 / 10) {
        // The error bound stopped it early (thin parts): let go of topology, as meshoptimizer allows.
        std::vector<unsigned int> sloppy(simplified.size());
        sloppy.resize(meshopt_simplifySloppy(sloppy.data(), simplified.data(), simplified.size(), &dense.positions[0].x,
                                             dense.positions.size(), sizeof(glm::vec3), target, 0.05f, nullptr));
        simplified.swap(sloppy);
    }
    gltf::Primitive mesh;
    // Drops vertices the simplified triangles no longer use and numbers the rest by first use: 7,
    // 2, 7 becomes 0, 1, 0 with two positions copied.
    std::vector<std::uint32_t> remap(dense.positions.size(), UINT32_MAX);
    for (unsigned int i : simplified) {
        if (remap[i] == UINT32_MAX) {
            remap[i] = static_cast<std::uint32_t>(mesh.positions.size());
            mesh.positions.push_back(dense.positions[i]);
        }
        mesh.indices.push_back(remap[i]);
    }
    meshkit::recomputeNormals(mesh);

    // --- weights, smoothed over the surface, then at most four per vertex
    std::vector<int> dominant;
    std::vector<Influence> influence = skinWeights(plan, mesh, dominant);
    {
        // Each edge is entered in both directions. An edge shared by two triangles is listed twice
        // at both ends, so on a closed surface the neighbours still count equally.
        std::vector<std::vector<std::uint32_t>> nb(mesh.positions.size());
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                nb[mesh.indices[t + static_cast<std::size_t>(k)]].push_back(mesh.indices[t + static_cast<std::size_t>((k + 1) % 3)]);
                nb[mesh.indices[t + static_cast<std::size_t>((k + 1) % 3)]].push_back(mesh.indices[t + static_cast<std::size_t>(k)]);
            }
        for (int it = 0; it < 2; ++it) {
            // Results go to a copy, so each vertex reads the previous pass and the vertex order
            // has no effect.
            std::vector<Influence> next = influence;
            for (std::size_t i = 0; i < nb.size(); ++i) {
                if (nb[i].empty()) continue;
                float sum = 0;
                for (float w : influence[i].w) sum += w;
                Influence avg{};
                for (std::uint32_t j : nb[i]) {
                    // Each neighbour is scaled to a sum of 1 before averaging, so one with several
                    // strong bones does not outweigh the others.
                    float sj = 0;
                    for (float w : influence[j].w) sj += w;
                    for (int b = 0; b < BoneCount; ++b)
                        avg.w[static_cast<std::size_t>(b)] += influence[j].w[static_cast<std::size_t>(b)] / (sj > 0 ? sj : 1.0f);
                }
                // Half the vertex's own weights and half its neighbours' mean. This can bring in a
                // bone that related() had ruled out for the vertex itself.
                for (int b = 0; b < BoneCount; ++b)
                    next[i].w[static_cast<std::size_t>(b)] = 0.5f * influence[i].w[static_cast<std::size_t>(b)] / (sum > 0 ? sum : 1.0f) +
                                                             0.5f * avg.w[static_cast<std::size_t>(b)] / static_cast<float>(nb[i].size());
            }
            influence.swap(next);
        }
    }
    mesh.joints.resize(mesh.positions.size());
    mesh.weights.resize(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) keepFour(influence[i], mesh.joints[i], mesh.weights[i]);

    // --- surfaces per triangle, then one primitive per surface with box-projected UVs (vertices
    // are split where the projection axis or the surface changes, so no triangle's texture smears)
    BodyMesh out;
    std::map<std::uint64_t, std::uint32_t> vertexOf[kSurfaceCount];
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t id[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        const glm::vec3 c = (mesh.positions[id[0]] + mesh.positions[id[1]] + mesh.positions[id[2]]) / 3.0f;
        int votes[3] = {dominant[id[0]], dominant[id[1]], dominant[id[2]]};
        // The flags add up as numbers, so two of the three corners must lie nearest to bone parts.
        const bool boneVote = plan.parts[static_cast<std::size_t>(votes[0])].bone_surface +
                                  plan.parts[static_cast<std::size_t>(votes[1])].bone_surface +
                                  plan.parts[static_cast<std::size_t>(votes[2])].bone_surface >= 2;
        // Later tests win: the cover is replaced by flesh inside a wound's radius w, and bone
        // replaces both.
        Surface s = plan.coverAt ? plan.coverAt(c) : Surface::Skin;
        for (const glm::vec4& w : plan.wounds)
            if (glm::length(c - glm::vec3(w)) < w.w) s = Surface::Flesh;
        if (boneVote) s = Surface::Bone;
        // The cross product need not be normalised, as only its components are compared. The
        // largest picks the projection axis; ties go to x, then y.
        const glm::vec3 fn = glm::abs(glm::cross(mesh.positions[id[1]] - mesh.positions[id[0]], mesh.positions[id[2]] - mesh.positions[id[0]]));
        const int axis = fn.x >= fn.y && fn.x >= fn.z ? 0 : fn.y >= fn.z ? 1 : 2;
        const int si = static_cast<int>(s);
        gltf::Primitive& prim = out[static_cast<std::size_t>(si)];
        const float scale = 1.0f / plan.metresPerTile[static_cast<std::size_t>(si)];
        for (std::uint32_t v : id) {
            // The axis is 0 to 2 and fits below the factor of 4, so keys cannot collide: vertex 5
            // on axis 2 gives 22. The surface needs no place in the key because each has its own
            // map.
            const std::uint64_t key = static_cast<std::uint64_t>(v) * 4u + static_cast<std::uint64_t>(axis);
            auto [it, fresh] = vertexOf[si].try_emplace(key, static_cast<std::uint32_t>(prim.positions.size()));
            if (fresh) {
                const glm::vec3 p = mesh.positions[v];
                prim.positions.push_back(p);
                prim.normals.push_back(mesh.normals[v]);
                prim.joints.push_back(mesh.joints[v]);
                prim.weights.push_back(mesh.weights[v]);
                // Height is negated because v grows downwards in the image, which keeps textures
                // upright on the sides.
                const glm::vec2 uv = axis == 0 ? glm::vec2(p.z, -p.y) : axis == 1 ? glm::vec2(p.x, p.z) : glm::vec2(p.x, -p.y);
                prim.uvs.push_back(uv * scale);
            }
            prim.indices.push_back(it->second);
        }
    }
    // Reorders triangles in place and leaves the vertices alone. A surface that received no
    // triangles stays an empty primitive, which gltf::validate refuses, so it must be left out of
    // a Document.
    for (gltf::Primitive& prim : out) {
        meshopt_optimizeVertexCache(prim.indices.data(), prim.indices.data(), prim.indices.size(), prim.positions.size());
    }
    return out;
}

}  // namespace human
