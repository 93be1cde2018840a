// bench/navigation/ChaseLevel.h — the chase benchmark's level: a 200 x 200 floor with 40 box
// obstacles (sides 2..8, 3 high) from a fixed seed, kept clear of the target's circle.
#pragma once
#include <vector>

#include "platform/math/Random.h"
#include "platform/math/Vec.h"

struct ChaseLevel {
    static constexpr float kHalfSize = 100.0f;     ///< the floor spans [-100, 100] on x and z
    static constexpr float kCircleRadius = 30.0f;  ///< the target walks this circle round the middle
    static constexpr float kCircleClearance = 2.0f;

    struct Box {
        Vec3 min, max;
    };
    std::vector<Box> boxes;
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    explicit ChaseLevel(unsigned seed = 20240601, int boxCount = 40) {
        Random random(seed);
        addBox({-kHalfSize, -1.0f, -kHalfSize}, {kHalfSize, 0.0f, kHalfSize});
        while (int(boxes.size()) < boxCount + 1) {
            const float sx = random.range(2.0f, 8.0f), sz = random.range(2.0f, 8.0f);
            const float cx = random.range(-kHalfSize + 5, kHalfSize - 5),
                        cz = random.range(-kHalfSize + 5, kHalfSize - 5);
            const Vec3 lo{cx - sx * 0.5f, 0.0f, cz - sz * 0.5f}, hi{cx + sx * 0.5f, 3.0f, cz + sz * 0.5f};
            if (touchesCircle(lo, hi)) continue;
            addBox(lo, hi);
        }
        boxes.erase(boxes.begin());  // the floor is not an obstacle
    }

    /// True when the point (x, z) lies inside an obstacle grown by `margin`.
    bool blocked(float x, float z, float margin) const {
        for (const Box& b : boxes)
            if (x > b.min.x - margin && x < b.max.x + margin && z > b.min.z - margin && z < b.max.z + margin)
                return true;
        return false;
    }

private:
    static bool touchesCircle(Vec3 lo, Vec3 hi) {
        // Nearest and farthest points of the box's footprint from the middle of the level.
        const float nx = lo.x > 0 ? lo.x : hi.x < 0 ? hi.x : 0, nz = lo.z > 0 ? lo.z : hi.z < 0 ? hi.z : 0;
        const float fx = std::max(std::abs(lo.x), std::abs(hi.x)), fz = std::max(std::abs(lo.z), std::abs(hi.z));
        const float nearD = std::sqrt(nx * nx + nz * nz), farD = std::sqrt(fx * fx + fz * fz);
        return nearD <= kCircleRadius + kCircleClearance && farD >= kCircleRadius - kCircleClearance;
    }

    void addBox(Vec3 lo, Vec3 hi) {
        boxes.push_back({lo, hi});
        const int base = int(vertices.size());
        for (int i = 0; i < 8; ++i)
            vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
        // Outward faces: (b - a) x (c - a) points out of the box.
        static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (auto& f : faces)
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
    }
};
