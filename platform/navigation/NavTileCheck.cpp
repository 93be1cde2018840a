// platform/navigation/NavTileCheck.cpp
#include "platform/navigation/NavTileCheck.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/navigation/NavGridLimits.h"

namespace {

/// Polygon flag and area the builder gives every polygon (NavMeshBuilder.cpp).
constexpr unsigned short kWalkFlag = 1;

int log2Exact(std::int64_t v) {
    if (v <= 0 || (v & (v - 1)) != 0) return -1;
    int r = 0;
    while ((std::int64_t(1) << r) < v) ++r;
    return r;
}

bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

/// Detour's own layout of a tile: each part after the header, in this order, four-byte aligned.
struct Layout {
    std::uint64_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMesh, end;
};

/// Fills `out` (sized already) from the bytes at `from`; nothing for an empty part.
template <class T>
void copyOut(std::vector<T>& out, const unsigned char* from) {
    if (!out.empty()) std::memcpy(out.data(), from, out.size() * sizeof(T));
}

std::uint64_t align4(std::uint64_t n) { return (n + 3) & ~std::uint64_t(3); }

Layout layoutOf(const dtMeshHeader& h) {
    Layout l{};
    // Counts are non-negative here (checked first) and at most 2^31: no product overflows 64 bits.
    l.verts = align4(sizeof(dtMeshHeader));
    l.polys = l.verts + align4(std::uint64_t(h.vertCount) * 3 * sizeof(float));
    l.links = l.polys + align4(std::uint64_t(h.polyCount) * sizeof(dtPoly));
    l.detailMeshes = l.links + align4(std::uint64_t(h.maxLinkCount) * sizeof(dtLink));
    l.detailVerts = l.detailMeshes + align4(std::uint64_t(h.detailMeshCount) * sizeof(dtPolyDetail));
    l.detailTris = l.detailVerts + align4(std::uint64_t(h.detailVertCount) * 3 * sizeof(float));
    l.bvTree = l.detailTris + align4(std::uint64_t(h.detailTriCount) * 4);
    l.offMesh = l.bvTree + align4(std::uint64_t(h.bvNodeCount) * sizeof(dtBVNode));
    l.end = l.offMesh + align4(std::uint64_t(h.offMeshConCount) * sizeof(dtOffMeshConnection));
    return l;
}

struct RefBits {
    int tile, poly, salt;
};

RefBits refBits(const dtNavMeshParams& p) {
    const int tileBits = log2Exact(p.maxTiles), polyBits = log2Exact(p.maxPolys);
    return {tileBits, polyBits, std::min(31, 32 - tileBits - polyBits)};
}

}  // namespace

bool nav_check::meshParams(const dtNavMeshParams& p, const Build& build, std::string& why) {
    const NavMeshBuildSettings& s = *build.settings;
    auto refuse = [&](std::string text) {
        why = std::move(text);
        return false;
    };
    // What NavMeshBuilder::build makes: powers of two, a tile grid within the grid limits, square
    // tiles of a whole number of cells, 32-bit references with at least 10 bits of salt.
    const int tileBits = log2Exact(p.maxTiles), polyBits = log2Exact(p.maxPolys);
    if (tileBits < 0 || p.maxTiles > int(kMaxNavTiles)) return refuse(fmt::format("maxTiles {}", p.maxTiles));
    if (polyBits < 0 || tileBits + polyBits > 22) return refuse(fmt::format("maxPolys {}", p.maxPolys));
    // The grid starts at the corner of the input's bounds, its bottom a voxel below them.
    if (p.orig[0] != build.boundsMin.x || p.orig[2] != build.boundsMin.z ||
        p.orig[1] != navGridBottom(build.boundsMin.y, s.cellHeight))
        return refuse("mesh origin");
    const int maxCells = s.tileSize > 0 ? s.tileSize : 4096;
    const float cells = p.tileWidth / s.cellSize;
    if (!(p.tileWidth > 0) || p.tileWidth != p.tileHeight || !(cells >= 0.5f && cells <= float(maxCells) + 0.5f) ||
        std::fabs(cells - std::round(cells)) > 1e-3f * cells)
        return refuse(fmt::format("tile size {} x {}", p.tileWidth, p.tileHeight));
    return true;
}

