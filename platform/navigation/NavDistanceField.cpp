// platform/navigation/NavDistanceField.cpp
#include "platform/navigation/NavDistanceField.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
            Edge e{int(k), to, -1, {}, {}};
            dtVcopy(e.a, left);
            dtVcopy(e.b, right);
            m_edges.push_back(e);
        }
    }
    m_first[m_refs.size()] = int(m_edges.size());
    for (Edge& e : m_edges) {
        // Tiles may link a pair more than once: the way back is the one over the same edge.
        float best = 3.0e38f;
        for (const Edge* b = edgesBegin(e.to); b != edgesEnd(e.to); ++b) {
            if (b->to != e.from) continue;
            const float d = dtVdistSqr(b->a, e.b) + dtVdistSqr(b->b, e.a);  // the same edge runs the other way
            if (d < best) best = d, e.back = edgeIndex(b);
        }
    }
}

int NavPolygonGraph::indexOf(dtPolyRef ref) const {
    if (!m_mesh || !ref) return -1;
    unsigned salt, tile, poly;
    m_mesh->decodePolyId(ref, salt, tile, poly);
    if (tile >= m_tileSalt.size() || m_tileSalt[tile] != salt || int(poly) >= m_tilePolys[tile]) return -1;
    return m_localIndex[std::size_t(m_tileBase[tile]) + poly];
}

namespace {
/// The point of the segment a-b nearest `p` (seen from above), at its height there.
void nearestOnEdge(const NavPolygonGraph::Edge& e, const float* p, float* out) {
    float t = 0;
    dtDistancePtSegSqr2D(p, e.a, e.b, t);
    dtVlerp(out, e.a, e.b, t);
}
}  // namespace

bool NavDistanceField::nearestInView(const NavPolygonGraph& graph, const NavPolygonGraph::Edge& edge,
                                     const float* apex, int crossing, int anchorEdge, float* out) const {
    auto side = [](const float* o, const float* a, const float* b) {
        return (a[0] - o[0]) * (b[2] - o[2]) - (a[2] - o[2]) * (b[0] - o[0]);
    };
    // The points of the edge whose line to the apex passes an edge of the way lie in the wedge
    // from the apex through that edge: the part of the edge inside every wedge up to the anchor,
    // cut down one wedge at a time (each side's test is linear along the edge).
    constexpr int kLongestLook = 256;
    float t0 = 0, t1 = 1;
    for (int k = 0; crossing >= 0 && crossing != anchorEdge; crossing = m_next[std::size_t(crossing)], ++k) {
        if (k == kLongestLook) return false;
        const NavPolygonGraph::Edge& through = graph.edge(crossing);
        const float* lo = through.a;
        const float* hi = through.b;
        if (side(apex, lo, hi) < 0) std::swap(lo, hi);
        for (int s = 0; s < 2; ++s) {
            const float fa = s == 0 ? side(apex, lo, edge.a) : side(apex, edge.a, hi);
            const float fb = s == 0 ? side(apex, lo, edge.b) : side(apex, edge.b, hi);
            if (fa < 0 && fb < 0) return false;
            if (fa < 0) t0 = std::max(t0, fa / (fa - fb));
            if (fb < 0) t1 = std::min(t1, fa / (fa - fb));
        }
        if (t0 > t1) return false;
    }
    float t = 0;
    dtDistancePtSegSqr2D(apex, edge.a, edge.b, t);
    dtVlerp(out, edge.a, edge.b, std::clamp(t, t0, t1));
    return true;
}

bool NavDistanceField::sees(const NavPolygonGraph& graph, const float* from, int crossing, const float* to,
                            int anchorEdge) const {
    constexpr int kLongestLook = 256;
    for (int k = 0; crossing >= 0 && crossing != anchorEdge; crossing = m_next[std::size_t(crossing)], ++k) {
        if (k == kLongestLook) return false;
        const NavPolygonGraph::Edge& e = graph.edge(crossing);
        float s, t;
        if (!dtIntersectSegSeg2D(from, to, e.a, e.b, s, t) || t < -1e-4f || t > 1.0f + 1e-4f || s < -1e-4f ||
            s > 1.0f + 1e-4f)
            return false;
    }
    return true;
}

