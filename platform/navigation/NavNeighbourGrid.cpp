// platform/navigation/NavNeighbourGrid.cpp
#include "platform/navigation/NavNeighbourGrid.h"

#include <algorithm>
#include <cmath>

namespace {
/// Cells beyond this many per agent (plus a floor for small crowds) mean the agents are spread
/// thinly: the cells grow instead, keeping the grid's memory proportional to the crowd.
constexpr std::size_t kCellsPerAgent = 4;
constexpr std::size_t kMinCells = 1024;

std::size_t cellBudget(std::size_t agents) { return agents * kCellsPerAgent + kMinCells; }

/// Nearest first, then by slot: a strict order, so the answer does not depend on visiting order.
bool before(const NavNeighbourGrid::Found& a, const NavNeighbourGrid::Found& b) {
    return a.distSqr < b.distSqr || (a.distSqr == b.distSqr && a.slot < b.slot);
}
}  // namespace

void NavNeighbourGrid::reserve(std::size_t agents) {
    m_in.reserve(agents);
    m_sorted.reserve(agents);
    m_cell.reserve(agents);
    m_rank.reserve(agents);
    m_start.reserve(cellBudget(agents) + 1);
}

std::size_t NavNeighbourGrid::bytes() const {
    return (m_in.capacity() + m_sorted.capacity()) * sizeof(Entry) +
           (m_cell.capacity() + m_rank.capacity() + m_start.capacity()) * sizeof(unsigned);
}

NavNeighbourGrid::Entry* NavNeighbourGrid::entries(std::size_t n) {
    m_in.resize(n);
    return m_in.data();
}

namespace {
/// The cell of a coordinate, clamped to [0, cells): far off or not a number ends at a border.
int cellOf(float offset, float invCellSize, int cells) {
    const float f = offset * invCellSize;
    if (!(f >= 0.0f)) return 0;
    if (f >= float(cells)) return cells - 1;
    return std::min(int(f), cells - 1);
}
}  // namespace

int NavNeighbourGrid::cellX(float x) const { return cellOf(x - m_minX, m_invCellSize, m_width); }
int NavNeighbourGrid::cellZ(float z) const { return cellOf(z - m_minZ, m_invCellSize, m_depth); }

void NavNeighbourGrid::cellRange(const float* pos, float range, int& x0, int& z0, int& x1, int& z1) const {
    x0 = cellX(pos[0] - range);
    z0 = cellZ(pos[2] - range);
    x1 = cellX(pos[0] + range);
    z1 = cellZ(pos[2] + range);
}

void NavNeighbourGrid::count(float cellSize) {
    const std::size_t n = m_in.size();
    m_sorted.resize(n);
    m_cell.resize(n);
    m_rank.resize(n);
    if (n == 0) {
        m_width = m_depth = 0;
        m_start.assign(1, 0);
        return;
    }
    float minX = m_in[0].x, maxX = minX, minZ = m_in[0].z, maxZ = minZ;
    for (const Entry& e : m_in) {
        minX = std::min(minX, e.x);
        maxX = std::max(maxX, e.x);
        minZ = std::min(minZ, e.z);
        maxZ = std::max(maxZ, e.z);
    }
    // A crowd spread beyond what floats can count in cells (or with a position that is not a
    // number) gets one cell: slow, but correct.
    const float spanX = maxX - minX, spanZ = maxZ - minZ;
    float size = cellSize > 0 ? cellSize : 1.0f;
    const std::size_t budget = cellBudget(n);
    int width = 1, depth = 1;
    if (std::isfinite(spanX) && std::isfinite(spanZ) && spanX < 1e7f && spanZ < 1e7f) {
        for (;;) {
            width = int(spanX / size) + 1;
            depth = int(spanZ / size) + 1;
            if (std::size_t(width) * std::size_t(depth) <= budget) break;
            size *= 2;
        }
    } else {
        size = 1e30f;
    }
    m_minX = minX;
    m_minZ = minZ;
    m_cellSize = size;
    m_invCellSize = 1.0f / size;
    m_width = width;
    m_depth = depth;

    const std::size_t cells = std::size_t(width) * std::size_t(depth);
    m_start.assign(cells + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned c = unsigned(std::size_t(cellZ(m_in[i].z)) * std::size_t(width) + std::size_t(cellX(m_in[i].x)));
        m_cell[i] = c;
        m_rank[i] = m_start[c + 1]++;
    }
    for (std::size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
}

void NavNeighbourGrid::place(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) m_sorted[m_start[m_cell[i]] + m_rank[i]] = m_in[i];
}

int NavNeighbourGrid::nearest(const float* pos, float height, float range, int self, Found* out, int max) const {
    if (m_sorted.empty() || max <= 0) return 0;
    const float rangeSqr = range * range;
    const int cx = cellX(pos[0]), cz = cellZ(pos[2]);
    int x0, z0, x1, z1;
    cellRange(pos, range, x0, z0, x1, z1);
    const int rings = std::max({cx - x0, x1 - cx, cz - z0, z1 - cz});
    int n = 0;
    auto visit = [&](int x, int z) {
        // The nearest a point of this cell can be (less a little for the rounding of the cell
        // bounds); a cell wholly beyond what is kept is skipped.
        const float cellX0 = m_minX + float(x) * m_cellSize, cellZ0 = m_minZ + float(z) * m_cellSize;
        const float slack = m_cellSize * 1e-3f;
        const float gx = std::max({cellX0 - pos[0], pos[0] - (cellX0 + m_cellSize), 0.0f}) - slack;
        const float gz = std::max({cellZ0 - pos[2], pos[2] - (cellZ0 + m_cellSize), 0.0f}) - slack;
        if (gx > 0 || gz > 0) {
            const float gap = std::max(gx, 0.0f) * std::max(gx, 0.0f) + std::max(gz, 0.0f) * std::max(gz, 0.0f);
            if (gap > rangeSqr || (n == max && gap > out[n - 1].distSqr)) return;
        }
        const std::size_t c = std::size_t(z) * std::size_t(m_width) + std::size_t(x);
        for (std::size_t k = m_start[c]; k < m_start[c + 1]; ++k) {
            const Entry& e = m_sorted[k];
            if (e.slot == self) continue;
            const float dx = pos[0] - e.x;
            const float dz = pos[2] - e.z;
            const Found f{e.slot, dx * dx + dz * dz};
            if (f.distSqr > rangeSqr) continue;
            if (n == max && !before(f, out[n - 1])) continue;
            if (std::fabs(pos[1] - e.y) >= (height + e.height) / 2.0f) continue;
            int i = n < max ? n++ : n - 1;
            for (; i > 0 && before(f, out[i - 1]); --i) out[i] = out[i - 1];
            out[i] = f;
        }
    };
    for (int ring = 0; ring <= rings; ++ring) {
        if (ring >= 2) {
            // Everything in this ring and beyond is at least ring - 1 whole cells away.
            const float gap = (float(ring - 1) - 1e-3f) * m_cellSize;
            if (gap * gap > rangeSqr || (n == max && gap * gap > out[n - 1].distSqr)) break;
        }
        for (int z = cz - ring; z <= cz + ring; ++z) {
            if (z < z0 || z > z1) continue;
            const bool edgeRow = z == cz - ring || z == cz + ring;
            for (int x = cx - ring; x <= cx + ring; x += edgeRow ? 1 : 2 * std::max(ring, 1)) {
                if (x >= x0 && x <= x1) visit(x, z);
            }
        }
    }
    return n;
}
