// platform/navigation/NavMeshCache.cpp
#include "platform/navigation/NavMeshCache.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/navigation/NavTileCheck.h"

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

/// Reads from a byte buffer, refusing to read past `end` (the checksum after it is no content).
struct Reader {
    const std::vector<char>& data;
    std::size_t end;
    std::size_t at = 0;
    std::size_t left() const { return end - at; }
    bool take(void* out, std::size_t n) {
        if (n > left()) return false;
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

namespace {

/// Larger than any mesh of kMaxNavTiles tiles the builder makes: such a file is not read whole.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(512) << 20;

/// Reads the whole file, or says why not. No exceptions: a folder or a device at the path reads
/// as an error, not as an end of file.
bool readAll(const std::string& path, std::vector<char>& data, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::error_code(errno, std::generic_category()).message();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (data.size() + std::size_t(n) > kMaxFileBytes) {
            why = "larger than any navigation mesh";
            ::close(fd);
            return false;
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

NavMeshBuilder::MeshPtr nav_cache::load(const std::string& path, std::uint64_t key, const Expected& expected,
                                        NavMeshBuilder::Stats& stats, std::string& problem, bool& blocked) {
    problem.clear();
    blocked = false;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return nullptr;  // not baked yet
    auto refuse = [&](const std::string& why) {
        problem = why;
        return nullptr;
    };
    // Something that is not a file, or cannot be read, cannot be replaced by a rename either: the
    // mesh is built in memory and the entry left as it is.
    if (ec || status.type() != std::filesystem::file_type::regular) {
        blocked = true;
        return refuse(ec ? fmt::format("cannot be read ({})", ec.message()) : std::string("is not a file"));
    }
    std::vector<char> data;
    if (std::string why; !readAll(path, data, why)) {
        blocked = why != "larger than any navigation mesh";
        return refuse(fmt::format("cannot be read ({})", why));
    }
    // The last 8 bytes check everything before them. They tell a file cut short or damaged on the
    // disk from a whole one, but prove nothing: everything after is checked as well.
    if (data.size() < sizeof(Header) + sizeof(std::uint64_t)) return refuse("cut short");
    Hash check;
    check.bytes(data.data(), data.size() - sizeof(std::uint64_t));
    std::uint64_t stored;
    std::memcpy(&stored, data.data() + data.size() - sizeof stored, sizeof stored);
    if (stored != check.h) return refuse("damaged (checksum mismatch)");
    Reader r{data, data.size() - sizeof(std::uint64_t)};
    Header hd;
    r.take(&hd, sizeof hd);
    if (std::memcmp(hd.magic, kMagic, 4) != 0) return refuse("not a navigation mesh file");
    if (hd.format != kFormat || hd.detourVersion != DT_NAVMESH_VERSION)
        return refuse(fmt::format("stale (format {}, Detour data {})", hd.format, hd.detourVersion));
    if (hd.key != key) return refuse("stale (baked from other geometry or settings)");
    const nav_check::Build build{expected.settings, expected.boundsMin, expected.boundsMax};
    std::string why;
    if (!nav_check::meshParams(hd.params, build, why)) return refuse(fmt::format("damaged ({})", why));
    if (hd.tileCount < 1 || hd.tileCount > std::uint32_t(hd.params.maxTiles))
        return refuse(fmt::format("damaged (tile count {})", hd.tileCount));
    // The mesh's own numbers are what the level log shows: they must be those of its tiles.
    const float lo[3] = {expected.boundsMin.x, expected.boundsMin.y, expected.boundsMin.z};
    const float hi[3] = {expected.boundsMax.x, expected.boundsMax.y, expected.boundsMax.z};
    if (std::memcmp(hd.boundsMin, lo, sizeof lo) != 0 || std::memcmp(hd.boundsMax, hi, sizeof hi) != 0)
        return refuse("damaged (bounds of another level)");

    // Every tile is checked before Detour sees any of them.
    struct Tile {
        std::uint32_t ref, size;
        std::size_t at;
    };
    std::vector<Tile> tiles;
    tiles.reserve(hd.tileCount);
    std::int64_t polygons = 0, vertices = 0;
    for (std::uint32_t i = 0; i < hd.tileCount; ++i) {
        Tile t{};
        if (!r.take(&t.ref, sizeof t.ref) || !r.take(&t.size, sizeof t.size) || t.size == 0 || t.size > r.left())
            return refuse(fmt::format("damaged (tile table at tile {})", i));
        t.at = r.at;
        r.at += t.size;
        int tilePolys = 0, tileVerts = 0;
        if (!nav_check::tileRef(t.ref, i, hd.params, why) ||
            !nav_check::tileData(reinterpret_cast<const unsigned char*>(data.data() + t.at), t.size, hd.params, build,
                                 tilePolys, tileVerts, why))
            return refuse(fmt::format("damaged (tile {}: {})", i, why));
        polygons += tilePolys;
        vertices += tileVerts;
        tiles.push_back(t);
    }
    if (r.left() != 0) return refuse("damaged (trailing bytes)");
    if (hd.tiles != std::int64_t(hd.tileCount) || hd.polygons != polygons || hd.vertices != vertices)
        return refuse(fmt::format("damaged (counts {} / {} / {} where the tiles hold {} / {} / {})", hd.tiles,
                                  hd.polygons, hd.vertices, hd.tileCount, polygons, vertices));

    NavMeshBuilder::MeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&hd.params))) return refuse("damaged (mesh parameters refused)");
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        auto* tile = static_cast<unsigned char*>(dtAlloc(int(t.size), DT_ALLOC_PERM));
        if (!tile) return refuse("out of memory");
        std::memcpy(tile, data.data() + t.at, t.size);
        // The same tile reference as when it was built: polygon references, and so paths, match.
        if (dtStatusFailed(mesh->addTile(tile, int(t.size), DT_TILE_FREE_DATA, t.ref, nullptr))) {
            dtFree(tile);
            return refuse(fmt::format("damaged (Detour refused tile {})", i));
        }
    }
    stats.tiles = hd.tiles;
    stats.polygons = hd.polygons;
    stats.vertices = hd.vertices;
    stats.boundsMin = expected.boundsMin;
    stats.boundsMax = expected.boundsMax;
    return mesh;
}

bool nav_cache::store(const std::string& path, std::uint64_t key, const dtNavMesh& mesh,
                      const NavMeshBuilder::Stats& stats, std::string& problem) {
    std::vector<char> data;
    auto put = [&](const void* p, std::size_t n) {
        data.insert(data.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
    };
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
    // Unique per process and call; the process id lets a later writer tell a dead writer's file.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temp = target.string() + fmt::format(".{}-{}.tmp", ::getpid(), counter.fetch_add(1));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), std::streamsize(data.size()));
        if (!out) {
            problem = fmt::format("{}: cannot be written", temp.string());
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        problem = fmt::format("{}: cannot be written ({})", path, ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    sweepTemporaries(target.parent_path());
    return true;
}

void nav_cache::sweepTemporaries(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // "<key>.bin.<pid>-<n>.tmp", or "<key>.bin.<n>.tmp" of older writers.
        const std::string name = it->path().filename().string();
        const std::size_t bin = name.find(".bin.");
        if (bin == std::string::npos || name.size() < bin + 9 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        const std::string middle = name.substr(bin + 5, name.size() - 4 - bin - 5);
        const std::size_t dash = middle.find('-');
        bool stale;
        if (dash != std::string::npos) {
            // Only a dead writer's file: a live one may be about to rename it.
            char* stop = nullptr;
            const long pid = std::strtol(middle.c_str(), &stop, 10);
            if (stop != middle.c_str() + dash || pid <= 0 || pid == long(::getpid())) continue;
            stale = pid > long(INT32_MAX) || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        } else {
            // An older writer's name holds no process: an hour is far longer than any write.
            std::error_code tec;
            const auto written = fs::last_write_time(it->path(), tec);
            stale = !tec && now - written > std::chrono::hours(1);
        }
        std::error_code ignored;
        if (stale) fs::remove(it->path(), ignored);
    }
}
