// Stored settings written over and over by a process that is killed at arbitrary moments: the
// file is always a whole old or a whole new version, never a torn one, and never goes back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/StoredSettings.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

/// A version of the file that says what it must look like: its payload is made from its number.
std::string payloadFor(int n) { return std::string(2000 + (n % 7) * 3000, char('a' + n % 26)); }

/// Saves new versions until killed; tells `ready` once the first one is saved, so that every round
/// adds a version however slowly a loaded machine runs the child.
[[noreturn]] void writeForever(const std::filesystem::path& file, int ready) {
    StoredSettings settings(file);
    for (int n = settings.getInt("n", 0) + 1;; ++n) {
        settings.setInt("n", n);
        settings.setString("payload", payloadFor(n));
        settings.save();
        if (ready >= 0) {
            const char byte = 1;
            (void)!::write(ready, &byte, 1);
            ::close(ready);
            ready = -1;
        }
    }
}

}  // namespace

TEST(StoredSettings, KilledWhileSavingLeavesTheOldOrTheNewFile) {
    TempDir dir("zs-settings-kill");
    const auto file = dir.path() / "settings.json";
    LogCapture quiet;
    std::mt19937 random(17);  // the kill moments: arbitrary, but the same every run
    int last = 0, versionsSeen = 0;
    for (int round = 0; round < 40; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            writeForever(file, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char byte = 0;
        ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1) << "round " << round << ": the writer saved nothing";
        ::close(pipeFds[0]);
        ::usleep(std::uniform_int_distribution<int>(200, 20000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(std::filesystem::exists(file)) << "round " << round;
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(doc.is_object()) << "round " << round << ": torn file of " << text.str().size() << " bytes";
        const int n = doc.value("n", -1);
        ASSERT_GE(n, last) << "round " << round;
        ASSERT_EQ(doc.value("payload", std::string()), payloadFor(n)) << "round " << round;
        versionsSeen += n > last;
        last = n;
    }
    // The kills fell at many different moments: many versions were written and found whole.
    EXPECT_GT(versionsSeen, 10);
    // The temporary files of the killed writers are swept by the next save that succeeds.
    StoredSettings settings(file);
    settings.setInt("n", last + 1);
    ASSERT_TRUE(settings.save());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}