bool nav_check::tileRef(unsigned int ref, unsigned int index, const dtNavMeshParams& params, std::string& why) {
    const RefBits b = refBits(params);
    const unsigned int expected = (1u << (b.poly + b.tile)) | (index << b.poly);
    if (index >= unsigned(params.maxTiles) || ref != expected) {
        why = fmt::format("tile reference {:#x}", ref);
        return false;
    }
    return true;
}

bool nav_check::tileData(const unsigned char* data, std::size_t size, const dtNavMeshParams& params,
                         const Build& build, int& polygons, int& vertices, std::string& why) {
    const NavMeshBuildSettings& s = *build.settings;
    auto refuse = [&](std::string text) {
        why = std::move(text);
        return false;
    };
    if (size < sizeof(dtMeshHeader)) return refuse("tile cut short");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return refuse("tile magic or version");
    if (h.layer != 0 || h.userId != 0) return refuse("tile layer or id");
    // Counts first, each against the largest the mesh allows; then the size they add up to.
    if (h.polyCount < 1 || h.polyCount > params.maxPolys) return refuse(fmt::format("polyCount {}", h.polyCount));
    if (h.vertCount < 3 || h.vertCount >= 0xffff) return refuse(fmt::format("vertCount {}", h.vertCount));
    if (h.detailMeshCount != h.polyCount) return refuse(fmt::format("detailMeshCount {}", h.detailMeshCount));
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount)
        return refuse(fmt::format("off-mesh links {} from {}", h.offMeshConCount, h.offMeshBase));
    if (h.bvNodeCount < 1 || h.bvNodeCount > 2 * h.polyCount) return refuse(fmt::format("bvNodeCount {}", h.bvNodeCount));
    if (h.maxLinkCount < 1) return refuse(fmt::format("maxLinkCount {}", h.maxLinkCount));
    if (h.detailVertCount < 0 || h.detailTriCount < 0)
        return refuse(fmt::format("detail counts {} / {}", h.detailVertCount, h.detailTriCount));
    const Layout l = layoutOf(h);
    if (l.end != size) return refuse(fmt::format("tile counts need {} bytes, the tile has {}", l.end, size));

    // The agent and the grid the mesh was built for.
    if (h.walkableHeight != s.agentHeight || h.walkableRadius != s.agentRadius || h.walkableClimb != s.agentMaxClimb ||
        h.bvQuantFactor != 1.0f / s.cellSize)
        return refuse("tile built for other settings");
    // Where the tile lies: its grid cell, and its bounds there.
    if (!finite3(h.bmin) || !finite3(h.bmax) || h.bmin[0] > h.bmax[0] || h.bmin[2] > h.bmax[2] ||
        h.bmin[1] != params.orig[1] || h.bmax[1] != navTileTop(build.boundsMax.y, s.agentHeight, s.cellHeight))
        return refuse("tile bounds");
    const double across = std::ceil(double(kMaxNavGridCells) * s.cellSize / params.tileWidth) + 1;
    if (h.x < 0 || h.y < 0 || h.x > across || h.y > across) return refuse(fmt::format("tile at ({}, {})", h.x, h.y));
    const double x0 = double(params.orig[0]) + double(h.x) * params.tileWidth;
    const double z0 = double(params.orig[2]) + double(h.y) * params.tileHeight;
    // The builder's float arithmetic on the way there, no more.
    const double slack = std::max(1e-3 * s.cellSize, 1e-6 * (std::fabs(x0) + std::fabs(z0) + params.tileWidth));
    if (std::fabs(h.bmin[0] - x0) > slack || std::fabs(h.bmin[2] - z0) > slack ||
        std::fabs(h.bmax[0] - (x0 + params.tileWidth)) > slack || std::fabs(h.bmax[2] - (z0 + params.tileHeight)) > slack)
        return refuse(fmt::format("tile ({}, {}) lies elsewhere", h.x, h.y));
    // Coordinates within the tile's box, give or take a few voxels (detail heights are sampled).
    const float lo[3] = {h.bmin[0] - 2 * s.cellSize, h.bmin[1] - 1 - 4 * s.cellHeight, h.bmin[2] - 2 * s.cellSize};
    const float hi[3] = {h.bmax[0] + 2 * s.cellSize, h.bmax[1] + 1 + 4 * s.cellHeight, h.bmax[2] + 2 * s.cellSize};
    auto inside = [&](const float* v) {
        return finite3(v) && v[0] >= lo[0] && v[0] <= hi[0] && v[1] >= lo[1] && v[1] <= hi[1] && v[2] >= lo[2] &&
               v[2] <= hi[2];
    };

    // Each part is copied out rather than read in place: the file's bytes need not be aligned.
    std::vector<float> verts(std::size_t(h.vertCount) * 3);
    copyOut(verts, data + l.verts);
    // Polygon corners are voxel corners: Detour's tile builder places each at the tile's corner
    // plus whole cells (and whole cell heights up).
    auto onGrid = [](float v, float origin, float step) {
        const double cells = std::round((double(v) - origin) / step);
        return cells >= 0 && cells <= 0xffff &&
               std::fabs(double(origin + float(cells) * step) - v) <= 1e-6 * (std::fabs(v) + 1);
    };
    for (int v = 0; v < h.vertCount; ++v) {
        const float* p = &verts[std::size_t(v) * 3];
        if (!inside(p) || !onGrid(p[0], h.bmin[0], s.cellSize) || !onGrid(p[1], h.bmin[1], s.cellHeight) ||
            !onGrid(p[2], h.bmin[2], s.cellSize))
            return refuse(fmt::format("vertex {} outside its tile's grid", v));
    }

    std::vector<dtPoly> polys(std::size_t(h.polyCount));
    copyOut(polys, data + l.polys);
    std::int64_t edges = 0, portals = 0;
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[std::size_t(i)];
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
            return refuse(fmt::format("polygon {} of {} vertices", i, p.vertCount));
        if (p.getType() != DT_POLYTYPE_GROUND || p.getArea() != 0 || p.flags != kWalkFlag)
            return refuse(fmt::format("polygon {} of another kind", i));
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return refuse(fmt::format("polygon {} vertex index {}", i, p.verts[k]));
            const unsigned short n = p.neis[k];
            ++edges;
            if (n & DT_EXT_LINK) {
                // A portal to a neighbouring tile: one of the four sides Detour links across.
                const unsigned side = n & 0xff;
                if ((n & 0x7f00) != 0 || (side != 0 && side != 2 && side != 4 && side != 6))
                    return refuse(fmt::format("polygon {} portal {:#x}", i, n));
                ++portals;
            } else if (n > h.polyCount) {
                return refuse(fmt::format("polygon {} neighbour {}", i, n));
            }
        }
    }
    // The polygons must make a mesh, not only point inside the tile: Detour's ray and path walks
    // step from polygon to polygon across shared edges and trust that each step goes on, so a
    // neighbour that does not name this polygon back across the same edge, or a polygon that is
    // not convex, can send a walk round in circles for ever.
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[std::size_t(i)];
        const int nv = p.vertCount;
        for (int k = 0; k < nv; ++k) {
            const unsigned short n = p.neis[k];
            if (n == 0 || (n & DT_EXT_LINK)) continue;
            const int q = n - 1;
            const unsigned short a = p.verts[k], b = p.verts[(k + 1) % nv];
            const dtPoly& other = polys[std::size_t(q)];
            bool back = false;
            for (int j = 0; j < other.vertCount && !back; ++j)
                back = other.verts[j] == b && other.verts[(j + 1) % other.vertCount] == a && other.neis[j] == i + 1;
            if (q == i || !back) return refuse(fmt::format("polygon {} and its neighbour {} share no edge", i, q));
        }
        double area = 0;
        int turns = 0;
        for (int k = 0; k < nv; ++k) {
            const float* v0 = &verts[std::size_t(p.verts[k]) * 3];
            const float* v1 = &verts[std::size_t(p.verts[(k + 1) % nv]) * 3];
            const float* v2 = &verts[std::size_t(p.verts[(k + 2) % nv]) * 3];
            const double cross = (double(v1[0]) - v0[0]) * (double(v2[2]) - v1[2]) -
                                 (double(v1[2]) - v0[2]) * (double(v2[0]) - v1[0]);
            turns |= cross > 0 ? 1 : cross < 0 ? 2 : 0;
            area += double(v0[0]) * v1[2] - double(v1[0]) * v0[2];
        }
        if (turns == 3 || area == 0) return refuse(fmt::format("polygon {} is not convex", i));
    }
    // As many links as Detour's own tile builder allots: one per edge, two more per portal.
    if (h.maxLinkCount != edges + 2 * portals) return refuse(fmt::format("maxLinkCount {}", h.maxLinkCount));

    std::vector<dtPolyDetail> details(std::size_t(h.detailMeshCount));
    copyOut(details, data + l.detailMeshes);
    std::vector<unsigned char> tris(std::size_t(h.detailTriCount) * 4);
    copyOut(tris, data + l.detailTris);
    for (int i = 0; i < h.detailMeshCount; ++i) {
        const dtPolyDetail& d = details[std::size_t(i)];
        if (std::uint64_t(d.vertBase) + d.vertCount > std::uint64_t(h.detailVertCount) ||
            std::uint64_t(d.triBase) + d.triCount > std::uint64_t(h.detailTriCount) || d.triCount < 1)
            return refuse(fmt::format("detail mesh {}", i));
        const int corners = polys[std::size_t(i)].vertCount + d.vertCount;
        // The fourth byte flags the triangle's edges on the polygon's outline, two bits each
        // (DT_DETAIL_EDGE_BOUNDARY or nothing). Every polygon has outline edges, and Detour's
        // search for the nearest point on the outline assumes it finds one.
        bool outline = false;
        for (unsigned t = d.triBase; t < d.triBase + d.triCount; ++t) {
            const unsigned char* tri = &tris[std::size_t(t) * 4];
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= corners) return refuse(fmt::format("detail triangle {} of polygon {}", t, i));
            if ((tri[3] & 0xea) != 0) return refuse(fmt::format("detail triangle {} edge flags {:#x}", t, tri[3]));
            outline |= tri[3] != 0;
        }
        if (!outline) return refuse(fmt::format("detail mesh {} without its outline", i));
    }
    std::vector<float> detailVerts(std::size_t(h.detailVertCount) * 3);
    copyOut(detailVerts, data + l.detailVerts);
    for (int v = 0; v < h.detailVertCount; ++v)
        if (!inside(&detailVerts[std::size_t(v) * 3])) return refuse(fmt::format("detail vertex {} outside its tile", v));

    std::vector<dtBVNode> nodes(std::size_t(h.bvNodeCount));
    copyOut(nodes, data + l.bvTree);
    for (int k = 0; k < h.bvNodeCount; ++k) {
        const int i = nodes[std::size_t(k)].i;
        // A leaf names a polygon; an inner node's escape index skips its subtree, never past the end
        // (and never by 0, which would stall a query's walk).
        if (i >= 0 ? i >= h.polyCount : (i == INT32_MIN || std::int64_t(k) - i > h.bvNodeCount))
            return refuse(fmt::format("tree node {}", k));
    }
    polygons = h.polyCount;
    vertices = h.vertCount;
    return true;
}
