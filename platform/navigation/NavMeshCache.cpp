// platform/navigation/NavMeshCache.cpp
#include "platform/navigation/NavMeshCache.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

/// Changes whenever the layout below or what the builder makes of its input changes.
constexpr std::uint32_t kFormat = 1;
// Four raw bytes with no terminating zero, so they are copied and compared with memcpy and memcmp
// over exactly 4 bytes, not as a string.
constexpr char kMagic[4] = {'Z', 'S', 'N', 'M'};

/// FNV-1a, 64 bits: enough to tell levels apart, and fast over a level's few hundred kilobytes.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    // Hashes the object's bytes as they lie in memory, so T must have no padding or pointers.
    // Floats count by bit pattern: 0.0 and -0.0 give different hashes.
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    template <class T>
    void array(const std::vector<T>& v) {
        // The length goes in first so that the border between consecutive arrays counts: {1, 2}
        // then {3} hashes differently from {1} then {2, 3}.
        value(std::uint64_t(v.size()));
        bytes(v.data(), v.size() * sizeof(T));
    }
};

/// The fixed part at the start of a file.
struct Header {
    // Written and read as raw memory, so reordering, resizing or adding a field changes the file
    // layout and needs a new kFormat.
    char magic[4];
    std::uint32_t format;
    std::uint32_t detourVersion;
    // Number of tile records after the header, each a reference, a size and that many bytes.
    // load() loops by this, not by `tiles` below, which only carries the build statistics.
    std::uint32_t tileCount;
    std::uint64_t key;
    dtNavMeshParams params;
    std::int32_t tiles, polygons, vertices;
    float boundsMin[3], boundsMax[3];
};

/// Reads from a byte buffer, refusing to read past its end.
struct Reader {
    const std::vector<char>& data;
    std::size_t at = 0;
    bool take(void* out, std::size_t n) {
        // Subtracting avoids the overflow that `at + n` could have; `at` never passes the end, so
        // the difference cannot wrap. A refused read leaves `at` where it was.
        if (n > data.size() - at) return false;
        std::memcpy(out, data.data() + at, n);
        at += n;
        return true;
    }
};

}  // namespace

std::uint64_t NavMeshBuilder::inputHash() const {
    Hash h;
    h.array(m_verts);
    h.array(m_normalY);
    h.array(m_triPiece);
    h.array(m_pieceThickness);
    return h.h;
}

// Settings are hashed field by field in a fixed order. A setting that affects the build but is not
// hashed here would let a mesh baked with its old value be loaded.
std::uint64_t nav_cache::keyOf(const NavMeshBuilder& builder, const NavMeshBuildSettings& s) {
    Hash h;
    h.value(kFormat);
    h.value(std::uint32_t(DT_NAVMESH_VERSION));
    h.value(builder.inputHash());
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.minRegionArea})
        h.value(f);
    h.value(s.tileSize);
    return h.h;
}

std::string nav_cache::pathFor(std::uint64_t key) {
    std::filesystem::path root;
    // A variable that is set but empty counts as unset.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        root = x;
    else if (const char* home = std::getenv("HOME"); home && *home)
        root = std::filesystem::path(home) / ".cache";
    else
        return {};
    // Zero-padded to 16 hex digits: key 255 gives 00000000000000ff.bin.
    return (root / "zsiege" / "navmesh" / fmt::format("{:016x}.bin", key)).string();
}

