// tests/platform/app/StoredSettingsTest.cpp — the per-user settings file: round trips, atomic
// replacement, damaged files and where the file lives.
#include "platform/app/StoredSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {


/// Sets (or unsets, with nullopt) an environment variable and restores it when it goes.
class EnvGuard {
public:
    // Copies the old value before setting the new one, since the text getenv() points to may
    // change with the next setenv(). Guards for the same variable can be nested, because they are
    // undone in reverse order.
    EnvGuard(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        apply(value);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~EnvGuard() { apply(m_old); }

private:
    void apply(const std::optional<std::string>& v) {
        if (v) ::setenv(m_name, v->c_str(), 1);
        else ::unsetenv(m_name);
    }
    // Just the pointer is kept, so the name has to outlive the guard; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Read as binary, so that a damaged file can be compared byte for byte. A file that cannot be
// opened gives an empty string and no error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // whole text is there for the next reader. An existing file is overwritten.
    std::ofstream(p, std::ios::binary) << text;
}

// The order of the names is whatever the file system gives, so a caller that expects more than one
// has to sort them.
std::vector<std::string> folderEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

TEST(StoredSettings, ValuesSurviveSaveAndReloadExactly) {
    TempDir dir("zs-settings");
    const fs::path file = dir.path() / "nested" / "folder" / "settings.json";  // save creates the folders
    // The two ends of the int range show that no value is lost to a narrower type or to rounding
    // on the way through the text.
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"negative", -1}, {"max", std::numeric_limits<int>::max()},
        {"min", std::numeric_limits<int>::min()}, {"quickSaveSlot", 3}};
    // Values whose decimal form is not short: the file must give back the same float, bit for bit.
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f}, {"worked", 4.0000005f}, {"tiny", 1e-38f},
        {"huge", std::numeric_limits<float>::max()}, {"negZero", -0.0f}, {"third", 1.0f / 3.0f}};
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""}, {"accented", "h\xc3\xa9llo"}, {"escapes", "quote \" backslash \\ newline \n tab \t"},
        {"key with spaces and / slash", "v"}};
    {
        StoredSettings s(file);
        for (auto& [k, v] : ints) s.setInt(k, v);
        for (auto& [k, v] : floats) s.setFloat(k, v);
        for (auto& [k, v] : strings) s.setString(k, v);
        s.setInt("deleted", 9);
        s.deleteKey("deleted");
        // Deleting a key that was never set is allowed and has no effect.
        s.deleteKey("never-there");
        // Started here so that the log shows what save() itself says: a save that succeeds is
        // silent.
        LogCapture log;
        ASSERT_TRUE(s.save());
        EXPECT_TRUE(log.lines().empty());
    }
    LogCapture log;
    StoredSettings back(file);
    EXPECT_TRUE(log.lines().empty());
    // 12345 is not among the values, so a key missing from the file cannot pass by way of its
    // default.
    for (auto& [k, v] : ints) EXPECT_EQ(back.getInt(k, 12345), v) << k;
    for (auto& [k, v] : floats) {
        EXPECT_EQ(back.getFloat(k, 12345.0f), v) << k;
        // The comparison above holds -0.0 and 0.0 to be equal, so the sign that negZero has to
        // keep needs a check of its own.
        EXPECT_EQ(std::signbit(back.getFloat(k)), std::signbit(v)) << k;
    }
    for (auto& [k, v] : strings) EXPECT_EQ(back.getString(k, "default"), v) << k;
    EXPECT_FALSE(back.hasKey("deleted"));
    EXPECT_TRUE(back.hasKey("empty"));
}

