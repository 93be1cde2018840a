// Writing the generated assets: every file lands in its folder, the output is the same byte for
// byte on every run (and matches what the build step wrote), up-to-date files are left alone, and
// a folder that cannot be written gives an error line and exit status 1.
#include <gtest/gtest.h>

#include "tests/tools/assetgen/GeneratedAssets.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A path in single quotes for the shell, appended piece by piece: a chain of operator+ trips
/// GCC 12's -Wrestrict false positive at -O3.
std::string quoted(const std::string& path) { return std::string(1, '\'').append(path).append(1, '\''); }

// A file that cannot be opened reads as empty, so a missing asset fails the byte comparison
// instead of throwing.
std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A fresh, empty folder removed again when the test ends.
class TempFolder {
public:
    TempFolder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run at the same time in
        // separate folders.
        m_path = fs::temp_directory_path() / (std::string("zs-assetgen-") + test->test_suite_name() + "-" +
                                              test->name() + "-" + std::to_string(getpid()));
        // Clears what an earlier process with the same id may have left, so the folder starts
        // empty.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() {
        // A destructor must not throw, so a failed removal is passed over.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

struct RunResult {
    // Stays -1 when the command could not be started or did not exit normally, which no expected
    // status matches.
    int status = -1;
    std::string output;  ///< standard output and standard error together
};

// The arguments reach the shell as they are, so callers pass paths through quoted() first. The
// output is read to its end before pclose, so the tool cannot block on a full pipe.
RunResult runAssetgen(const std::string& arguments) {
    RunResult r;
    const std::string command = std::string("'") + ZS_ASSETGEN_EXE + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // pclose returns a wait status, not the exit code: an exit with 1 has to be unpacked by
    // WEXITSTATUS.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// A final newline adds no empty entry: "a\nb\n" gives two lines and an empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(AssetgenFiles, GenerationIsDeterministic) {
    const std::vector<GeneratedFile> again = generateAssets();
    ASSERT_EQ(again.size(), generatedFiles().size());
    // Compared index by index, so the order of the files has to be stable too.
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].relativePath, generatedFiles()[i].relativePath);
        // The comparison is wrapped in EXPECT_TRUE so that a failure prints the path and not two
        // whole byte vectors.
        EXPECT_TRUE(again[i].bytes == generatedFiles()[i].bytes) << again[i].relativePath;
    }
}

TEST(AssetgenFiles, WritesEveryFileAndLeavesUpToDateFilesAlone) {
    TempFolder out;
    std::map<std::string, bool> first;
    // An empty string returned means success; the callback notes for each path whether the file
    // was written or left alone.
    ASSERT_EQ(writeAssets(out.path(), generatedFiles(),
                          [&](const GeneratedFile& f, bool written) { first[f.relativePath] = written; }),
              "");
    std::map<std::string, fs::file_time_type> stamps;
    for (const GeneratedFile& f : generatedFiles()) {
        // A path the callback never reported is inserted here as false, so a skipped file fails
        // the check.
        EXPECT_TRUE(first[f.relativePath]) << f.relativePath;
        EXPECT_TRUE(readFile(out.path() / f.relativePath) == f.bytes) << f.relativePath;
        stamps[f.relativePath] = fs::last_write_time(out.path() / f.relativePath);
    }

    // One file damaged: only that one is rewritten.
    const std::string damaged = "sounds/glock_shot.wav";
    std::ofstream(out.path() / damaged, std::ios::binary | std::ios::trunc) << "not a wav";
    std::map<std::string, bool> second;
    ASSERT_EQ(writeAssets(out.path(), generatedFiles(),
                          [&](const GeneratedFile& f, bool written) { second[f.relativePath] = written; }),
              "");
    for (const GeneratedFile& f : generatedFiles()) {
        // Expects true for the damaged file and false for the others.
        EXPECT_EQ(second[f.relativePath], f.relativePath == damaged) << f.relativePath;
        EXPECT_TRUE(readFile(out.path() / f.relativePath) == f.bytes) << f.relativePath;
        if (f.relativePath != damaged) {
            // An unchanged time stamp shows that the file on disk was not touched, independently
            // of what the callback reported.
            EXPECT_EQ(fs::last_write_time(out.path() / f.relativePath), stamps[f.relativePath]) << f.relativePath;
        }
    }
    // No temporary files are left behind.
    std::size_t count = 0;
    // Folders are visited too but add 0; only regular files add 1.
    for (const auto& entry : fs::recursive_directory_iterator(out.path())) count += entry.is_regular_file();
    EXPECT_EQ(count, generatedFiles().size());
}

TEST(AssetgenFiles, BuildStepOutputIsCurrent) {
    const char* genDir = std::getenv("ZS_GEN_DIR");
    // Without the variable there is no build output to compare with, so the test is skipped, not
    // failed.
    if (!genDir) GTEST_SKIP() << "ZS_GEN_DIR is not set";
    for (const GeneratedFile& f : generatedFiles())
        EXPECT_TRUE(readFile(fs::path(genDir) / f.relativePath) == f.bytes) << f.relativePath << " in " << genDir;
}

TEST(AssetgenFiles, UnwritableFolderIsAnError) {
    TempFolder out;
    // A regular file in the place of a parent folder makes creation fail even for root, whom
    // permission bits would not stop.
    const fs::path blocker = out.path() / "blocker";
    std::ofstream(blocker) << "a file where a folder should be";

    const std::string error = writeAssets(blocker / "generated", generatedFiles());
    EXPECT_NE(error.find((blocker / "generated").string()), std::string::npos) << error;

    // The same failure through the executable: status 1 and a single prefixed line, with standard
    // error merged into the output.
    const RunResult run = runAssetgen(quoted((blocker / "generated").string()));
    EXPECT_EQ(run.status, 1);
    const auto printed = lines(run.output);
    ASSERT_EQ(printed.size(), 1u) << run.output;
    EXPECT_TRUE(printed[0].starts_with("assetgen: ")) << printed[0];
}

TEST(AssetgenFiles, CommandLine) {
    TempFolder out;
    const std::string folder = quoted(out.path().string());

    const RunResult quiet = runAssetgen(folder);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    for (const GeneratedFile& f : generatedFiles())
        EXPECT_TRUE(readFile(out.path() / f.relativePath) == f.bytes) << f.relativePath;

    // The folder is already up to date from the quiet run, yet the verbose run still prints one
    // line per file, in the order of generatedFiles().
    const RunResult verbose = runAssetgen("--verbose " + folder);
    EXPECT_EQ(verbose.status, 0);
    const auto out2 = lines(verbose.output);
    ASSERT_EQ(out2.size(), generatedFiles().size());
    EXPECT_NE(out2[0].find(generatedFiles()[0].relativePath), std::string::npos) << out2[0];

    // No folder, two folders and an unknown option: each is a usage error with status 2, distinct
    // from the 1 of a failed write.
    for (const std::string& wrong : {std::string(""), folder + " " + folder, "--colour " + folder}) {
        const RunResult r = runAssetgen(wrong);
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_TRUE(r.output.starts_with("assetgen: ")) << wrong << ": " << r.output;
    }
}

}  // namespace
