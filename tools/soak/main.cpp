// tools/soak/main.cpp — the soak run: the autopilot plays Demogame and CityScene in turn for two
// simulated hours (the levels lead into each other), and every simulated minute the run's counts
// are sampled: objects, routines, colliders, rigid bodies, navigation agents, the live heap and
// resident memory. Whatever is alive is what the level holds: after the first cycle, nothing may
// grow from the first half of the run to the second (see the check at the end).
//
// The memory checked is the live heap (the bytes allocated and not freed, from the allocator's own
// statistics) and, in a build without sanitizers, resident memory too. Under AddressSanitizer
// resident memory says little: freed blocks wait in its quarantine (256 MB by default) before
// they are reused, so it climbs for the first half hour of any run, leak or not.
//
//   zsiege-soak [--seconds S] [--seed N] [--csv FILE] [--log FILE]   (the game's log: to FILE)
//               [--leak-kb N]   (the detector's own check: leak N KB every sampled minute)
//
// Exit status 0 when flat, 1 when a count or memory grew (each growth is one "soak: ..." line).
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <malloc.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZS_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZS_SOAK_ASAN 1
#endif
#endif
#ifdef ZS_SOAK_ASAN
// The sanitizer runtime's own statistics (sanitizer/allocator_interface.h, which gcc's packages
// do not install): bytes handed out and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/LevelRun.h"
#include "platform/scene/SceneManager.h"
#include "zsiege/Autopilot.h"
#include "zsiege/demo/DemoComponents.h"