TEST(StoredSettings, ReadsOfAnotherTypeOrOutOfRangeGiveTheDefault) {
    TempDir dir("zs-settings");
    const fs::path file = dir.path() / "settings.json";
    // A file as a person or an older build might have written it.
    writeFile(file, R"({"text": "12", "int": 7, "float": 2.5, "bool": true, "null": null,
                        "big": 3000000000, "veryNegative": -3000000000, "list": [1], "object": {"a": 1}})");
    // Values no getter can use, such as the list or the null, are not damage. Loading this file
    // must say nothing; the mismatch shows up only when a value is asked for.
    LogCapture log;
    StoredSettings s(file);
    EXPECT_TRUE(log.lines().empty());

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults: -1 / -1.5 / "d". An integer reads as a float; nothing else converts.
    const Case cases[] = {
        {"text", -1, -1.5f, "12"},      {"int", 7, 7.0f, "d"},       {"float", -1, 2.5f, "d"},
        {"bool", -1, -1.5f, "d"},       {"null", -1, -1.5f, "d"},    {"big", -1, 3e9f, "d"},
        {"veryNegative", -1, -3e9f, "d"}, {"list", -1, -1.5f, "d"},  {"object", -1, -1.5f, "d"},
        {"absent", -1, -1.5f, "d"},
    };
    // All three getters are tried on each key. "big" is 3000000000, above the largest int of
    // 2147483647, so getInt() gives -1 and not a wrapped number, while getFloat() gives it
    // exactly, as floats of that size are 256 apart and it is a multiple of that. hasKey() does
    // not look at the type: even the null counts as present.
    for (const Case& c : cases) {
        EXPECT_EQ(s.getInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(s.getFloat(c.key, -1.5f), c.asFloat) << c.key;
        EXPECT_EQ(s.getString(c.key, "d"), c.asString) << c.key;
        EXPECT_EQ(s.hasKey(c.key), std::string(c.key) != "absent") << c.key;
    }

    // Setting replaces a value of another type.
    s.setInt("text", 5);
    // The key now holds a number, so the text "12" is gone and getString() falls back to its
    // default.
    EXPECT_EQ(s.getInt("text", -1), 5);
    EXPECT_EQ(s.getString("text", "d"), "d");

    // JSON has no NaN or infinity: such a value is refused and the old one kept.
    s.setFloat("float", std::numeric_limits<float>::quiet_NaN());
    s.setFloat("float", std::numeric_limits<float>::infinity());
    // One warning for each refused value. The 2.5 read from the file is still there, so a refusal
    // neither removes the key nor stores a substitute.
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    EXPECT_EQ(s.getFloat("float", -1.5f), 2.5f);
}

TEST(StoredSettings, SaveReplacesTheFileAndLeavesNoTemporaryFile) {
    TempDir dir("zs-settings");
    const fs::path file = dir.path() / "settings.json";
    // There is a file to replace, with one key that will be deleted and one the test never
    // touches, which save() has to carry over.
    writeFile(file, R"({"old": 1, "keep": "yes"})");

    StoredSettings s(file);
    s.setInt("new", 2);
    s.deleteKey("old");
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(s.save());  // replacing a file written by ourselves works the same

    // The new file is written under another name first, and a leftover of it would show up here as
    // a second entry.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"settings.json"});
    const auto onDisk = nlohmann::json::parse(readFile(file));
    // Compared as parsed documents, so the order of the keys and the spacing of the file are free
    // to change.
    EXPECT_EQ(onDisk, nlohmann::json::parse(R"({"new": 2, "keep": "yes"})"));
}

TEST(StoredSettings, FailedSaveReportsOneErrorKeepsValuesAndCleansUp) {
    TempDir dir("zs-settings");
    // The settings path is taken by a non-empty folder: the rename cannot replace it.
    const fs::path file = dir.path() / "settings.json";
    // The folder inside matters: an empty directory might be removed to make room, one with
    // something in it cannot be renamed over.
    fs::create_directories(file / "occupied");
    // And a path below a regular file: the folder cannot be created.
    writeFile(dir.path() / "plain", "x");
    const fs::path belowFile = dir.path() / "plain" / "settings.json";

    // The two targets fail at different steps, the first when the finished file is moved into
    // place and the second before anything can be written. Both must look the same to the caller:
    // false, one error naming the path, and the values still in memory.
    for (const fs::path& target : {file, belowFile}) {
        LogCapture log;
        StoredSettings s(target);
        s.setInt("a", 1);
        EXPECT_FALSE(s.save()) << target;
        EXPECT_EQ(log.count(LogLevel::Error), 1) << target;
        EXPECT_EQ(log.count(LogLevel::Error, target.string()), 1) << target;
        // The value outlives the failed save, so the caller may go on using it or try to save
        // again.
        EXPECT_EQ(s.getInt("a"), 1);
    }
    // Only what the test made is left: no temporary file next to the target.
    auto entries = folderEntries(dir.path());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"plain", "settings.json"}));
    // The folder in the way must still have its content: a failed save may not clear the target to
    // get its rename through.
    EXPECT_TRUE(fs::is_directory(file / "occupied"));
}

