// platform/render/ModelLevels.cpp — a model's coarser levels of detail, made once at load with
// meshoptimizer's simplifier (its headers stay in this file).
//
// Each submesh is simplified on its own, so materials keep their borders; the coarse indices are
// appended to the model's one index array, with copies of the vertices they use (skin weights
// included) in a run of their own at the end of the vertex array; a level's submeshes lie one
// after another. A level that the simplifier cannot shrink by a useful amount (a crate of a few
// dozen triangles) is left out: the renderer then uses the coarsest level it has. A skinned
// figure also gets a farthest level and a depth-only shadow caster, each simplified as one
// surface across its parts.
#include <meshoptimizer.h>

#include <algorithm>
#include <unordered_map>

#include "platform/render/ModelAsset.h"

namespace {

/// Fraction of the full triangle count each coarser level aims for, and the error it may accept
/// (relative to the model's size).
struct LevelGoal {
    float fraction;
    float error;
};
constexpr LevelGoal kGoals[] = {{0.4f, 0.02f}, {0.15f, 0.05f}, {0.06f, 0.12f}};
/// A figure's farthest level aims for the full triangle count divided by [1], and no fewer than
/// [0] triangles.
constexpr std::size_t kFarTriangles[] = {64, 40};
/// A figure's shadow caster aims for the full triangle count divided by [1], and no fewer than
/// [0] triangles (at a 64th, the grid simplifier took the hands and forearms off).
constexpr std::size_t kCasterTriangles[] = {48, 32};
/// Below this a rigid model keeps its one level.
constexpr std::uint32_t kRigidLevelsFrom = 4000;

/// The whole figure's triangles (every part of the full level) simplified as one surface, aiming
/// for `goal` (kFarTriangles, kCasterTriangles). `merged` gets the full level's indices with the
/// vertices that share a position made one, `out` the simplified triangles' indices, `first` the
/// full level's first index. Returns out's index count: 0 when the figure is already near the
/// goal or the simplifier gave nothing.
std::size_t simplifyAsOneSurface(const ModelAsset& model, const std::size_t (&goal)[2], std::vector<std::uint32_t>& merged,
                                 std::vector<std::uint32_t>& out, std::uint32_t& first) {
    const ModelLod& full = model.lods.front();
    first = full.submeshes.front().firstIndex;
    const std::uint32_t count = full.submeshes.back().firstIndex + full.submeshes.back().indexCount - first;
    const std::size_t target = std::max<std::size_t>(goal[0] * 3, count / goal[1] / 3 * 3);
    if (count < target * 2) return 0;
    merged.resize(count);
    out.resize(count);
    meshopt_generateShadowIndexBuffer(merged.data(), model.indices.data() + first, count, model.vertices.front().position,
                                      model.vertices.size(), sizeof(float) * 3, sizeof(ModelVertex));
    return meshopt_simplifySloppy(out.data(), merged.data(), count, model.vertices.front().position,
                                  model.vertices.size(), sizeof(ModelVertex), target, 1.0f, nullptr);
}

}  // namespace

void ModelAsset::compactVertices(ModelLod& level) {
    // The vertices the level's triangles use, copied in order of first use to the end of the
    // vertex array and the level's indices pointed at the copies: a coarse level's draw then
    // fetches a short run of neighbouring vertices instead of a tenth of the full model's
    // scattered over all of it (the software rasteriser transforms vertices on one thread).
    if (level.submeshes.empty()) return;
    const std::uint32_t first = level.submeshes.front().firstIndex;
    const ModelSubmesh& last = level.submeshes.back();
    const std::uint32_t end = last.firstIndex + last.indexCount;
    constexpr std::uint32_t kUnmapped = ~0u;
    std::vector<std::uint32_t> remap(vertices.size(), kUnmapped);
    const std::size_t base = vertices.size();
    for (std::uint32_t i = first; i < end; ++i) {
        std::uint32_t& to = remap[indices[i]];
        if (to == kUnmapped) {
            to = std::uint32_t(vertices.size());
            vertices.push_back(vertices[indices[i]]);
        }
        indices[i] = to;
    }
    level.firstVertex = std::uint32_t(base);
    level.vertexCount = std::uint32_t(vertices.size() - base);
}