namespace {

struct Sample {
    double minute = 0;
    std::string scene;
    int visit = 0;  ///< how many times this scene had been loaded when the sample was taken
    double counts[5] = {};
    double residentMb = 0;
    double heapMb = 0;
};
constexpr const char* kCountNames[5] = {"objects", "routines", "colliders", "bodies", "agents"};

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// Bytes the program has allocated and not freed, in MB: AddressSanitizer's allocator counts
/// them itself (quarantined blocks are freed ones); glibc's counts what its arenas hand out plus its
/// mmapped blocks.
double liveHeapMb() {
#ifdef ZS_SOAK_ASAN
    return double(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#endif
}

#ifdef ZS_SOAK_ASAN
constexpr bool kResidentMeaningful = false;
#else
constexpr bool kResidentMeaningful = true;
#endif

/// What --leak-kb keeps: reachable to the end, so a leak checker at exit says nothing; only the
/// soak's own check can tell.
std::vector<std::vector<char>>& leaked() {
    static std::vector<std::vector<char>> kept;
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 7200;
    std::uint64_t seed = 1;
    std::string csv, logPath = "/dev/null";
    long leakKb = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--csv")) csv = argv[i + 1];
        else if (!std::strcmp(argv[i], "--log")) logPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--leak-kb")) leakKb = std::atol(argv[i + 1]);
        else {
            std::fprintf(stderr,
                         "usage: zsiege-soak [--seconds S] [--seed N] [--csv FILE] [--log FILE] [--leak-kb N]\n");
            return 2;
        }
    }
    if (!(seconds > 60)) {
        std::fprintf(stderr, "zsiege-soak: --seconds: expected more than 60\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    Autopilot autopilot;
    std::vector<Sample> samples;
    std::map<std::string, int> visits;
    int lastLoads = -1;
    long long frame = 0;
    const long long framesPerMinute = 3600;
    auto sample = [&](World& w) {
        auto& scenes = w.system<SceneManager>();
        if (scenes.loadCount() != lastLoads) {
            lastLoads = scenes.loadCount();
            ++visits[scenes.activeName()];
        }
        if (frame++ % framesPerMinute == 0) {
            Sample s;
            s.minute = double(frame - 1) / double(framesPerMinute);
            s.scene = scenes.activeName();
            s.visit = visits[s.scene];
            s.counts[0] = double(w.objectCount());
            s.counts[1] = double(w.scheduler().count());
            s.counts[2] = double(w.system<PhysicsWorld>().colliderCount());
            s.counts[3] = double(w.system<PhysicsWorld>().bodyCount());
            s.counts[4] = double(w.system<NavMesh>().agentCount());
            if (leakKb > 0) leaked().emplace_back(std::size_t(leakKb) * 1024, char(1));
            s.residentMb = residentMb();
            s.heapMb = liveHeapMb();
            samples.push_back(s);
        }
        autopilot.beforeFrame(w);
    };
    // The game's log goes to its own file (stdout is the soak's report), and the run keeps none of
    // its lines: over hours they would be the growth the soak looks for.
    LevelRun run(Level("Demogame")
                     .seconds(seconds)
                     .seed(seed)
                     .autopilot()
                     .layers({registerGameTypes, registerDemoTypes})
                     .output(logPath)
                     .withoutLog()
                     .everyFrame(sample));
    if (!run.setup()) {
        std::fprintf(stderr, "error: %s\n", run.error().c_str());
        return 1;
    }
    run.run();

    if (!csv.empty()) {
        std::ofstream out(csv);
        out << "minute,scene,visit";
        for (const char* n : kCountNames) out << ',' << n;
        out << ",resident_mb,heap_mb\n";
        for (const Sample& s : samples) {
            out << s.minute << ',' << s.scene << ',' << s.visit;
            for (double c : s.counts) out << ',' << c;
            out << ',' << fmt::format("{:.1f},{:.2f}", s.residentMb, s.heapMb) << '\n';
        }
    }

    // The first cycle (until the start level is loaded a second time) warms the caches and is
    // left out. After it, the second half of the run must hold no more than the first half: per
    // level, no count above a quarter (plus ten) over the first half's most, and memory (the live
    // heap; resident memory as well where it means something) no more than 5 % (plus 1 MB) over
    // the first half's most. Halves rather than single visits, because a visit lasts two or three
    // sampled minutes and its busiest moment (a shotgun's cases on the floor, a wave) comes back
    // every few visits.
    double cycleEnd = samples.empty() ? 0 : samples.back().minute;
    for (const Sample& s : samples)
        if (s.scene == run.app().options().scene && s.visit >= 2) {
            cycleEnd = s.minute;
            break;
        }
    const double half = (cycleEnd + (samples.empty() ? 0 : samples.back().minute)) / 2;
    int growths = 0;
    const bool comparable = !samples.empty() && half > cycleEnd;
    if (!comparable) {
        std::printf("soak: the run ended before the first cycle did (minute %.0f): nothing to compare; run longer\n",
                    samples.empty() ? 0.0 : samples.back().minute);
        ++growths;
    }
    std::map<std::string, Sample> firstHalf;
    struct Memory {
        const char* name;
        double Sample::*value;
        bool checked;
        double firstCycle = 0, firstHalf = 0, secondHalf = 0;
    };
    Memory memories[] = {{"live heap", &Sample::heapMb, true}, {"resident memory", &Sample::residentMb, kResidentMeaningful}};
    for (const Sample& s : samples) {
        for (Memory& m : memories)
            if (s.minute < cycleEnd) m.firstCycle = std::max(m.firstCycle, s.*m.value);
        if (s.minute < cycleEnd || s.minute >= half) continue;
        Sample& most = firstHalf[s.scene];
        for (int k = 0; k < 5; ++k) most.counts[k] = std::max(most.counts[k], s.counts[k]);
        for (Memory& m : memories) m.firstHalf = std::max(m.firstHalf, s.*m.value);
    }
    for (const Sample& s : samples) {
        if (s.minute < half || !comparable) continue;
        for (Memory& m : memories) m.secondHalf = std::max(m.secondHalf, s.*m.value);
        auto it = firstHalf.find(s.scene);
        if (it == firstHalf.end()) continue;
        for (int k = 0; k < 5; ++k) {
            const double allowed = it->second.counts[k] * 1.25 + 10;
            if (s.counts[k] > allowed) {
                std::printf("soak: minute %.0f in %s: %s %.0f, the first half at most %.0f\n", s.minute, s.scene.c_str(),
                            kCountNames[k], s.counts[k], it->second.counts[k]);
                ++growths;
            }
        }
    }
    for (const Memory& m : memories)
        if (comparable && m.checked && m.secondHalf > m.firstHalf * 1.05 + 1) {
            std::printf("soak: %s up to %.1f MB in the second half, the first half at most %.1f MB\n", m.name,
                        m.secondHalf, m.firstHalf);
            ++growths;
        }
    const Sample& last = samples.back();
    std::printf("soak: %zu samples over %.0f minutes, first cycle %.0f minutes; last: %s objects=%.0f routines=%.0f "
                "colliders=%.0f bodies=%.0f agents=%.0f heap=%.1f MB (first cycle at most %.1f, first half %.1f, "
                "second half %.1f MB) resident=%.1f MB (%.1f, %.1f, %.1f MB%s); %s\n",
                samples.size(), last.minute, cycleEnd, last.scene.c_str(), last.counts[0], last.counts[1],
                last.counts[2], last.counts[3], last.counts[4], last.heapMb, memories[0].firstCycle,
                memories[0].firstHalf, memories[0].secondHalf, last.residentMb, memories[1].firstCycle,
                memories[1].firstHalf, memories[1].secondHalf, kResidentMeaningful ? "" : ", not checked under ASan",
                growths ? "GREW" : "flat");
    std::printf("soak: %s\n", autopilot.summary().c_str());
    return growths || Log::errorCount() ? 1 : 0;
}
