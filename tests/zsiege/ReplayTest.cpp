// A recorded run replays exactly: the autopilot plays with --record, then the recording alone
// (--input, no bot) plays the same seed and scene again, and the game's log is the same line for
// line. The bot's own narration ("autopilot: ...") is the only difference: it is not the game's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

std::vector<std::string> gameLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("autopilot: ", 0) != 0) lines.push_back(line);
    return lines;
}

int run(const std::string& args, const std::filesystem::path& log) {
    const std::string command = std::string("'") + ZS_ZSIEGE_PATH + "' --headless " + args + " >'" + log.string() + "' 2>&1";
    return std::system(command.c_str());
}

int countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

TEST(Replay, ARecordedRunReplaysToTheSameLogForEachSeedAndLevel) {
    struct Case {
        const char* scene;
        int seed;
        int seconds;
    };
    const Case cases[] = {{"Demogame", 3, 90}, {"Demogame", 12, 60}, {"CityScene", 5, 60}, {"CityScene", 21, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " seed " + std::to_string(c.seed));
        TempDir dir("zs-replay");
        const auto recording = dir.path() / "input.json";
        const std::string common =
            std::string("--scene ") + c.scene + " --seed " + std::to_string(c.seed) + " --seconds " + std::to_string(c.seconds);
        ASSERT_EQ(run(common + " --autopilot --record '" + recording.string() + "'", dir.path() / "played.txt"), 0);
        ASSERT_EQ(run(common + " --input '" + recording.string() + "'", dir.path() / "replayed.txt"), 0);
        const auto played = gameLines(dir.path() / "played.txt");
        const auto replayed = gameLines(dir.path() / "replayed.txt");
        // A run worth replaying: zombies died and the summary was printed.
        EXPECT_GE(countStarting(played, "Enemy killed "), 2);
        EXPECT_EQ(countStarting(played, "summary: "), 1);
        ASSERT_EQ(played.size(), replayed.size());
        for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], replayed[i]) << "line " << i + 1;
    }
}

TEST(Replay, ARecordingThatCannotBeWrittenFailsTheRun) {
    TempDir dir("zs-replay");
    EXPECT_NE(run("--scene Demogame --frames 10 --autopilot --record '" + (dir.path() / "no/such/folder.json").string() + "'",
                  dir.path() / "log.txt"),
              0);
    std::ifstream in(dir.path() / "log.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("folder.json: cannot be written"), std::string::npos) << text.str();
}
