// tests/platform/app/DeploymentSettingsTest.cpp — reading data/deployment.json: the shipped file,
// a missing file and refused files.
#include "platform/app/DeploymentSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {


// Checks what DeploymentSettings makes of a deployment.json in a given folder, through its values
// and its log lines. Construction does the reading and logging, so each test puts the file in
// place and starts the log capture first. A missing file costs one warning, a bad one a single
// error, and both leave every named value empty.
fs::path dataDir() {
    // CTest passes the repository's data folder; a test binary started by hand runs from the root.
    const char* dir = std::getenv("ZS_DATA_DIR");
    return dir ? fs::path(dir) : fs::path("data");
}

// Uses EXPECT rather than ASSERT, so one run reports each value that is wrongly filled.
void expectAllEmpty(const DeploymentSettings& d) {
    EXPECT_EQ(d.storeUrl(), "");
    EXPECT_EQ(d.bannerAdUnitId(), "");
    EXPECT_EQ(d.interstitialAdUnitId(), "");
    EXPECT_EQ(d.placementGameIdAndroid(), "");
    EXPECT_EQ(d.placementGameIdIos(), "");
}

}  // namespace

// The expected values repeat the contents of the data file, so a change there has to be made here
// too.
TEST(DeploymentSettings, ShippedFileLoadsCleanlyWithEveryValue) {
    LogCapture log;
    DeploymentSettings d(dataDir());
    EXPECT_TRUE(log.lines().empty());
    ASSERT_TRUE(d.loaded());
    EXPECT_EQ(d.storeUrl(), "https://store.example.com/apps/zombie-siege");
    EXPECT_EQ(d.bannerAdUnitId(), "example-banner-unit-0001");
    EXPECT_EQ(d.interstitialAdUnitId(), "example-interstitial-unit-0001");
    EXPECT_EQ(d.placementGameIdAndroid(), "example-game-android-0001");
    EXPECT_EQ(d.placementGameIdIos(), "example-game-ios-0001");
}

TEST(DeploymentSettings, MissingFileGivesDefaultsAndOneWarning) {
    TempDir dir("zs-deploy");
    LogCapture log;
    DeploymentSettings d(dir.path());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    // Together with the count above, this shows that the only warning is the one naming the full
    // path.
    EXPECT_EQ(log.count(LogLevel::Warning, (dir.path() / "deployment.json").string()), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_FALSE(d.loaded());
    expectAllEmpty(d);
    EXPECT_EQ(d.getString("storeUrl", "fallback"), "fallback");
    expectAllEmpty(DeploymentSettings());
}

TEST(DeploymentSettings, AnyStringKeyIsReadable) {
    TempDir dir("zs-deploy");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the settings read it.
    std::ofstream(dir.path() / "deployment.json") << R"({"storeUrl": "https://a.example/x", "supportMail": "help@example.com"})";
    LogCapture log;
    DeploymentSettings d(dir.path());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(d.storeUrl(), "https://a.example/x");
    EXPECT_EQ(d.getString("supportMail"), "help@example.com");
    EXPECT_TRUE(d.hasKey("supportMail"));
    EXPECT_FALSE(d.hasKey("bannerAdUnitId"));
    EXPECT_EQ(d.getString("bannerAdUnitId", "none"), "none");
}

TEST(DeploymentSettings, MalformedFileIsRefusedWholeWithOneErrorLine) {
    struct Case {
        const char* content;
        const char* expected;  ///< the error line after "<file>: "
    };
    // The place is written like a JSON Pointer, where "~" becomes "~0" and "/" becomes "~1", so
    // the key "a/b~c" is reported as "/a~1b~0c". A wrong top-level type is reported at "/".
    const Case cases[] = {
        {R"({"storeUrl": 5})", "/storeUrl: expected a string, found number"},
        // A good value before the bad one is not kept either.
        {R"({"storeUrl": "https://a.example", "bannerAdUnitId": null})", "/bannerAdUnitId: expected a string, found null"},
        {R"({"ids": {"android": "1"}})", "/ids: expected a string, found object"},
        {R"({"a/b~c": true})", "/a~1b~0c: expected a string, found boolean"},
        {R"(["https://a.example"])", "/: expected an object of strings, found array"},
        {R"("https://a.example")", "/: expected an object of strings, found string"},
    };
    for (const Case& c : cases) {
        TempDir dir("zs-deploy");
        const fs::path file = dir.path() / "deployment.json";
        std::ofstream(file) << c.content;
        LogCapture log;
        DeploymentSettings d(dir.path());
        // ASSERT, because the checks below index the first line.
        ASSERT_EQ(log.lines().size(), 1u) << c.content;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error) << c.content;
        EXPECT_EQ(log.lines()[0].text, file.string() + ": " + c.expected);
        EXPECT_FALSE(d.loaded());
        expectAllEmpty(d);
    }
}

TEST(DeploymentSettings, InvalidJsonNamesFileAndPosition) {
    // In order: input that is cut short, a trailing comma, an empty file and plain text.
    for (const char* content : {R"({"storeUrl": )", R"({"storeUrl": "x",})", "", "not json"}) {
        TempDir dir("zs-deploy");
        const fs::path file = dir.path() / "deployment.json";
        std::ofstream(file) << content;
        LogCapture log;
        DeploymentSettings d(dir.path());
        ASSERT_EQ(log.lines().size(), 1u) << content;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        const std::string& line = log.lines()[0].text;
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(line.rfind(file.string() + ": /: not valid JSON: ", 0), 0u) << line;
        // Each content is a single line, so the line number is fixed; the column and the parser's
        // own wording are left open.
        EXPECT_NE(line.find("line 1, column"), std::string::npos) << line;
        expectAllEmpty(d);
    }
}
