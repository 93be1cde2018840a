// platform/navigation/NavDistanceField.h — private to platform/navigation: routes to one destination
// shared by many agents (a horde hunting the one player), planned once for all of them.
//
// NavPolygonGraph is the mesh's polygons as a plain graph (neighbours, the edges they share, each
// polygon's travel cost), built once per mesh. NavDistanceField is a search run backwards from a
// destination over the crossings of those edges, each way (a polygon's best way on depends on the
// edge it was entered by): every crossing gets the cost left to the destination and the crossing
// that follows it. The costs are those of Detour's path search (straight lines between points on
// the edges crossed, times the area cost of the polygon they run through, the destination point
// itself in the last polygon), but not its points: Detour takes each edge at its midpoint, which
// over the big polygons of an open level misjudges ways badly enough to choose some a fifth longer.
// Here each crossing looks straight down the way as far as it can see (its anchor: the end, or the
// corner the way last turns round, as Theta* does on grids) and its point is where a string pulled
// taut from there crosses its edge, so its cost is close to the length of the way once straightened,
// the length the agents walk. An agent walks down the field, polygon by polygon, instead of
// searching the mesh; the funnel over those polygons straightens its way as it would a searched
// path. A field stays right while its destination stays in its polygon.
#pragma once
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <utility>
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
    int edgeCount() const { return int(m_edges.size()); }

    /// A crossing from a polygon into a neighbour.
    struct Edge {
        int from;      ///< the polygon's index
        int to;        ///< the neighbour's index
        int back;      ///< the crossing the other way (-1 when the neighbour has no link back)
        float a[3];    ///< ends of the shared edge (of the part the two polygons share)
        float b[3];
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
    /// Takes the room a build over `graph` needs, so that builds allocate nothing.
    void reserve(const NavPolygonGraph& graph);
    int goal() const { return m_goal; }
    /// False for a polygon from which the destination cannot be reached.
    bool reaches(int index) const { return index == m_goal || m_bestOut[std::size_t(index)] >= 0; }

    /// The edge to leave polygon `from` by, from the point `start` in it: the one through which
    /// the way from that very point costs least. -1 in the goal and where it is not reached.
    int firstEdge(const NavPolygonGraph& graph, int from, const float* start) const;
    /// The edge by which the way leaves the polygon that `edge` enters; -1 when that is the goal.
    int nextEdge(int edge) const { return m_next[std::size_t(edge)]; }
    /// Where the way crosses `edge`.
    const float* point(int edge) const { return &m_point[std::size_t(edge) * 3]; }

    /// Bumped by the owner on each use, to keep the fields used last.
    std::uint64_t lastUsed = 0;

private:
    static constexpr float kUnreached = 3.0e38f;
    static constexpr int kToEnd = -1;  ///< an anchor on no edge: the destination point itself
    /// The farthest point down the way a crossing's point sees straight: the end, or a corner the
    /// way turns round (or, failing both, the next crossing's point).
    struct Anchor {
        float point[3];
        float left;  ///< cost from there on
        int edge;    ///< the crossing whose edge holds it, kToEnd for the end
    };
    /// Whether the straight line from `from` to `to` passes every edge the way crosses from
    /// `crossing` on, up to (not including) `anchorEdge`'s.
    bool sees(const NavPolygonGraph& graph, const float* from, int crossing, const float* to, int anchorEdge) const;
    /// The point of `edge` nearest `apex` among those whose straight line to it passes every edge
    /// the way crosses from `crossing` on, up to `anchorEdge`'s; false when there is none.
    bool nearestInView(const NavPolygonGraph& graph, const NavPolygonGraph::Edge& edge, const float* apex,
                       int crossing, int anchorEdge, float* out) const;
    int m_goal = -1;
    std::vector<float> m_left;     ///< by edge: cost from its crossing point on
    std::vector<float> m_point;    ///< by edge: the crossing point (x, y, z)
    std::vector<int> m_next;       ///< by edge: the edge the way takes next
    std::vector<Anchor> m_anchor;  ///< by edge
    std::vector<int> m_bestOut;    ///< by polygon: its cheapest edge out, -1 when none leads there
    // The search's own lists, kept between builds.
    using OpenItem = std::pair<float, int>;
    std::vector<OpenItem> m_open;
    std::vector<unsigned char> m_done;
};
