// Baked navigation meshes: a level seen before loads its mesh from the cache folder and finds the
// same paths as a fresh build; a changed level or changed settings build anew; a damaged or stale
// file is built again with one warning and replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
