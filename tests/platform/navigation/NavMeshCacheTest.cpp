// Baked navigation meshes: a level seen before loads its mesh from the cache folder and finds the
// same paths as a fresh build; a changed level or changed settings build anew; a damaged or stale
// file is built again with one warning and replaced.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "tests/platform/navigation/NavTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

/// Points the user's cache folder at a fresh folder for one test.
class CacheFolder {
public:
    CacheFolder() {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) m_old = old;
        setenv("XDG_CACHE_HOME", m_dir.path().c_str(), 1);
    }
    ~CacheFolder() {
        if (m_old)
            setenv("XDG_CACHE_HOME", m_old->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        const fs::path d = m_dir.path() / "zsiege" / "navmesh";
        if (fs::is_directory(d))
            for (auto& e : fs::directory_iterator(d)) out.push_back(e.path());
        return out;
    }

private:
    TempDir m_dir{"zs-navcache"};
    std::optional<std::string> m_old;
};

/// Paths across the obstacle level, both ways round the wall and along it.
const std::pair<Vec3, Vec3> kTrips[] = {
    {{0, 0, -5}, {0, 0, 5}}, {{-8, 0, -8}, {8, 0, 8}}, {{5, 0, 2}, {-5, 0, -2}}, {{-9, 0, 0.9f}, {9, 0, 0.9f}}};

std::vector<std::vector<Vec3>> tripsOn(NavMesh& nav) {
    std::vector<std::vector<Vec3>> out;
    for (auto& [from, to] : kTrips) out.push_back(nav.findPath(from, to));
    return out;
}

/// One build in a world of its own, as a fresh load of the level would do.
struct Load {
    NavTestWorld w;
    std::vector<std::vector<Vec3>> trips;
    NavMesh::Stats stats;
    explicit Load(const std::vector<TestBox>& boxes, const NavMeshBuildSettings& settings = {}) {
        EXPECT_TRUE(w.buildBoxes(boxes, settings));
        trips = tripsOn(w.nav());
        stats = w.nav().stats();
    }
};

void expectSameMesh(const Load& a, const Load& b) {
    EXPECT_EQ(a.stats.polygons, b.stats.polygons);
    EXPECT_EQ(a.stats.vertices, b.stats.vertices);
    EXPECT_EQ(a.stats.tiles, b.stats.tiles);
    ASSERT_EQ(a.trips.size(), b.trips.size());
    for (std::size_t i = 0; i < a.trips.size(); ++i) {
        ASSERT_EQ(a.trips[i].size(), b.trips[i].size()) << "trip " << i;
        EXPECT_GT(a.trips[i].size(), 1u) << "trip " << i;
        for (std::size_t k = 0; k < a.trips[i].size(); ++k) EXPECT_EQ(a.trips[i][k], b.trips[i][k]) << "trip " << i;
    }
}

}  // namespace

TEST(NavMeshCache, ABakedLevelGivesTheSamePathsAsAFreshBuild) {
    const std::vector<TestBox> level{kFloor, kWall};
    // Small tiles: several of them, so their references must come back as they were.
    NavMeshBuildSettings tiled;
    tiled.tileSize = 32;
    for (const NavMeshBuildSettings& settings : {NavMeshBuildSettings{}, tiled}) {
        CacheFolder cache;
        LogCapture log;
        Load fresh(level, settings);
        ASSERT_EQ(cache.files().size(), 1u);
        const auto bakedAt = fs::last_write_time(cache.files()[0]);
        Load baked(level, settings);
        expectSameMesh(fresh, baked);
        EXPECT_EQ(cache.files().size(), 1u);
        EXPECT_EQ(fs::last_write_time(cache.files()[0]), bakedAt);  // read, not written again
        EXPECT_EQ(log.count(LogLevel::Warning), 0);
        // Without the cache the same mesh is built as well.
        NavTestWorld w;
        w.nav().useCache = false;
        ASSERT_TRUE(w.buildBoxes(level, settings));
        EXPECT_EQ(tripsOn(w.nav()), fresh.trips);
    }
}

TEST(NavMeshCache, AChangedLevelOrChangedSettingsBuildAnew) {
    CacheFolder cache;
    Load first({kFloor, kWall});
    // The wall moved: the path from (0, 0, -5) to (0, 0, 5) goes round it somewhere else.
    Load moved({kFloor, {{-2, 0, -0.5f}, {6, 2, 0.5f}}});
    EXPECT_NE(first.trips[0], moved.trips[0]);
    NavMeshBuildSettings wider;
    wider.agentRadius = 0.8f;
    Load widened({kFloor, kWall}, wider);
    EXPECT_NE(first.trips[0], widened.trips[0]);
    EXPECT_EQ(cache.files().size(), 3u);
}

