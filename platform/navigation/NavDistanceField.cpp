// platform/navigation/NavDistanceField.cpp
#include "platform/navigation/NavDistanceField.h"

#include <DetourCommon.h>

#include <functional>
#include <queue>
#include <utility>

void NavPolygonGraph::build(const dtNavMesh& mesh, const dtQueryFilter& filter) {
    m_mesh = &mesh;
    const int tiles = mesh.getMaxTiles();
    m_tileBase.assign(std::size_t(tiles) + 1, 0);
    m_tileSalt.assign(std::size_t(tiles), 0);
    m_tilePolys.assign(std::size_t(tiles), 0);
    int total = 0;
    for (int t = 0; t < tiles; ++t) {
        m_tileBase[std::size_t(t)] = total;
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        m_tileSalt[std::size_t(t)] = tile->salt;
        m_tilePolys[std::size_t(t)] = tile->header->polyCount;
        total += tile->header->polyCount;
    }
    m_tileBase[std::size_t(tiles)] = total;
    m_localIndex.assign(std::size_t(total), -1);
    m_refs.clear();
    m_cost.clear();
    // Walkable polygons first, so that an edge can name its neighbour by index.
    for (int t = 0; t < tiles; ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            const dtPolyRef ref = base | dtPolyRef(i);
            // The filter's own test (dtQueryFilter::passFilter is not exported by the library).
            const bool passes =
                (poly.flags & filter.getIncludeFlags()) != 0 && (poly.flags & filter.getExcludeFlags()) == 0;
            if (poly.getType() != DT_POLYTYPE_GROUND || !passes) continue;
            m_localIndex[std::size_t(m_tileBase[std::size_t(t)] + i)] = int(m_refs.size());
            m_refs.push_back(ref);
            m_cost.push_back(filter.getAreaCost(poly.getArea()));
        }
    }
    m_first.assign(m_refs.size() + 1, 0);
    m_edges.clear();
    for (std::size_t k = 0; k < m_refs.size(); ++k) {
        m_first[k] = int(m_edges.size());
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh.getTileAndPolyByRefUnsafe(m_refs[k], &tile, &poly);
        for (unsigned l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
            const dtLink& link = tile->links[l];
            const int to = indexOf(link.ref);
            if (to < 0) continue;
            // The shared edge as Detour's search takes it: the polygon's edge, cut to the part the
            // neighbour touches where the link crosses into another tile.
            const float* v0 = &tile->verts[poly->verts[link.edge] * 3];
            const float* v1 = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
            float left[3], right[3];
            dtVcopy(left, v0);
            dtVcopy(right, v1);
            if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
                dtVlerp(left, v0, v1, float(link.bmin) / 255.0f);
                dtVlerp(right, v0, v1, float(link.bmax) / 255.0f);
            }
            Edge e{to, {}};
            dtVlerp(e.mid, left, right, 0.5f);
            m_edges.push_back(e);
        }
    }
    m_first[m_refs.size()] = int(m_edges.size());
}

int NavPolygonGraph::indexOf(dtPolyRef ref) const {
    if (!m_mesh || !ref) return -1;
    unsigned salt, tile, poly;
    m_mesh->decodePolyId(ref, salt, tile, poly);
    if (tile >= m_tileSalt.size() || m_tileSalt[tile] != salt || int(poly) >= m_tilePolys[tile]) return -1;
    return m_localIndex[std::size_t(m_tileBase[tile]) + poly];
}

void NavDistanceField::build(const NavPolygonGraph& graph, int goal, const float* end) {
    const std::size_t n = std::size_t(graph.size());
    m_goal = goal;
    dtVcopy(m_end, end);
    m_left.assign(n, kUnreached);
    m_next.assign(n, -1);
    m_exitEdge.assign(n, -1);
    // Dijkstra from the goal. A polygon's cost left is counted from its exit point, which is final
    // once the polygon is taken from the queue: only then does it pass costs on to its neighbours
    // (the same segments, in reverse, that Detour's search adds up from the start).
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    std::vector<unsigned char> done(n, 0);
    m_left[std::size_t(goal)] = 0;
    open.push({0.0f, goal});
    while (!open.empty()) {
        const auto [cost, at] = open.top();
        open.pop();
        if (done[std::size_t(at)]) continue;
        done[std::size_t(at)] = 1;
        const float* from = exit(graph, at);
        const float areaCost = graph.cost(at);
        for (const NavPolygonGraph::Edge* e = graph.edgesBegin(at); e != graph.edgesEnd(at); ++e) {
            if (done[std::size_t(e->to)]) continue;
            const float through = cost + dtVdist(e->mid, from) * areaCost;
            if (through < m_left[std::size_t(e->to)]) {
                m_left[std::size_t(e->to)] = through;
                m_next[std::size_t(e->to)] = at;
                // The neighbour leaves by this same edge, seen from its side: the midpoint is one.
                m_exitEdge[std::size_t(e->to)] = graph.edgeIndex(e);
                open.push({through, e->to});
            }
        }
    }
}

const float* NavDistanceField::exit(const NavPolygonGraph& graph, int index) const {
    const int e = m_exitEdge[std::size_t(index)];
    return e < 0 ? m_end : graph.edge(e).mid;
}

int NavDistanceField::firstStep(const NavPolygonGraph& graph, int from, const float* start) const {
    if (from == m_goal || !reaches(from)) return -1;
    int best = m_next[std::size_t(from)];
    float bestCost = kUnreached;
    const float areaCost = graph.cost(from);
    for (const NavPolygonGraph::Edge* e = graph.edgesBegin(from); e != graph.edgesEnd(from); ++e) {
        // A neighbour whose own way leads back here is never shorter than this polygon's way.
        if (!reaches(e->to) || m_next[std::size_t(e->to)] == from) continue;
        const float c = dtVdist(start, e->mid) * areaCost + dtVdist(e->mid, exit(graph, e->to)) * graph.cost(e->to) +
                        m_left[std::size_t(e->to)];
        if (c < bestCost) bestCost = c, best = e->to;
    }
    return best;
}
