// platform/navigation/NavDistanceField.h — private to platform/navigation: routes to one destination
// shared by many agents (a horde hunting the one player), planned once for all of them.
//
// NavPolygonGraph is the mesh's polygons as a plain graph (neighbours, the midpoints of the edges
// between them, each polygon's travel cost), built once per mesh. NavDistanceField is a search run
// backwards from a destination over that graph with the costs Detour's path search uses (straight
// lines between edge midpoints, times the area cost of the polygon crossed; the destination point
// itself inside its polygon): every polygon gets the cost left to the destination and its next
// polygon on the way there. An agent then walks down the field, neighbour by neighbour, instead of
// searching the mesh itself; the funnel over those polygons straightens its way as it would a
// searched path. A field stays right while its destination stays in its polygon.
#pragma once
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

class NavPolygonGraph {
public:
    /// The polygons of `mesh` that `filter` lets agents walk, and the edges between them.
    void build(const dtNavMesh& mesh, const dtQueryFilter& filter);
    bool empty() const { return m_refs.empty(); }
    /// Dense index of a polygon; -1 when it is none of the graph's.
    int indexOf(dtPolyRef ref) const;
    dtPolyRef ref(int index) const { return m_refs[std::size_t(index)]; }
    int size() const { return int(m_refs.size()); }

    struct Edge {
        int to;         ///< the neighbour's index
        float mid[3];   ///< midpoint of the shared edge (of the part the two polygons share)
    };
    const Edge* edgesBegin(int index) const { return m_edges.data() + m_first[std::size_t(index)]; }
    const Edge* edgesEnd(int index) const { return m_edges.data() + m_first[std::size_t(index) + 1]; }
    const Edge& edge(int global) const { return m_edges[std::size_t(global)]; }
    int edgeIndex(const Edge* e) const { return int(e - m_edges.data()); }
    /// What a metre inside the polygon costs (the filter's cost of its area).
    float cost(int index) const { return m_cost[std::size_t(index)]; }

private:
    const dtNavMesh* m_mesh = nullptr;
    std::vector<int> m_tileBase;         ///< first index of each tile's polygons (by tile slot)
    std::vector<unsigned> m_tileSalt;    ///< salt of each tile slot when built
    std::vector<int> m_tilePolys;        ///< polygons of each tile slot
    std::vector<int> m_localIndex;       ///< by tileBase + polygon: its index, -1 when not walkable
    std::vector<dtPolyRef> m_refs;
    std::vector<int> m_first;            ///< edges of polygon i: [m_first[i], m_first[i + 1])
    std::vector<Edge> m_edges;
    std::vector<float> m_cost;
};

class NavDistanceField {
public:
    /// The field toward `end` in the polygon of index `goal`.
    void build(const NavPolygonGraph& graph, int goal, const float* end);
    int goal() const { return m_goal; }
    const float* end() const { return m_end; }
    /// False for a polygon from which the destination cannot be reached.
    bool reaches(int index) const { return m_left[std::size_t(index)] < kUnreached; }
    /// Cost left from where the polygon is left toward the destination (its exit) to the end.
    float left(int index) const { return m_left[std::size_t(index)]; }
    /// The next polygon toward the destination (-1 for the goal and unreached polygons).
    int next(int index) const { return m_next[std::size_t(index)]; }
    /// Where the way leaves the polygon (the midpoint of the edge to next(), or the end in the goal).
    const float* exit(const NavPolygonGraph& graph, int index) const;

    /// The polygon to take first from `start` inside polygon `from`: the neighbour through which
    /// the way from that very point costs least (a big polygon is left by the edge nearest the
    /// way, not the one its exit was found for). -1 when `from` is the goal or unreached.
    int firstStep(const NavPolygonGraph& graph, int from, const float* start) const;

    /// Bumped by the owner on each use, to keep the fields used last.
    std::uint64_t lastUsed = 0;

private:
    static constexpr float kUnreached = 3.0e38f;
    int m_goal = -1;
    float m_end[3] = {0, 0, 0};
    std::vector<float> m_left;
    std::vector<int> m_next;
    std::vector<int> m_exitEdge;  ///< the graph's edge to next() (by its index among all edges)
};