void ModelAsset::buildLevelsOfDetail() {
    if (lods.size() != 1 || vertices.empty()) return;
    // A rigid prop of a couple of thousand triangles is built of many small closed pieces (the
    // bags of a sandbag wall, a fence's boards): edge collapses at an error of a few percent of
    // its size take each piece apart into shards that read as noise however far off, and the
    // triangles saved are few. Figures and weapons (skinned or with moving parts) and big
    // meshes get all their levels; a small rigid prop only the first, whose error stays within
    // a couple of percent and which still halves what it costs far off.
    const bool smallRigid = boneCount == 0 && lods.front().triangles < kRigidLevelsFrom;
    for (const ModelSubmesh& sub : lods.front().submeshes)
        meshopt_optimizeVertexCache(indices.data() + sub.firstIndex, indices.data() + sub.firstIndex, sub.indexCount,
                                    vertices.size());
    std::vector<std::uint32_t> scratch, sloppy;
    for (const LevelGoal& goal : kGoals) {
        // A small rigid prop gets the first, gentle level only (see above).
        if (smallRigid && &goal != &kGoals[0]) break;
        const ModelLod& finer = lods.back();
        ModelLod level;
        for (std::size_t k = 0; k < lods.front().submeshes.size(); ++k) {
            const ModelSubmesh& sub = lods.front().submeshes[k];
            const std::size_t target = std::max<std::size_t>(3, std::size_t(float(sub.indexCount) * goal.fraction) / 3 * 3);
            scratch.resize(sub.indexCount);
            std::size_t count = meshopt_simplify(scratch.data(), indices.data() + sub.firstIndex, sub.indexCount,
                                                 vertices.front().position, vertices.size(), sizeof(ModelVertex),
                                                 target, goal.error, 0, nullptr);
            // Where edge collapses stop short (seams between parts, borders of torn cloth), the
            // grid simplifier reaches the count on parts of some size; these levels are only seen
            // a few pixels tall. A result that lost nearly everything is not taken.
            if (count > target + target / 2 && sub.indexCount >= 600) {
                sloppy.resize(sub.indexCount);
                const std::size_t n = meshopt_simplifySloppy(sloppy.data(), indices.data() + sub.firstIndex,
                                                             sub.indexCount, vertices.front().position, vertices.size(),
                                                             sizeof(ModelVertex), target, 1.0f, nullptr);
                if (n >= target / 4 && n > 0) {
                    scratch.swap(sloppy);
                    count = n;
                }
            }
            // A part never vanishes (a crate's box is as much of it as its battens): one the
            // simplifier would take away keeps its finer triangles.
            if (count == 0) {
                const ModelSubmesh& f = finer.submeshes[k];
                count = f.indexCount;
                scratch.assign(indices.begin() + std::ptrdiff_t(f.firstIndex),
                               indices.begin() + std::ptrdiff_t(f.firstIndex + f.indexCount));
            }
            // Reordered for the post-transform cache: a software rasteriser shades each vertex a
            // triangle references unless it was shaded just before.
            meshopt_optimizeVertexCache(scratch.data(), scratch.data(), count, vertices.size());
            ModelSubmesh out{sub.material, std::uint32_t(indices.size()), std::uint32_t(count)};
            indices.insert(indices.end(), scratch.begin(), scratch.begin() + std::ptrdiff_t(count));
            level.triangles += out.indexCount / 3;
            level.submeshes.push_back(out);
        }
        // Less than a fifth saved is not worth a level.
        if (float(level.triangles) > float(finer.triangles) * 0.8f) {
            indices.resize(level.submeshes.empty() ? indices.size() : level.submeshes.front().firstIndex);
            break;
        }
        compactVertices(level);
        lods.push_back(std::move(level));
    }
    if (boneCount > 0) {
        buildFarLevel();
        buildShadowCaster();
    }
}

