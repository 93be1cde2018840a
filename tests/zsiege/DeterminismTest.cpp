// Two runs of the program with the same seed and input are the same run: the same log line for
// line and the same object tree at the end, also across a scene change. Separate processes, so
// that an order taken from addresses or from a hash of them (which differ from process to process)
// would show.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string runToText(const std::string& args, const fs::path& out) {
    const std::string command = std::string("'") + ZS_ZSIEGE_PATH + "' " + args + " >'" + out.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Determinism, TheAutopilotsRunThroughTwoLevelsRepeatsLineForLineWithItsDump) {
    // Demogame's exit opens and the autopilot leaves through it into CityScene well before
    // 160 simulated seconds with this seed; the dump lists every object, its state and position.
    TempDir dir("zs-determinism");
    const std::string args = "--headless --autopilot --seed 5 --seconds 160 --dump";
    const std::string first = runToText(args, dir.path() / "first.txt");
    const std::string second = runToText(args, dir.path() / "second.txt");
    ASSERT_NE(first.find("scene: loaded Demogame"), std::string::npos) << first;
    ASSERT_NE(first.find("scene: loaded CityScene"), std::string::npos) << "the run never left Demogame";
    EXPECT_EQ(first, second);
}
