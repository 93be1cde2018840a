// fuzz/fuzz_navcache.cpp — a baked navigation mesh in the user's cache folder: read back for a
// small level (a floor, a wall across it and a block), then, when the reader takes it, the level's
// mesh built from it and paths, positions and rays asked of that.
//
// The input is the cache file without its last eight bytes: byte 0 picks the build settings (one
// tile, or tiles of 32 cells), the rest is the file. The target writes the level's key over the
// file's own and signs it with a fresh checksum before the game reads it, so that mutations reach
// the checks of every count and offset instead of failing the checksum: anyone who can write to
// the cache folder can sign a file just as well. The seeds (fuzz/seeds/fuzz_navcache) are files
// the game baked for this level; with ZS_FUZZ_WRITE_SEEDS=DIR the target writes them again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshCache.h"

namespace {

namespace fs = std::filesystem;

struct Level {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    NavMeshBuildSettings settings[2];
    std::uint64_t keys[2] = {};
    std::string paths[2];
    Vec3 boundsMin, boundsMax;
};

void box(Level& l, Vec3 lo, Vec3 hi) {
    const int base = int(l.vertices.size());
    for (int i = 0; i < 8; ++i)
        l.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    // Two triangles per face; the builder turns closed pieces outward whichever way they are wound.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces)
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) l.indices.push_back(base + k);
}

std::uint64_t checksum(const std::vector<char>& body) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : body) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

const Level& level() {
    static const Level l = [] {
        // The cache folder of this process only.
        setenv("XDG_CACHE_HOME", (fuzz::scratch() / "cache").c_str(), 1);
        Level m;
        box(m, {-10, -0.5f, -10}, {10, 0, 10});
        box(m, {-4, 0, -0.5f}, {4, 2, 0.5f});
        box(m, {3, 0, 4}, {6, 1.5f, 7});
        m.settings[1].tileSize = 32;
        for (int s = 0; s < 2; ++s) {
            NavMeshBuilder builder;
            std::string error;
            builder.addTriangles(m.vertices, m.indices, error);
            m.keys[s] = nav_cache::keyOf(builder, m.settings[s]);
            m.paths[s] = nav_cache::pathFor(m.keys[s]);
            builder.inputBounds(m.boundsMin, m.boundsMax);
        }
        return m;
    }();
    return l;
}

/// A world that builds (or reads back) the level's mesh and asks it the questions agents ask.
void play(const Level& l, int s) {
    World world(1);
    NavMesh& nav = world.system<NavMesh>();
    if (!nav.build(l.vertices, l.indices, l.settings[s])) return;
    const Vec3 points[] = {{0, 0, -5}, {0, 0, 5}, {-8, 0, -8}, {8, 0, 8}, {4.5f, 1.5f, 5.5f}, {-9.9f, 0, 9.9f}};
    for (const Vec3& a : points)
        for (const Vec3& b : points) {
            (void)nav.findPath(a, b);
            (void)nav.raycast(a, b);
        }
    for (const Vec3& p : points) {
        (void)nav.samplePosition(p, 3);
        (void)nav.isOnMesh(p);
    }
}

void writeSeeds(const Level& l, const char* folder) {
    fs::create_directories(folder);
    for (int s = 0; s < 2; ++s) {
        std::error_code ec;
        fs::remove(l.paths[s], ec);
        play(l, s);  // bakes the file
        std::ifstream in(l.paths[s], std::ios::binary);
        std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (file.size() < 8) continue;
        file.resize(file.size() - 8);
        file.insert(file.begin(), char(s));
        std::ofstream(fs::path(folder) / (s == 0 ? "one-tile.bin" : "tiles-of-32.bin"), std::ios::binary)
            .write(file.data(), std::streamsize(file.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const Level& l = level();
    if (static bool seeded = false; !seeded) {
        seeded = true;
        if (const char* folder = std::getenv("ZS_FUZZ_WRITE_SEEDS")) writeSeeds(l, folder);
    }
    if (size < 1) return 0;
    const int s = data[0] & 1;
    std::vector<char> body(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
    // The key sits after the magic, the format, Detour's version and the tile count.
    constexpr std::size_t kKeyAt = 16;
    if (body.size() >= kKeyAt + 8) std::memcpy(body.data() + kKeyAt, &l.keys[s], 8);
    const std::uint64_t sum = checksum(body);
    body.insert(body.end(), reinterpret_cast<const char*>(&sum), reinterpret_cast<const char*>(&sum) + 8);
    fs::create_directories(fs::path(l.paths[s]).parent_path());
    std::ofstream(l.paths[s], std::ios::binary | std::ios::trunc).write(body.data(), std::streamsize(body.size()));
    // A refused file would only be rebuilt, which is no reading at all: the reader is asked first,
    // and only a file it takes is played with (read again by the level's own build).
    NavMeshBuilder::Stats stats;
    std::string problem;
    bool blocked = false;
    const nav_cache::Expected expected{&l.settings[s], l.boundsMin, l.boundsMax};
    if (!nav_cache::load(l.paths[s], l.keys[s], expected, stats, problem, blocked)) return 0;
    play(l, s);
    return 0;
}