void NavDistanceField::build(const NavPolygonGraph& graph, int goal, const float* end) {
    const std::size_t edges = std::size_t(graph.edgeCount());
    m_goal = goal;
    m_left.assign(edges, kUnreached);
    m_point.assign(edges * 3, 0.0f);
    m_next.assign(edges, -1);
    m_anchor.assign(edges, Anchor{{end[0], end[1], end[2]}, 0.0f, kToEnd});
    m_bestOut.assign(std::size_t(graph.size()), -1);
    // Dijkstra from the goal over the crossings, looking past the crossing each comes from as
    // Theta* does: the cost of a crossing is the straight line from its point to its anchor plus
    // the anchor's cost. The open list is a heap in a kept vector (the same heap operations a
    // priority queue runs, so the same order), so that a field rebuilt as the player moves
    // allocates nothing once its slot has been used.
    std::vector<OpenItem>& open = m_open;
    open.clear();
    const auto later = std::greater<OpenItem>();
    const auto push = [&](float c, int edge) {
        open.push_back({c, edge});
        std::push_heap(open.begin(), open.end(), later);
    };
    std::vector<unsigned char>& done = m_done;
    done.assign(edges, 0);
    for (const NavPolygonGraph::Edge* e = graph.edgesBegin(goal); e != graph.edgesEnd(goal); ++e) {
        if (e->back < 0) continue;
        float* p = &m_point[std::size_t(e->back) * 3];
        nearestOnEdge(graph.edge(e->back), end, p);
        const float c = dtVdist(p, end) * graph.cost(goal);
        m_left[std::size_t(e->back)] = c;
        push(c, e->back);
    }
    float candidate[3];
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const auto [cost, at] = open.back();
        open.pop_back();
        if (done[std::size_t(at)]) continue;
        done[std::size_t(at)] = 1;
        const NavPolygonGraph::Edge& crossing = graph.edge(at);
        const int polygon = crossing.from;  // the crossings into it may be followed by this one
        const float areaCost = graph.cost(polygon);
        if (m_bestOut[std::size_t(polygon)] < 0) m_bestOut[std::size_t(polygon)] = at;  // the cheapest, as taken first
        const Anchor far = m_anchor[std::size_t(at)];
        const float* here = point(at);
        // A straight view across polygons of one cost only: elsewhere costs add up polygon by polygon.
        const float farCost = far.edge == kToEnd ? graph.cost(goal) : graph.cost(graph.edge(far.edge).to);
        const bool evenCost = areaCost == farCost && areaCost == graph.cost(crossing.to);
        // The corners the way may turn round at this edge: its two ends, each seeing the anchor
        // or else reaching it by way of this crossing's point.
        Anchor corners[2];
        for (int k = 0; k < 2; ++k) {
            const float* c = k == 0 ? crossing.a : crossing.b;
            Anchor& a = corners[k];
            dtVcopy(a.point, c);
            a.edge = at;
            a.left = evenCost && sees(graph, c, m_next[std::size_t(at)], far.point, far.edge)
                         ? far.left + dtVdist(c, far.point) * areaCost
                         : cost + dtVdist(c, here) * areaCost;
        }
        for (const NavPolygonGraph::Edge* out = graph.edgesBegin(polygon); out != graph.edgesEnd(polygon); ++out) {
            const int in = out->back;  // from that neighbour into this polygon
            if (in < 0 || done[std::size_t(in)] || out->to == goal || out->to == crossing.to) continue;
            const NavPolygonGraph::Edge& inEdge = graph.edge(in);
            float through = kUnreached, best[3] = {0, 0, 0};
            Anchor seen = far;
            auto consider = [&](const Anchor& a, const float* p) {
                const float c = a.left + dtVdist(p, a.point) * areaCost;
                if (c < through) through = c, seen = a, dtVcopy(best, p);
            };
            if (evenCost) {
                // Straight on to the anchor: from the new edge's point nearest it among those that
                // see it, and from where the line from the anchor through this crossing's point
                // meets the new edge (which sees it as this point does).
                if (nearestInView(graph, inEdge, far.point, at, far.edge, candidate)) consider(far, candidate);
                float s, t, beyond[3];
                dtVlerp(beyond, far.point, here, 1000.0f);
                if (dtIntersectSegSeg2D(far.point, beyond, inEdge.a, inEdge.b, s, t) && t >= 0 && t <= 1 && s > 0) {
                    dtVlerp(candidate, inEdge.a, inEdge.b, t);
                    consider(far, candidate);
                }
            }
            // Round a corner of this edge (in this convex polygon every point of the new edge
            // sees both).
            for (const Anchor& c : corners) {
                nearestOnEdge(inEdge, c.point, candidate);
                consider(c, candidate);
            }
            if (through < m_left[std::size_t(in)]) {
                m_left[std::size_t(in)] = through;
                m_next[std::size_t(in)] = at;
                m_anchor[std::size_t(in)] = seen;
                dtVcopy(&m_point[std::size_t(in) * 3], best);
                push(through, in);
            }
        }
    }
}

void NavDistanceField::reserve(const NavPolygonGraph& graph) {
    const std::size_t edges = std::size_t(graph.edgeCount());
    m_left.reserve(edges);
    m_point.reserve(edges * 3);
    m_next.reserve(edges);
    m_anchor.reserve(edges);
    m_bestOut.reserve(std::size_t(graph.size()));
    m_done.reserve(edges);
    // A crossing is pushed again each time its cost falls; twice the crossings covers the searches
    // of the shipped levels, and a longer one grows the list once.
    m_open.reserve(edges * 2);
}

int NavDistanceField::firstEdge(const NavPolygonGraph& graph, int from, const float* start) const {
    if (from == m_goal || !reaches(from)) return -1;
    int best = -1;
    float bestCost = kUnreached;
    const float areaCost = graph.cost(from);
    for (const NavPolygonGraph::Edge* e = graph.edgesBegin(from); e != graph.edgesEnd(from); ++e) {
        const int k = graph.edgeIndex(e);
        if (m_left[std::size_t(k)] >= kUnreached) continue;
        // Straight to the crossing's anchor when the start sees it, else by way of its point.
        const Anchor& far = m_anchor[std::size_t(k)];
        const float c = sees(graph, start, k, far.point, far.edge)
                            ? far.left + dtVdist(start, far.point) * areaCost
                            : dtVdist(start, point(k)) * areaCost + m_left[std::size_t(k)];
        if (c < bestCost) bestCost = c, best = k;
    }
    return best;
}