TEST(StoredSettings, DamagedFileReadsEmptyWithOneWarningAndIsKeptUntilSave) {
    // Some of these are broken JSON, others are valid JSON whose top level is not an object and so
    // holds no keys. The last needs its length given, as its first byte is a zero and would
    // otherwise end the string.
    const std::vector<std::string> damaged = {
        "{", "[1, 2]", "42", R"("text")", "null", "", std::string("\x00\xff\x01", 3),
    };
    for (const std::string& content : damaged) {
        TempDir dir("zs-settings");
        const fs::path file = dir.path() / "settings.json";
        writeFile(file, content);

        LogCapture log;
        StoredSettings s(file);
        // Checked in pairs: one warning in all, and that one names the file. Damage is no error,
        // because the program can go on with empty settings.
        EXPECT_EQ(log.count(LogLevel::Warning), 1) << content;
        EXPECT_EQ(log.count(LogLevel::Warning, file.string()), 1) << content;
        EXPECT_EQ(log.count(LogLevel::Error), 0) << content;
        EXPECT_FALSE(s.hasKey("a"));
        EXPECT_EQ(s.getInt("a", 4), 4);

        // Changing values in memory does not touch the damaged file ...
        s.setInt("a", 5);
        // Until a save, the damaged bytes are the sole copy of what was there, so neither loading
        // nor setInt() may write to the file.
        EXPECT_EQ(readFile(file), content);
        // ... the next save replaces it with a good one.
        ASSERT_TRUE(s.save());
        EXPECT_EQ(StoredSettings(file).getInt("a"), 5);
        // Still the one warning from the start: the file was read again just above, and as it is
        // now a good one that reading adds nothing.
        EXPECT_EQ(log.count(LogLevel::Warning), 1) << content;
    }
}

TEST(StoredSettings, OfADamagedFileEveryValueThatCanBeReadIsKept) {
    // The bindings and options of a player, and one fault each.
    const std::string good = R"("options.bind.Jump": "J", "options.lookSensitivity": 2.5, "quickSaveSlot": 3)";
    // Each text joins the three good entries with one fault, so the checks in the loop can ask for
    // the same three values whatever the fault is.
    struct Case {
        const char* what;
        std::string text;
        int warnings;
        // Matched as a part of the logged text, so it gives the place and kind of the fault
        // without the path of the temporary folder.
        const char* warning;   ///< part of the one warning
        bool fovKept;          ///< options.fieldOfView is still there
    };
    // The faults range from a single value to the syntax of the whole file. 1e309 is above the
    // largest double, about 1.8e308, so its entry is dropped. A key given twice is the one fault
    // that leaves the option readable: of 70 and 90 the last is kept. A trailing comma or a value
    // cut short must not cost the entries before it.
    const Case cases[] = {
        {"a number beyond a double", "{" + good + R"(, "options.fieldOfView": 1e309})", 1,
         "/options.fieldOfView: number 1e309 lies beyond a double", false},
        {"a key written twice", "{" + good + R"(, "options.fieldOfView": 70, "options.fieldOfView": 90})", 1,
         "/options.fieldOfView: 'options.fieldOfView' is given twice; the last value is kept", true},
        {"a byte that is not UTF-8", "{" + good + ", \"options.fieldOfView\": \"ab\xff\"}", 1,
         "options.fieldOfView: ", false},
        {"a trailing comma", "{" + good + ",}", 1, "damaged (expected a key", false},
        {"cut short in the last value", "{" + good + R"(, "options.fieldOfView": "90)", 1,
         "damaged (a value is not closed", false},
        {"a value that is no JSON", "{" + good + R"(, "options.fieldOfView": nan})", 1,
         "options.fieldOfView: ", false},
        {"a key that is not UTF-8 text", "{" + good + ", \"options.\xff\": 1}", 1, "is not readable text", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("zs-settings");
        const fs::path file = dir.path() / "settings.json";
        writeFile(file, c.text);
        LogCapture log;
        StoredSettings s(file);
        EXPECT_EQ(log.count(LogLevel::Warning), c.warnings);
        EXPECT_EQ(log.count(LogLevel::Warning, c.warning), 1) << (log.lines().empty() ? "" : log.lines()[0].text);
        // Damage that was worked around is told as a warning and never as an error.
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        EXPECT_EQ(s.getString("options.bind.Jump"), "J");
        EXPECT_EQ(s.getFloat("options.lookSensitivity"), 2.5f);
        EXPECT_EQ(s.getInt("quickSaveSlot"), 3);
        EXPECT_EQ(s.hasKey("options.fieldOfView"), c.fovKept);
        if (c.fovKept) {
            EXPECT_EQ(s.getInt("options.fieldOfView"), 90);
        }

        // The first save keeps the damaged file beside the new one; the new one has every value.
        s.setInt("quickSaveSlot", 0);
        // The values rescued from the damaged file go into the new one, and the damaged text is
        // set aside unchanged, since it may hold more than could be read.
        ASSERT_TRUE(s.save());
        EXPECT_EQ(readFile(dir.path() / "settings.json.damaged"), c.text);
        // Reads the file just written, so `again` starts from a good file and its save has nothing
        // to set aside. Had it taken the file for damaged, a second copy ending in ".1" would
        // appear.
        StoredSettings again(file);
        EXPECT_EQ(again.getString("options.bind.Jump"), "J");
        EXPECT_EQ(again.getInt("quickSaveSlot"), 0);
        // Only once: the file written is a good one.
        ASSERT_TRUE(again.save());
        EXPECT_FALSE(fs::exists(dir.path() / "settings.json.damaged.1"));
        EXPECT_EQ(log.count(LogLevel::Warning), c.warnings);
    }
}