// Checks run from the outside in: length, checksum, magic, versions, key, then the tiles. `stats`
// is written only after the last check, so a refused file leaves it untouched, and `mesh` frees
// the tiles already added on an early return.
NavMeshBuilder::MeshPtr nav_cache::load(const std::string& path, std::uint64_t key, NavMeshBuilder::Stats& stats,
                                        std::string& problem) {
    problem.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;  // not baked yet
    const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto refuse = [&](const std::string& why) {
        problem = why;
        return nullptr;
    };
    // The last 8 bytes check everything before them.
    if (data.size() < sizeof(Header) + sizeof(std::uint64_t)) return refuse("cut short");
    Hash check;
    check.bytes(data.data(), data.size() - sizeof(std::uint64_t));
    std::uint64_t stored;
    // Copied out because the last 8 bytes need not be aligned for a 64-bit read.
    std::memcpy(&stored, data.data() + data.size() - sizeof stored, sizeof stored);
    if (stored != check.h) return refuse("damaged (checksum mismatch)");
    Reader r{data};
    Header hd;
    // Cannot fail: the length check above guarantees a whole header.
    r.take(&hd, sizeof hd);
    if (std::memcmp(hd.magic, kMagic, 4) != 0) return refuse("not a navigation mesh file");
    if (hd.format != kFormat || hd.detourVersion != DT_NAVMESH_VERSION)
        return refuse(fmt::format("stale (format {}, Detour data {})", hd.format, hd.detourVersion));
    if (hd.key != key) return refuse("stale (baked from other geometry or settings)");
    NavMeshBuilder::MeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&hd.params))) return refuse("damaged (mesh parameters refused)");
    for (std::uint32_t i = 0; i < hd.tileCount; ++i) {
        std::uint32_t ref, size;
        // The size is checked before anything is allocated. The bytes left still include the 8 of
        // the checksum, so with 100 left a size of 100 passes here, but the end position is then
        // refused after the loop.
        if (!r.take(&ref, sizeof ref) || !r.take(&size, sizeof size) || size == 0 || size > data.size() - r.at)
            return refuse("damaged (tile table)");
        // Must come from dtAlloc, since DT_TILE_FREE_DATA makes Detour release the buffer with its
        // own allocator.
        auto* tile = static_cast<unsigned char*>(dtAlloc(int(size), DT_ALLOC_PERM));
        if (!tile) return refuse("out of memory");
        r.take(tile, size);
        // The same tile reference as when it was built: polygon references, and so paths, match.
        if (dtStatusFailed(mesh->addTile(tile, int(size), DT_TILE_FREE_DATA, ref, nullptr))) {
            // The mesh takes over the buffer only when addTile succeeds; until then it is ours to
            // free.
            dtFree(tile);
            return refuse(fmt::format("damaged (Detour refused tile {})", i));
        }
    }
    if (r.at != data.size() - sizeof(std::uint64_t)) return refuse("damaged (trailing bytes)");
    stats.tiles = hd.tiles;
    stats.polygons = hd.polygons;
    stats.vertices = hd.vertices;
    stats.boundsMin = {hd.boundsMin[0], hd.boundsMin[1], hd.boundsMin[2]};
    stats.boundsMax = {hd.boundsMax[0], hd.boundsMax[1], hd.boundsMax[2]};
    return mesh;
}

// Assembles the whole file in memory, because the tile count precedes the tiles and the checksum
// covers both, then writes it in one go.
bool nav_cache::store(const std::string& path, std::uint64_t key, const dtNavMesh& mesh,
                      const NavMeshBuilder::Stats& stats, std::string& problem) {
    std::vector<char> data;
    auto put = [&](const void* p, std::size_t n) {
        data.insert(data.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
    };
    // Zeroed because tileCount is counted up from 0 below.
    Header hd{};
    std::memcpy(hd.magic, kMagic, 4);
    hd.format = kFormat;
    hd.detourVersion = DT_NAVMESH_VERSION;
    hd.key = key;
    hd.params = *mesh.getParams();
    hd.tiles = stats.tiles;
    hd.polygons = stats.polygons;
    hd.vertices = stats.vertices;
    const Vec3 lo = stats.boundsMin, hi = stats.boundsMax;
    hd.boundsMin[0] = lo.x, hd.boundsMin[1] = lo.y, hd.boundsMin[2] = lo.z;
    hd.boundsMax[0] = hi.x, hd.boundsMax[1] = hi.y, hd.boundsMax[2] = hi.z;
    // This test must pick the same tiles as the writing loop below, or the count would not match
    // the records and load() would refuse the file.
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
        if (const dtMeshTile* tile = mesh.getTile(t); tile && tile->header && tile->dataSize > 0) ++hd.tileCount;
    put(&hd, sizeof hd);
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header || tile->dataSize <= 0) continue;
        const std::uint32_t ref = mesh.getTileRef(tile), size = std::uint32_t(tile->dataSize);
        put(&ref, sizeof ref);
        put(&size, sizeof size);
        put(tile->data, size);
    }
    Hash check;
    check.bytes(data.data(), data.size());
    put(&check.h, sizeof check.h);

    std::error_code ec;
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), ec);
    // Placed beside the target so the rename stays within one file system. The address of `data`
    // in the name keeps apart two stores running at once in the same process.
    const std::filesystem::path temp = target.string() + fmt::format(".{}.tmp", reinterpret_cast<std::uintptr_t>(&data));
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), std::streamsize(data.size()));
        if (!out) {
            problem = fmt::format("{}: cannot be written", temp.string());
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // Replaces a file already at the target.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        problem = fmt::format("{}: cannot be written ({})", path, ec.message());
        // Reuses `ec`, so the message has to be built before this.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
