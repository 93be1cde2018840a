// The crowd's neighbour grid against a brute-force search: the same nearest agents in the same
// order, in open crowds and dense packs, with agents on one spot, at other heights, and spread
// so thinly that the grid widens its cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/navigation/NavNeighbourGrid.h"

namespace {

using Entry = NavNeighbourGrid::Entry;
using Found = NavNeighbourGrid::Found;

std::vector<Found> bruteForce(const std::vector<Entry>& all, const Entry& a, float range, int max) {
    std::vector<Found> out;
    for (const Entry& e : all) {
        if (e.slot == a.slot) continue;
        const float dx = a.x - e.x, dz = a.z - e.z;
        const float d = dx * dx + dz * dz;
        if (d > range * range || std::fabs(a.y - e.y) >= (a.height + e.height) / 2.0f) continue;
        out.push_back({e.slot, d});
    }
    std::sort(out.begin(), out.end(), [](const Found& p, const Found& q) {
        return p.distSqr < q.distSqr || (p.distSqr == q.distSqr && p.slot < q.slot);
    });
    if (int(out.size()) > max) out.resize(std::size_t(max));
    return out;
}

/// Fills the grid in the three steps the crowd uses, the last in uneven pieces as threads would.
void fill(NavNeighbourGrid& grid, const std::vector<Entry>& all, float cellSize) {
    Entry* e = grid.entries(all.size());
    std::copy(all.begin(), all.end(), e);
    grid.count(cellSize);
    for (std::size_t begin = 0; begin < all.size(); begin += 37) grid.place(begin, std::min(all.size(), begin + 37));
}

}  // namespace

TEST(NavNeighbourGrid, FindsTheNearestAsABruteForceSearchDoes) {
    struct Case {
        const char* name;
        int agents;
        float side;       ///< of the square they stand in
        float cellSize;
        float range;
        float heightSpread;  ///< of the agents' feet (several floors when large)
        int stacked;      ///< agents sharing the first one's spot
    };
    const Case cases[] = {
        {"open crowd", 400, 80, 1.5f, 4.0f, 0, 0},
        {"dense pack", 2000, 12, 1.5f, 4.0f, 0, 0},
        {"dense pack, long range", 1500, 10, 1.2f, 9.0f, 0, 0},
        {"on one spot", 300, 6, 1.5f, 3.0f, 0, 40},
        {"several floors", 600, 20, 1.5f, 4.0f, 9, 0},
        {"thinly spread", 200, 1e5f, 1.5f, 4000.0f, 0, 0},
        {"range under a cell", 800, 15, 3.0f, 0.6f, 0, 0},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-c.side / 2, c.side / 2), up(0, c.heightSpread), tall(1.5f, 2.5f);
        std::vector<Entry> all;
        for (int i = 0; i < c.agents; ++i) {
            Entry e{at(rng), c.heightSpread > 0 ? std::round(up(rng) / 3) * 3 : 0.0f, at(rng), tall(rng), i * 3 + 1};
            if (i > 0 && i <= c.stacked) e.x = all[0].x, e.z = all[0].z;
            all.push_back(e);
        }
        NavNeighbourGrid grid;
        grid.reserve(all.size());
        fill(grid, all, c.cellSize);
        for (int max : {1, 7, 40}) {
            for (const Entry& a : all) {
                const float pos[3] = {a.x, a.y, a.z};
                std::vector<Found> got(static_cast<std::size_t>(max));
                got.resize(std::size_t(grid.nearest(pos, a.height, c.range, a.slot, got.data(), max)));
                const std::vector<Found> want = bruteForce(all, a, c.range, max);
                ASSERT_EQ(got.size(), want.size()) << c.name << ", agent " << a.slot << ", max " << max;
                for (std::size_t k = 0; k < want.size(); ++k) {
                    ASSERT_EQ(got[k].slot, want[k].slot) << c.name << ", agent " << a.slot << ", " << k;
                    ASSERT_EQ(got[k].distSqr, want[k].distSqr) << c.name << ", agent " << a.slot << ", " << k;
                }
            }
        }
        // And the plain range walk meets each agent in range once.
        const Entry& a = all[all.size() / 2];
        const float pos[3] = {a.x, a.y, a.z};
        std::vector<int> met;
        grid.forEachWithin(pos, c.range, [&](const Entry& e, float) { met.push_back(e.slot); });
        std::sort(met.begin(), met.end());
        std::vector<int> want;
        for (const Entry& e : all)
            if ((a.x - e.x) * (a.x - e.x) + (a.z - e.z) * (a.z - e.z) <= c.range * c.range) want.push_back(e.slot);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(met, want) << c.name;
    }
}

TEST(NavNeighbourGrid, RefillsWithoutGrowingAndAnswersForAnEmptyCrowd) {
    NavNeighbourGrid grid;
    grid.reserve(500);
    const std::size_t bytes = grid.bytes();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(-50, 50);
    for (int round = 0; round < 20; ++round) {
        std::vector<Entry> all;
        for (int i = 0; i < 500 - round * 20; ++i) all.push_back({at(rng), 0, at(rng) * float(round + 1), 2, i});
        fill(grid, all, 1.5f);
    }
    EXPECT_EQ(grid.bytes(), bytes);
    fill(grid, {}, 1.5f);
    Found f[4];
    const float pos[3] = {0, 0, 0};
    EXPECT_EQ(grid.nearest(pos, 2, 5, -1, f, 4), 0);
}