TEST(StoredSettings, TheNewestThreeDamagedFilesAreKept) {
    TempDir dir("zs-settings");
    const fs::path file = dir.path() / "settings.json";
    // Every round damages the file anew and saves over it. The copy without a number is the
    // newest; older ones move up to .1 and .2, and what would become .3 is dropped. After rounds 0
    // to 4 the copies hold 4, 3 and 2, while 1 and 0 are gone.
    for (int i = 0; i < 5; ++i) {
        writeFile(file, "damaged " + std::to_string(i));
        LogCapture log;
        StoredSettings s(file);
        // Nothing was changed before this save, yet it must still write: it is what sets the
        // damaged file aside.
        ASSERT_TRUE(s.save());
    }
    EXPECT_EQ(readFile(dir.path() / "settings.json.damaged"), "damaged 4");
    EXPECT_EQ(readFile(dir.path() / "settings.json.damaged.1"), "damaged 3");
    EXPECT_EQ(readFile(dir.path() / "settings.json.damaged.2"), "damaged 2");
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json.damaged.3"));
    EXPECT_EQ(StoredSettings(file).hasKey("anything"), false);
}

TEST(StoredSettings, MissingFileIsEmptyAndSilent) {
    TempDir dir("zs-settings");
    LogCapture log;
    // Neither the file nor its folder exists, as on a first start. That is a normal state, so it
    // is silent where a damaged file gives a warning.
    StoredSettings s(dir.path() / "nothing-here" / "settings.json");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(s.hasKey("quickSaveSlot"));
    EXPECT_EQ(s.getString("quickSaveSlot", "none"), "none");
}

TEST(StoredSettings, DefaultPathFollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // A relative or empty XDG_DATA_HOME is ignored, as the XDG rules say.
    const Case cases[] = {
        {"/srv/data", "/srv/data/zsiege/settings.json"},
        {std::nullopt, "/home/player/.local/share/zsiege/settings.json"},
        {"", "/home/player/.local/share/zsiege/settings.json"},
        {"relative/data", "/home/player/.local/share/zsiege/settings.json"},
    };
    // Stays in force for the whole test, so that the expected paths do not depend on who runs it.
    EnvGuard home("HOME", "/home/player");
    for (const Case& c : cases) {
        // Lives for one round, so each case starts from the variable as it was before the test and
        // not from the case before it.
        EnvGuard xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(StoredSettings::defaultPath(), fs::path(c.expected)) << c.xdg.value_or("(unset)");
    }

    // The default constructor reads and writes there.
    TempDir dir("zs-settings");
    // Has to come before the default constructor is used: it sends the file into the temporary
    // folder and keeps the test away from the settings of the user running it.
    EnvGuard xdg("XDG_DATA_HOME", dir.path().string());
    {
        StoredSettings s;
        EXPECT_EQ(s.path(), dir.path() / "zsiege" / "settings.json");
        s.setInt("quickSaveSlot", 2);
        ASSERT_TRUE(s.save());
    }
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "zsiege" / "settings.json"));
    // A second default-constructed object finds the value, so reading and writing agree on the
    // path.
    EXPECT_EQ(StoredSettings().getInt("quickSaveSlot"), 2);
}
