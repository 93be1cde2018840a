// platform/render/ModelLevels.cpp — a model's coarser levels of detail, made once at load with
// meshoptimizer's simplifier (its headers stay in this file).
//
// Each submesh is simplified on its own, so materials keep their borders; the coarse indices are
// appended to the model's one index array and share its vertices (skin weights included), so a
// level costs indices only. A level that the simplifier cannot shrink by a useful amount (a crate
// of twelve triangles) is left out: the renderer then uses the finest level it has.
#include <meshoptimizer.h>

#include <algorithm>

#include "platform/render/ModelAsset.h"

namespace {

/// Fraction of the full triangle count each coarser level aims for, and the error it may accept
/// (relative to the model's size).
struct LevelGoal {
    float fraction;
    float error;
};
constexpr LevelGoal kGoals[] = {{0.45f, 0.02f}, {0.18f, 0.06f}};

}  // namespace

void ModelAsset::buildLevelsOfDetail() {
    if (lods.size() != 1 || vertices.empty()) return;
    std::vector<std::uint32_t> scratch;
    for (const LevelGoal& goal : kGoals) {
        const ModelLod& finer = lods.back();
        ModelLod level;
        for (const ModelSubmesh& sub : lods.front().submeshes) {
            const std::size_t target = std::max<std::size_t>(3, std::size_t(float(sub.indexCount) * goal.fraction) / 3 * 3);
            scratch.resize(sub.indexCount);
            std::size_t count = meshopt_simplify(scratch.data(), indices.data() + sub.firstIndex, sub.indexCount,
                                                 vertices.front().position, vertices.size(), sizeof(ModelVertex),
                                                 target, goal.error, 0, nullptr);
            if (count == 0) count = std::min<std::size_t>(sub.indexCount, 3) / 3 * 3;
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
        lods.push_back(std::move(level));
    }
}