void ModelAsset::buildFarLevel() {
    // Part by part, the simplifiers stop at a few hundred triangles (every part keeps a handful,
    // and the grid cannot shrink the small ones); a figure a few dozen pixels tall needs fewer.
    // The whole figure is simplified as one surface (vertices that share a position are one),
    // then each triangle goes back to a part: the first whose vertices it has at all three
    // corners (then it keeps that part's texture coordinates), else its first corner's.
    const ModelLod& full = lods.front();
    const ModelLod& coarsest = lods.back();
    if (lods.size() < 3 || full.submeshes.empty()) return;
    std::vector<std::uint32_t> merged, out;
    std::uint32_t first = 0;
    const std::size_t n = simplifyAsOneSurface(*this, kFarTriangles, merged, out, first);
    if (n == 0 || float(n / 3) > float(coarsest.triangles) * 0.7f) return;
    // (position's vertex, part) → that part's vertex at the position.
    const std::size_t parts = full.submeshes.size();
    std::unordered_map<std::uint64_t, std::uint32_t> partVertex;
    auto key = [&](std::uint32_t v, std::size_t k) { return std::uint64_t(v) * parts + k; };
    for (std::size_t k = 0; k < parts; ++k) {
        const ModelSubmesh& sub = full.submeshes[k];
        for (std::uint32_t i = sub.firstIndex; i < sub.firstIndex + sub.indexCount; ++i)
            partVertex.emplace(key(merged[i - first], k), indices[i]);
    }
    std::vector<std::vector<std::uint32_t>> byPart(parts);
    for (std::size_t t = 0; t + 2 < n; t += 3) {
        std::size_t part = parts;
        for (std::size_t k = 0; k < parts && part == parts; ++k)
            if (partVertex.count(key(out[t], k)) && partVertex.count(key(out[t + 1], k)) && partVertex.count(key(out[t + 2], k)))
                part = k;
        for (std::size_t k = 0; k < parts && part == parts; ++k)
            if (partVertex.count(key(out[t], k))) part = k;
        if (part == parts) part = 0;
        for (int c = 0; c < 3; ++c) {
            const auto it = partVertex.find(key(out[t + std::size_t(c)], part));
            byPart[part].push_back(it != partVertex.end() ? it->second : out[t + std::size_t(c)]);
        }
    }
    ModelLod level;
    for (std::size_t k = 0; k < parts; ++k) {
        std::vector<std::uint32_t>& tris = byPart[k];
        // A part never vanishes: one the whole-figure pass left nothing of keeps the coarsest
        // level's triangles.
        if (tris.empty()) {
            const ModelSubmesh& c = coarsest.submeshes[k];
            tris.assign(indices.begin() + std::ptrdiff_t(c.firstIndex),
                        indices.begin() + std::ptrdiff_t(c.firstIndex + c.indexCount));
        }
        meshopt_optimizeVertexCache(tris.data(), tris.data(), tris.size(), vertices.size());
        ModelSubmesh sub{full.submeshes[k].material, std::uint32_t(indices.size()), std::uint32_t(tris.size())};
        indices.insert(indices.end(), tris.begin(), tris.end());
        level.triangles += sub.indexCount / 3;
        level.submeshes.push_back(sub);
    }
    if (float(level.triangles) > float(coarsest.triangles) * 0.8f) {
        indices.resize(level.submeshes.front().firstIndex);
        return;
    }
    compactVertices(level);
    lods.push_back(std::move(level));
}

void ModelAsset::buildShadowCaster() {
    // Depth has no materials and no seams: vertices that share a position become one, and the
    // whole figure is simplified as one surface, far below what its coloured levels reach part
    // by part. Edge collapses stop early on these figures (the borders of cut regions: torn
    // cloth, wounds), so the grid simplifier makes it; at the target's density it keeps the
    // limbs, and a shadow a few texels across does not show its blocky outline.
    if (lods.front().submeshes.empty()) return;
    // A model of a few dozen triangles is its own caster (0 triangles back).
    std::vector<std::uint32_t> merged, out;
    std::uint32_t first = 0;
    const std::size_t n = simplifyAsOneSurface(*this, kCasterTriangles, merged, out, first);
    // Not worth a caster of its own unless a fifth below the coarsest level.
    if (n == 0 || float(n / 3) > float(lods.back().triangles) * 0.8f) return;
    meshopt_optimizeVertexCache(out.data(), out.data(), n, vertices.size());
    ModelLod caster;
    caster.submeshes.push_back({0, std::uint32_t(indices.size()), std::uint32_t(n)});
    caster.triangles = std::uint32_t(n / 3);
    indices.insert(indices.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
    compactVertices(caster);
    shadowCaster = std::move(caster);
}
