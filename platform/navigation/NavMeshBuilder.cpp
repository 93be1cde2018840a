// platform/navigation/NavMeshBuilder.cpp
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavGridLimits.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <unordered_map>

namespace {

// Surface kinds while a closed piece is voxelised on its own. Recast merges overlapping spans and
// keeps the largest area id among those whose tops meet, so the order matters: an upward surface
// at the top of a merged span wins over the sides and the underside below it.
constexpr unsigned char kSide = 1;
constexpr unsigned char kDown = 2;
constexpr unsigned char kUpSteep = 3;
constexpr unsigned char kUpWalkable = RC_WALKABLE_AREA;

/// Polygon flag every walkable polygon carries: Detour's default filter rejects polygons whose
/// flags are 0.
constexpr unsigned short kWalkFlag = 1;

/// Keeps Recast's first error message for the tile's error line (tiles build on worker threads,
/// so nothing is logged from here); its timers stay off.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, std::size_t(std::max(len, 0)));
    }
};

struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

/// Union-find over welded vertices.
int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

struct WeldKey {
    std::int64_t x, y, z;
    bool operator==(const WeldKey&) const = default;
};
struct WeldHash {
    std::size_t operator()(const WeldKey& k) const noexcept {
        std::uint64_t h = std::uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= std::uint64_t(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return std::size_t(h);
    }
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
int log2i(int v) {
    int r = 0;
    while ((1 << r) < v) ++r;
    return r;
}

}  // namespace

void NavMeshBuilder::Deleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

bool NavMeshBuilder::inputBounds(Vec3& lo, Vec3& hi) const {
    if (m_verts.empty()) return false;
    float bmin[3] = {m_verts[0], m_verts[1], m_verts[2]}, bmax[3] = {m_verts[0], m_verts[1], m_verts[2]};
    for (std::size_t v = 0; v < m_verts.size(); v += 3)
        for (int k = 0; k < 3; ++k)
            bmin[k] = std::min(bmin[k], m_verts[v + k]), bmax[k] = std::max(bmax[k], m_verts[v + k]);
    lo = {bmin[0], bmin[1], bmin[2]};
    hi = {bmax[0], bmax[1], bmax[2]};
    return true;
}

bool NavMeshBuilder::addTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                  std::string& error) {
    if (indices.size() % 3 != 0) {
        error = fmt::format("navigation geometry: {} indices is not a whole number of triangles", indices.size());
        return false;
    }
    for (int i : indices)
        if (i < 0 || std::size_t(i) >= vertices.size()) {
            error = fmt::format("navigation geometry: index {} is outside the {} vertices", i, vertices.size());
            return false;
        }

    // Pieces are the connected parts of the input, joined where triangles share a corner position
    // (meshes often repeat corners per face, so shared indices are not enough).
    std::unordered_map<WeldKey, int, WeldHash> weld;
    std::vector<int> weldOf(vertices.size(), -1);
    auto weldId = [&](int vi) {
        if (weldOf[vi] >= 0) return weldOf[vi];
        const Vec3 v = vertices[vi];
        WeldKey key{std::llround(double(v.x) * 1000.0), std::llround(double(v.y) * 1000.0),
                    std::llround(double(v.z) * 1000.0)};
        auto [it, fresh] = weld.emplace(key, int(weld.size()));
        (void)fresh;
        return weldOf[vi] = it->second;
    };

    std::vector<int> kept;  // first index of each usable triangle
    kept.reserve(indices.size() / 3);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3 a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
        if (!finite(a) || !finite(b) || !finite(c)) continue;
        for (Vec3 v : {a, b, c})
            m_farthest = std::max({m_farthest, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
        if (cross(b - a, c - a).sqrMagnitude() <= 1e-12f) continue;
        kept.push_back(int(t));
    }
    std::vector<int> parent;
    for (int t : kept)
        for (int k = 0; k < 3; ++k) {
            int id = weldId(indices[t + k]);
            if (id >= int(parent.size())) parent.resize(id + 1), parent[id] = id;
        }
    for (int t : kept) {
        int r0 = findRoot(parent, weldId(indices[t]));
        for (int k = 1; k < 3; ++k) {
            int r = findRoot(parent, weldId(indices[t + k]));
            if (r != r0) parent[r] = r0;
        }
    }

    // Per piece: the area-weighted upward normal (zero for a closed surface) and the signed volume
    // (positive when a closed surface faces outward).
    struct Sums {
        double up = 0, area = 0, volume = 0;
        float top = -kInfinity, bottom = kInfinity;
        Vec3 origin;
        bool hasOrigin = false;
        int piece = -1;
    };
    std::unordered_map<int, Sums> sums;
    for (int t : kept) {
        Sums& s = sums[findRoot(parent, weldId(indices[t]))];
        const Vec3 a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
        if (!s.hasOrigin) s.origin = a, s.hasOrigin = true;
        const Vec3 n = cross(b - a, c - a);
        s.up += n.y;
        s.area += n.magnitude();
        s.volume += dot(a - s.origin, cross(b - s.origin, c - s.origin));
        s.top = std::max({s.top, a.y, b.y, c.y});
        s.bottom = std::min({s.bottom, a.y, b.y, c.y});
    }
    for (int t : kept) {
        Sums& s = sums[findRoot(parent, weldId(indices[t]))];
        const bool closed = std::abs(s.up) <= 1e-3 * s.area;
        if (s.piece < 0) {
            s.piece = int(m_pieceThickness.size());
            m_pieceThickness.push_back(closed ? s.top - s.bottom : -1.0f);
        }
        const bool flip = closed ? s.volume < 0 : s.up < 0;
        Vec3 a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
        if (flip) std::swap(b, c);
        for (Vec3 v : {a, b, c}) m_verts.insert(m_verts.end(), {v.x, v.y, v.z});
        m_normalY.push_back(cross(b - a, c - a).normalized().y);
        m_triPiece.push_back(s.piece);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

/// Everything one tile needs; tiles are built independently (and in parallel).
struct NavMeshBuilder::TileJob {
    int tx = 0, ty = 0;
    rcConfig cfg{};
    /// Triangles reaching into the tile: open pieces' first, then filled ones grouped by piece.
    std::vector<int> tris;
    bool needsDetail = false;                           ///< a sloped walkable surface reaches into the tile
    const std::vector<unsigned char>* kinds = nullptr;  ///< per triangle of the whole input
    const std::vector<char>* fill = nullptr;            ///< per piece: filled as a solid
    const NavMeshBuildSettings* settings = nullptr;
};

struct NavMeshBuilder::TileData {
    unsigned char* data = nullptr;  ///< Detour tile data (dtAlloc'ed), or null when the tile is empty
    int size = 0;
    int polygons = 0;
    std::string error;
};

namespace {

/// Moves a voxel column's spans back to the heightfield's free list.
void clearColumn(rcHeightfield& hf, int column) {
    rcSpan* s = hf.spans[column];
    while (s) {
        rcSpan* next = s->next;
        s->next = hf.freelist;
        hf.freelist = s;
        s = next;
    }
    hf.spans[column] = nullptr;
}

unsigned char finalArea(unsigned char kind) { return kind == kUpWalkable ? RC_WALKABLE_AREA : RC_NULL_AREA; }

}  // namespace

NavMeshBuilder::TileData NavMeshBuilder::buildTile(const TileJob& job) const {
    const rcConfig& cfg = job.cfg;
    BuildContext ctx;
    TileData out;
    auto fail = [&](const char* what) {
        out.error = ctx.firstError.empty()
                        ? fmt::format("navigation mesh: tile ({}, {}): {}", job.tx, job.ty, what)
                        : fmt::format("navigation mesh: tile ({}, {}): {}: {}", job.tx, job.ty, what, ctx.firstError);
        return std::move(out);
    };

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the voxel grid");
    std::unique_ptr<rcHeightfield, HeightfieldFree> scratch;

    const float* verts = m_verts.data();
    const auto& kinds = *job.kinds;
    const auto& fill = *job.fill;
    std::size_t i = 0;
    // Open surfaces go straight in.
    for (; i < job.tris.size() && !fill[m_triPiece[job.tris[i]]]; ++i) {
        const int t = job.tris[i];
        if (!rcRasterizeTriangle(&ctx, verts + t * 9, verts + t * 9 + 3, verts + t * 9 + 6, finalArea(kinds[t]), *solid,
                                 cfg.walkableClimb))
            return fail("out of memory while voxelising");
    }
    // Filled pieces one at a time through a scratch grid, so that each column can be filled from
    // the piece's underside up to its top above.
    while (i < job.tris.size()) {
        const int piece = m_triPiece[job.tris[i]];
        if (!scratch) {
            scratch.reset(rcAllocHeightfield());
            if (!scratch ||
                !rcCreateHeightfield(&ctx, *scratch, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
                return fail("out of memory for the voxel grid");
        }
        float lo[2] = {cfg.bmax[0], cfg.bmax[2]}, hi[2] = {cfg.bmin[0], cfg.bmin[2]};
        for (; i < job.tris.size() && m_triPiece[job.tris[i]] == piece; ++i) {
            const int t = job.tris[i];
            for (int k = 0; k < 3; ++k) {
                const float* v = verts + t * 9 + k * 3;
                lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
            }
            if (!rcRasterizeTriangle(&ctx, verts + t * 9, verts + t * 9 + 3, verts + t * 9 + 6, kinds[t], *scratch,
                                     cfg.walkableClimb))
                return fail("out of memory while voxelising");
        }
        const int x0 = std::clamp(int(std::floor((lo[0] - cfg.bmin[0]) / cfg.cs)) - 1, 0, cfg.width - 1);
        const int x1 = std::clamp(int(std::floor((hi[0] - cfg.bmin[0]) / cfg.cs)) + 1, 0, cfg.width - 1);
        const int z0 = std::clamp(int(std::floor((lo[1] - cfg.bmin[2]) / cfg.cs)) - 1, 0, cfg.height - 1);
        const int z1 = std::clamp(int(std::floor((hi[1] - cfg.bmin[2]) / cfg.cs)) + 1, 0, cfg.height - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const int column = x + z * cfg.width;
                rcSpan* first = scratch->spans[column];
                if (!first) continue;
                auto add = [&](unsigned smin, unsigned smax, unsigned char kind) {
                    return rcAddSpan(&ctx, *solid, x, z, (unsigned short)smin, (unsigned short)smax, finalArea(kind),
                                     cfg.walkableClimb);
                };
                bool ok = true;
                rcSpan* open = nullptr;  // the underside that starts the solid part being filled
                for (rcSpan* sp = first; sp; sp = sp->next) {
                    const unsigned char kind = (unsigned char)sp->area;
                    if (open) {
                        if (kind == kUpSteep || kind == kUpWalkable) {
                            ok &= add(open->smin, sp->smax, kind);
                            open = nullptr;
                        }
                    } else if (kind == kDown) {
                        open = sp;
                    } else {
                        ok &= add(sp->smin, sp->smax, kind);
                    }
                }
                // An underside with nothing on top: keep what was there as it was.
                if (open)
                    for (rcSpan* sp = open; sp; sp = sp->next) ok &= add(sp->smin, sp->smax, (unsigned char)sp->area);
                clearColumn(*scratch, column);
                if (!ok) return fail("out of memory while voxelising");
            }
    }
    scratch.reset();

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("could not build the compact voxel grid");
    solid.reset();
    if (chf->spanCount == 0) return out;
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("could not shrink the walkable area");
    if (!buildRegions(ctx, *chf, cfg)) return fail("could not build the walkable regions");
    std::unique_ptr<rcContourSet, ContourFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("could not trace the region outlines");
    if (cset->nconts == 0) return out;
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("could not build the polygons");
    if (pmesh->npolys == 0) return out;
    // Polygons of flat tiles are exact already; only sloped ground needs the height detail.
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh;
    if (job.needsDetail) {
        dmesh.reset(rcAllocPolyMeshDetail());
        if (!dmesh ||
            !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
            return fail("could not build the height detail");
    }
    chf.reset();
    cset.reset();
    if (pmesh->nverts >= 0xffff) return fail("too many vertices in one tile; use smaller tiles");
    for (int p = 0; p < pmesh->npolys; ++p) {
        if (pmesh->areas[p] == RC_WALKABLE_AREA) pmesh->areas[p] = 0;
        pmesh->flags[p] = kWalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    if (dmesh) {
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
    }
    params.walkableHeight = job.settings->agentHeight;
    params.walkableRadius = job.settings->agentRadius;
    params.walkableClimb = job.settings->agentMaxClimb;
    params.tileX = job.tx;
    params.tileY = job.ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return fail("Detour refused the tile data");
    out.polygons = pmesh->npolys;
    return out;
}

bool NavMeshBuilder::buildRegions(rcContext& ctx, rcCompactHeightfield& chf, const rcConfig& cfg) {
    // Layer partitioning: on tiles of a few hundred voxels it is as fast as the monotone one and
    // gives fewer, less sliver-like polygons than both it and the watershed (which also needs a
    // distance field, the slowest step of all).
    return rcBuildLayerRegions(&ctx, chf, cfg.borderSize, cfg.minRegionArea);
}

NavMeshBuilder::MeshPtr NavMeshBuilder::build(const NavMeshBuildSettings& s, Stats& stats, std::string& error,
                                              int threads) const {
    const auto started = std::chrono::steady_clock::now();
    stats = Stats{};
    error.clear();
    auto finish = [&](MeshPtr mesh) {
        stats.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        return mesh;
    };
    if (!s.validate(error)) return finish(nullptr);
    const std::size_t triCount = m_normalY.size();
    if (triCount == 0) {
        // A level far enough out that its triangles rounded to nothing is said so, not taken for
        // an empty level.
        const float far[3] = {m_farthest, 0, 0};
        checkNavPrecision(far, far, s.cellSize, error);
        return finish(nullptr);
    }

    inputBounds(stats.boundsMin, stats.boundsMax);
    float bmin[3] = {stats.boundsMin.x, stats.boundsMin.y, stats.boundsMin.z};
    float bmax[3] = {stats.boundsMax.x, stats.boundsMax.y, stats.boundsMax.z};
    // Room above the highest surface for the agents standing on it.
    bmax[1] += s.agentHeight;
    bmin[1] = navGridBottom(bmin[1], s.cellHeight);
    if ((bmax[1] - bmin[1]) / s.cellHeight >= float(RC_SPAN_MAX_HEIGHT)) {
        error = fmt::format("navigation mesh: the level is {:.1f} m high, too high for cellHeight {}",
                            bmax[1] - bmin[1], s.cellHeight);
        return finish(nullptr);
    }

    if (!checkNavGrid(bmin, bmax, s.cellSize, s.tileSize, error)) return finish(nullptr);
    if (!checkNavPrecision(bmin, bmax, s.cellSize, error)) return finish(nullptr);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    int gridW = 0, gridH = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gridW, &gridH);
    gridW = std::max(gridW, 1), gridH = std::max(gridH, 1);
    // Square tiles of at most tileSize voxels, shrunk so that they cover the level without
    // overshooting by most of a tile.
    const int wanted = s.tileSize > 0 ? s.tileSize : std::max(gridW, gridH);
    if (s.tileSize == 0 && wanted > 4096) {
        error = fmt::format("navigation mesh: {} voxels across is too large for one tile; set tileSize", wanted);
        return finish(nullptr);
    }
    const int longSide = std::max(gridW, gridH);
    const int tilesAcross = (longSide + wanted - 1) / wanted;
    const int tileCells = (longSide + tilesAcross - 1) / tilesAcross;
    cfg.tileSize = tileCells;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = tileCells + cfg.borderSize * 2;
    const int tilesX = (gridW + tileCells - 1) / tileCells, tilesZ = (gridH + tileCells - 1) / tileCells;
    const int tileBits = log2i(nextPow2(tilesX * tilesZ));
    if (tileBits > 20) {
        error = fmt::format("navigation mesh: {} x {} tiles is too many; use larger tiles", tilesX, tilesZ);
        return finish(nullptr);
    }
    const float tileWorld = float(tileCells) * cfg.cs;
    const float border = float(cfg.borderSize) * cfg.cs;

    // Triangle kinds for these settings.
    std::vector<unsigned char> kinds(triCount);
    const float walkableY = std::cos(s.agentMaxSlope * kDeg2Rad);
    float lowestUp = kInfinity;
    for (std::size_t t = 0; t < triCount; ++t) {
        const float ny = m_normalY[t];
        kinds[t] = ny >= walkableY ? kUpWalkable : ny > 0.01f ? kUpSteep : ny < -0.01f ? kDown : kSide;
        if (kinds[t] == kUpWalkable || kinds[t] == kUpSteep)
            lowestUp = std::min({lowestUp, m_verts[t * 9 + 1], m_verts[t * 9 + 4], m_verts[t * 9 + 7]});
    }

    // Closed pieces at least an agent high are filled; thinner ones leave no room inside anyway.
    std::vector<char> fill(m_pieceThickness.size());
    for (std::size_t p = 0; p < fill.size(); ++p) fill[p] = m_pieceThickness[p] >= s.agentHeight - 0.5f * s.cellHeight;

    // Each tile gets the triangles that reach into it or its border. An underside below every
    // upward surface (the bottom of the floor) can shade nothing and is left out, unless its
    // piece is filled.
    std::vector<TileJob> jobs(std::size_t(tilesX) * tilesZ);
    for (std::size_t t = 0; t < triCount; ++t) {
        const float* v = &m_verts[t * 9];
        if (kinds[t] == kDown && !fill[m_triPiece[t]] && std::max({v[1], v[4], v[7]}) <= lowestUp) continue;
        const float minX = std::min({v[0], v[3], v[6]}) - border, maxX = std::max({v[0], v[3], v[6]}) + border;
        const float minZ = std::min({v[2], v[5], v[8]}) - border, maxZ = std::max({v[2], v[5], v[8]}) + border;
        const int tx0 = std::clamp(int(std::floor((minX - bmin[0]) / tileWorld)), 0, tilesX - 1);
        const int tx1 = std::clamp(int(std::floor((maxX - bmin[0]) / tileWorld)), 0, tilesX - 1);
        const int tz0 = std::clamp(int(std::floor((minZ - bmin[2]) / tileWorld)), 0, tilesZ - 1);
        const int tz1 = std::clamp(int(std::floor((maxZ - bmin[2]) / tileWorld)), 0, tilesZ - 1);
        const bool sloped = kinds[t] == kUpWalkable && m_normalY[t] < 0.9999f;
        for (int tz = tz0; tz <= tz1; ++tz)
            for (int tx = tx0; tx <= tx1; ++tx) {
                TileJob& job = jobs[std::size_t(tz) * tilesX + tx];
                job.tris.push_back(int(t));
                job.needsDetail |= sloped;
            }
    }
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx) {
            TileJob& job = jobs[std::size_t(tz) * tilesX + tx];
            job.tx = tx;
            job.ty = tz;
            job.cfg = cfg;
            job.settings = &s;
            job.kinds = &kinds;
            job.fill = &fill;
            job.cfg.bmin[0] = bmin[0] + float(tx) * tileWorld - border;
            job.cfg.bmin[1] = bmin[1];
            job.cfg.bmin[2] = bmin[2] + float(tz) * tileWorld - border;
            job.cfg.bmax[0] = bmin[0] + float(tx + 1) * tileWorld + border;
            job.cfg.bmax[1] = bmax[1];
            job.cfg.bmax[2] = bmin[2] + float(tz + 1) * tileWorld + border;
            std::stable_sort(job.tris.begin(), job.tris.end(), [&](int a, int b) {
                const bool fa = fill[m_triPiece[a]], fb = fill[m_triPiece[b]];
                if (fa != fb) return !fa;
                return fa && m_triPiece[a] < m_triPiece[b];
            });
        }

    // Tiles are independent: oneTBB builds them on up to `workers` threads, then they are added in
    // a fixed order so that the result does not depend on the scheduling.
    std::vector<TileData> built(jobs.size());
    auto buildRange = [&](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t k = range.begin(); k != range.end(); ++k)
            if (!jobs[k].tris.empty()) built[k] = buildTile(jobs[k]);
    };
    int workers = threads > 0 ? threads : std::min(8, std::max(1, tbb::info::default_concurrency()));
    workers = std::max(1, std::min<int>(workers, int(jobs.size())));
    if (workers == 1) {
        buildRange(tbb::blocked_range<std::size_t>(0, jobs.size()));
    } else {
        tbb::task_arena arena(workers);
        arena.execute([&] { tbb::parallel_for(tbb::blocked_range<std::size_t>(0, jobs.size(), 1), buildRange); });
    }

    auto freeTiles = [&] {
        for (auto& t : built) dtFree(t.data), t.data = nullptr;
    };
    int maxPolys = 1, tileCount = 0;
    for (auto& t : built) {
        if (!t.error.empty() && error.empty()) error = t.error;
        if (t.data) maxPolys = std::max(maxPolys, t.polygons), ++tileCount;
    }
    if (!error.empty() || tileCount == 0) {
        freeTiles();
        return finish(nullptr);
    }

    // 32-bit polygon references: salt, tile and polygon bits share them, and Detour wants at least
    // 10 bits of salt.
    const int polyBits = log2i(nextPow2(maxPolys));
    if (tileBits + polyBits > 22) {
        freeTiles();
        error = fmt::format(
            "navigation mesh: {} tiles of up to {} polygons do not fit 32-bit references; "
            "change tileSize",
            tilesX * tilesZ, maxPolys);
        return finish(nullptr);
    }
    dtNavMeshParams params{};
    rcVcopy(params.orig, bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    MeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        freeTiles();
        error = "navigation mesh: Detour could not set up the tiled mesh";
        return finish(nullptr);
    }
    for (std::size_t k = 0; k < built.size(); ++k) {
        if (!built[k].data) continue;
        if (dtStatusFailed(mesh->addTile(built[k].data, built[k].size, DT_TILE_FREE_DATA, 0, nullptr))) {
            freeTiles();
            error = fmt::format("navigation mesh: Detour refused tile ({}, {})", jobs[k].tx, jobs[k].ty);
            return finish(nullptr);
        }
        built[k].data = nullptr;  // the mesh owns it now
    }
    const dtNavMesh& m = *mesh;
    for (int t = 0; t < m.getMaxTiles(); ++t) {
        const dtMeshTile* tile = m.getTile(t);
        if (!tile || !tile->header) continue;
        ++stats.tiles;
        stats.polygons += tile->header->polyCount;
        stats.vertices += tile->header->vertCount;
    }
    return finish(std::move(mesh));
}