TEST(NavMeshCache, ADamagedOrStaleFileIsBuiltAgainWithOneWarningAndReplaced) {
    struct Damage {
        const char* what;
        void (*apply)(const fs::path&);
    };
    const Damage damages[] = {
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"empty", [](const fs::path& p) { fs::resize_file(p, 0); }},
        {"a byte changed",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(std::streamoff(fs::file_size(p) / 2));
             f.put('\x5a');
         }},
        {"another level's file under this name",
         [](const fs::path& p) {
             // A file baked from other geometry, complete and consistent in itself.
             const fs::path keep = p.string() + ".keep";
             fs::rename(p, keep);
             {
                 Load other({kFloor, {{-2, 0, -3}, {2, 2, 3}}});
             }
             for (auto& e : fs::directory_iterator(p.parent_path()))
                 if (e.path() != keep && e.path().extension() == ".bin") fs::rename(e.path(), p);
             fs::remove(keep);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        CacheFolder cache;
        Load fresh({kFloor, kWall});
        ASSERT_EQ(cache.files().size(), 1u);
        const fs::path file = cache.files()[0];
        d.apply(file);
        LogCapture log;
        Load rebuilt({kFloor, kWall});
        expectSameMesh(fresh, rebuilt);
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        EXPECT_EQ(log.count(LogLevel::Warning, "building the mesh again"), 1);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        // The file was replaced: the next load reads it without a word.
        log.clear();
        Load again({kFloor, kWall});
        expectSameMesh(fresh, again);
        EXPECT_EQ(log.count(LogLevel::Warning), 0);
    }
}

namespace {

/// The file's layout as the cache writes it (NavMeshCache.cpp), so a test can forge any field and
/// sign the result as a writer would: the checksum proves nothing.
constexpr std::size_t kFileHeader = 88;           ///< magic .. boundsMax
constexpr std::size_t kFirstTile = kFileHeader + 8;  ///< after the first tile's reference and size
constexpr std::size_t kTileHeaderFields = 25;     ///< Detour's tile header: 15 integers, 10 floats

std::vector<char> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Rewrites `body` (everything but the checksum) with a fresh checksum.
void writeSigned(const fs::path& p, std::vector<char> body) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : body) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    const char* b = reinterpret_cast<const char*>(&h);
    body.insert(body.end(), b, b + sizeof h);
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(body.data(), std::streamsize(body.size()));
}

struct Field {
    std::string name;
    std::size_t offset;
    bool isFloat;
};

std::vector<Field> forgeableFields() {
    std::vector<Field> out = {{"tileCount", 12, false},  {"orig.x", 24, true},     {"orig.y", 28, true},
                              {"tileWidth", 36, true},   {"tileHeight", 40, true}, {"maxTiles", 44, false},
                              {"maxPolys", 48, false},   {"tiles", 52, false},     {"polygons", 56, false},
                              {"vertices", 60, false},   {"boundsMin.y", 68, true}, {"boundsMax.x", 76, true},
                              {"tile ref", 88, false},   {"tile size", 92, false}};
    const char* tileFields[kTileHeaderFields] = {
        "magic",         "version",         "x",           "y",           "layer",
        "userId",        "polyCount",       "vertCount",   "maxLinkCount", "detailMeshCount",
        "detailVertCount", "detailTriCount", "bvNodeCount", "offMeshConCount", "offMeshBase",
        "walkableHeight", "walkableRadius", "walkableClimb", "bmin.x",     "bmin.y",
        "bmin.z",        "bmax.x",          "bmax.y",      "bmax.z",      "bvQuantFactor"};
    for (std::size_t i = 0; i < kTileHeaderFields; ++i)
        out.push_back({std::string("tile ") + tileFields[i], kFirstTile + 4 * i, i >= 15});
    out.push_back({"tile body: first vertex x", kFirstTile + 100, true});
    return out;
}

std::vector<std::string> debugLines(const LogCapture& log) { return log.texts(LogLevel::Debug); }

}  // namespace

