// platform/navigation/NavNeighbourGrid.h — private to platform/navigation: the crowd's neighbour
// grid, agents sorted by cell.
//
// Each step the agents' positions are copied into one contiguous array and counting-sorted by
// the cell (on the ground plane) of their centre, so that a query streams through a few short runs
// of neighbouring entries instead of chasing agent records. A query answers nearest first: it
// walks rings of cells outward from the agent's own and stops once no unvisited cell can hold
// anyone nearer than the farthest it keeps. There is no cap on how many agents a query looks at,
// so in a dense pack the nearest are never missed.
//
// Filling is three steps so that the crowd can run the two that touch every agent as parallel
// passes: entries() (each agent writes its own entry), count() (one pass over the contiguous
// entries: bounds, cells, places within a cell), place() (each entry moves to its cell's run).
// Entries keep their fill order within a cell, so queries give the same answer whatever the
// number of threads.
#pragma once
#include <cstddef>
#include <vector>

class NavNeighbourGrid {
public:
    struct Entry {
        float x, y, z;
        float height;
        int slot;
    };
    /// One agent found by nearest(): its slot and squared distance on the ground plane.
    struct Found {
        int slot;
        float distSqr;
    };

    /// Room for `agents` entries, so that filling never allocates below that.
    void reserve(std::size_t agents);
    /// The `n` entries to fill, in any order and from any thread.
    Entry* entries(std::size_t n);
    /// Sorts the entries into cells of at least `cellSize` (larger when the agents are spread so
    /// thinly that the cells would take more memory than the agents).
    void count(float cellSize);
    /// Moves the entries [begin, end) to their cells (after count(); ranges may run in parallel).
    void place(std::size_t begin, std::size_t end);

    /// Up to `max` agents other than `self` within `range` of `pos` on the ground plane and whose
    /// height span meets `height` (agents closer in height than half their summed heights),
    /// nearest first, agents at the same distance by slot. Returns how many.
    int nearest(const float* pos, float height, float range, int self, Found* out, int max) const;

    /// Calls `fn(entry, distSqr)` for every agent within `range` of `pos` on the ground plane
    /// (the agent at `pos` too), in no particular order.
    template <class F>
    void forEachWithin(const float* pos, float range, F&& fn) const {
        if (m_sorted.empty()) return;
        int x0, z0, x1, z1;
        cellRange(pos, range, x0, z0, x1, z1);
        const float rangeSqr = range * range;
        for (int cz = z0; cz <= z1; ++cz)
            for (int cx = x0; cx <= x1; ++cx) {
                const std::size_t c = std::size_t(cz) * std::size_t(m_width) + std::size_t(cx);
                for (std::size_t k = m_start[c]; k < m_start[c + 1]; ++k) {
                    const Entry& e = m_sorted[k];
                    const float dx = pos[0] - e.x;
                    const float dz = pos[2] - e.z;
                    const float d = dx * dx + dz * dz;
                    if (d <= rangeSqr) fn(e, d);
                }
            }
    }

    std::size_t size() const { return m_sorted.size(); }
    std::size_t bytes() const;

private:
    int cellX(float x) const;
    int cellZ(float z) const;
    void cellRange(const float* pos, float range, int& x0, int& z0, int& x1, int& z1) const;

    std::vector<Entry> m_in;          ///< in fill order
    std::vector<Entry> m_sorted;      ///< by cell, fill order within a cell
    std::vector<unsigned> m_cell;     ///< by fill order: the entry's cell
    std::vector<unsigned> m_rank;     ///< by fill order: its place within the cell
    std::vector<unsigned> m_start;    ///< by cell: the first entry of its run (one more at the end)
    float m_minX = 0, m_minZ = 0;
    float m_cellSize = 1, m_invCellSize = 1;
    int m_width = 0, m_depth = 0;
};