TEST(NavMeshCache, AForgedFileWithAValidChecksumIsRefusedFieldByFieldAndRebuilt) {
    // Several tiles, so that the first is not the only one and references matter.
    NavMeshBuildSettings tiled;
    tiled.tileSize = 32;
    const std::vector<TestBox> level{kFloor, kWall};
    CacheFolder cache;
    LogCapture freshLog;
    Load fresh(level, tiled);
    ASSERT_EQ(cache.files().size(), 1u);
    ASSERT_GT(fresh.stats.tiles, 1);
    const fs::path file = cache.files()[0];
    const std::vector<char> good = readBytes(file);
    const std::vector<char> body(good.begin(), good.end() - 8);
    const std::vector<std::string> freshLines = debugLines(freshLog);

    struct Forgery {
        const char* kind;
        std::vector<char> (*apply)(std::vector<char>, const Field&);
    };
    const Forgery forgeries[] = {
        {"inflated",
         [](std::vector<char> b, const Field& f) {
             if (f.isFloat) {
                 float v;
                 std::memcpy(&v, &b[f.offset], 4);
                 v = v * 1000 + 1000;
                 std::memcpy(&b[f.offset], &v, 4);
             } else {
                 // 2^20 vertices or links; 2^31-1 tiles for the mesh's own counts.
                 const std::int32_t v = f.offset < kFileHeader && f.name.starts_with("max") ? 0x7fffffff : 1 << 20;
                 std::memcpy(&b[f.offset], &v, 4);
             }
             return b;
         }},
        {"halved",
         [](std::vector<char> b, const Field& f) {
             if (f.isFloat) {
                 float v;
                 std::memcpy(&v, &b[f.offset], 4);
                 v *= 0.5f;
                 std::memcpy(&b[f.offset], &v, 4);
             } else {
                 std::int32_t v;
                 std::memcpy(&v, &b[f.offset], 4);
                 v /= 2;
                 std::memcpy(&b[f.offset], &v, 4);
             }
             return b;
         }},
        {"cut inside it", [](std::vector<char> b, const Field& f) {
             b.resize(f.offset + 2);
             return b;
         }},
    };
    int forged = 0;
    for (const Field& f : forgeableFields())
        for (const Forgery& g : forgeries) {
            const std::vector<char> bad = g.apply(body, f);
            if (bad == body) continue;  // a field already 0 stays 0 when halved
            SCOPED_TRACE(f.name + " " + g.kind);
            ++forged;
            writeSigned(file, bad);
            LogCapture log;
            Load rebuilt(level, tiled);
            expectSameMesh(fresh, rebuilt);
            EXPECT_EQ(log.count(LogLevel::Warning), 1);
            EXPECT_EQ(log.count(LogLevel::Warning, "building the mesh again"), 1);
            EXPECT_EQ(log.count(LogLevel::Error), 0);
            EXPECT_EQ(debugLines(log), freshLines);
            // Replaced by the rebuilt mesh, byte for byte.
            EXPECT_EQ(readBytes(file), good);
        }
    EXPECT_GT(forged, 100);
    RecordProperty("forgeries", forged);
}

TEST(NavMeshCache, GarbageTileBodiesWithAValidChecksumAreRefused) {
    // Every word of the first tile's body after its header replaced in turn by a large value: an
    // index, a count or a coordinate out of place, each refused (or, where the word is one Detour
    // rewrites itself, such as the links, harmless).
    NavMeshBuildSettings tiled;
    tiled.tileSize = 32;
    const std::vector<TestBox> level{kFloor, kWall};
    CacheFolder cache;
    Load fresh(level, tiled);
    const fs::path file = cache.files()[0];
    const std::vector<char> good = readBytes(file);
    const std::vector<char> body(good.begin(), good.end() - 8);
    std::uint32_t tileSize;
    std::memcpy(&tileSize, &body[kFileHeader + 4], 4);
    for (std::size_t at = kFirstTile + 100; at + 4 <= kFirstTile + tileSize; at += 2) {
        std::vector<char> bad = body;
        const std::uint32_t garbage = 0x7fff7fffu;
        std::memcpy(&bad[at], &garbage, 4);
        writeSigned(file, bad);
        LogCapture log;
        Load loaded(level, tiled);
        SCOPED_TRACE(at);
        expectSameMesh(fresh, loaded);
        EXPECT_LE(log.count(LogLevel::Warning), 1);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
}

TEST(NavMeshCache, AFolderAtTheCachePathIsAWarningAndABuildInMemory) {
    const std::vector<TestBox> level{kFloor, kWall};
    CacheFolder cache;
    Load fresh(level);
    const fs::path file = cache.files()[0];
    fs::remove(file);
    fs::create_directory(file);
    for (int run = 0; run < 2; ++run) {
        LogCapture log;
        Load inMemory(level);
        expectSameMesh(fresh, inMemory);
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        EXPECT_EQ(log.count(LogLevel::Warning, "is not a file; building the mesh in memory"), 1);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        EXPECT_TRUE(fs::is_directory(file));  // left as it is
    }
}

TEST(NavMeshCache, TemporariesOfKilledWritersAreSweptByTheNextBake) {
    CacheFolder cache;
    {
        Load first({kFloor, kWall});
    }
    const fs::path folder = cache.files()[0].parent_path();
    // A writer that is gone, one that is alive (this test's parent), and an older writer's name.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const fs::path deadTemp = folder / fmt::format("0123456789abcdef.bin.{}-3.tmp", dead);
    const fs::path liveTemp = folder / fmt::format("0123456789abcdef.bin.{}-0.tmp", getppid());
    const fs::path oldTemp = folder / "0123456789abcdef.bin.140737488355328.tmp";
    for (const fs::path& p : {deadTemp, liveTemp, oldTemp}) std::ofstream(p) << "half a mesh";
    fs::last_write_time(oldTemp, fs::file_time_type::clock::now() - std::chrono::hours(2));
    Load other({kFloor, {{-2, 0, -3}, {2, 2, 3}}});
    EXPECT_FALSE(fs::exists(deadTemp));
    EXPECT_FALSE(fs::exists(oldTemp));
    EXPECT_TRUE(fs::exists(liveTemp));
}
