// Bad data never costs the game: each case is a fault once found by mutating the game's files or
// its command line. Loader cases read one bad file through the application's own start-up; run
// cases start the zsiege program on a mutated copy of data/ for a few frames and check its exit
// status and its one error line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "shooter/GameSettings.h"
#include "tests/support/TempDir.h"
#include "tests/support/LevelRun.h"

namespace fs = std::filesystem;

namespace {

// At 100000 characters, this is far longer than the bounds put on error text below. An error line
// that repeated it whole would fail the 400-character check.
const std::string kLong(100000, 'x');

/// Which file of a small data folder a loader case replaces.
enum class File { Scene, Template, Animator, BuildList, Deployment, InputScript };

/// A data folder whose one scene uses one template with an animator: every loader a user's file
/// reaches at start-up.
struct SmallData : TempDir {
    // Writes a valid set in which build.json leads to the scene, the scene to the template and the
    // template to the animator. With a sound start, the one file a case replaces is the only thing
    // that can be refused.
    SmallData() : TempDir("zs-bad") {
        write("build.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}]})");
        write("scenes/main.json",
              R"({"name": "Main", "objects": [{"name": "A", "template": "templates/t.json", "position": [0, 1, 0]}]})");
        write("templates/t.json",
              R"({"name": "T", "components": [{"type": "Animator", "controller": "animators/a.json"}]})");
        write("animators/a.json", R"({"states": [{"name": "Idle", "length": 1, "loop": true}]})");
        write("deployment.json", R"({"storeUrl": "https://example.com"})");
        write("input.json", R"({"events": [{"t": 0.5, "button": "Jump", "action": "tap"}]})");
    }
    // Overwrites one file, then starts a level on the folder for three frames and gives back its
    // error line, or an empty string when the level was accepted. The input script is passed in
    // every case, so input.json is read even when another file is the bad one.
    std::string setupError(File file, const std::string& text) {
        const char* names[] = {"scenes/main.json", "templates/t.json", "animators/a.json",
                               "build.json",       "deployment.json",  "input.json"};
        // The enum value is the index into the names, so both lists must keep the same order:
        // File::BuildList is 3 and picks build.json. A new kind of file needs an entry at the same
        // place in each.
        write(names[int(file)], text);
        auto run = runLevel(
            Level().data(path().string()).input((path() / "input.json").string()).frames(3).layers({registerGameTypes}));
        return run->ok() ? "" : run->error();
    }
};

}  // namespace

// Each case must fail for its own reason: the error line has to contain the expected part, hold no
// line break and stay short.
TEST(BadFiles, EachIsRefusedWithOneShortLineNamingFilePointerAndRange) {
    struct Case {
        File file;
        std::string text;
        std::string expected;  ///< part of the error line
    };
    // These two prefixes stop inside the component object. A case adds its field and the closing
    // brackets, so weapon plus "pellets": 1000000000}]} makes a whole template.
    const std::string weapon = R"({"name": "W", "components": [{"type": "WeaponBase", )";
    const std::string agent = R"({"name": "Z", "components": [{"type": "NavAgent", )";
    // Builds 100 arrays one inside the other as the value of "objects". The brackets balance, so
    // the text is valid JSON and only its depth, beyond the 64 levels the message names, can be
    // refused.
    std::string deep = R"({"name": "Main", "objects": )";
    for (int i = 0; i < 100; ++i) deep += "[";
    for (int i = 0; i < 100; ++i) deep += "]";
    deep += "}";
    // The expected text is searched for anywhere in the line, so entries that start with a slash
    // check the pointer without the file name. The largest double is about 1.8e308, so 1e309
    // overflows it. 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it
    // is refused later, by the field's own range.
    const Case cases[] = {
        // A number beyond a double in every loader (the parser's overflow used to end the program).
        {File::Scene, R"({"name": "Main", "objects": [{"name": "A", "position": [0, -1e309, 0]}]})",
         "scenes/main.json: /objects/0/position/1: number -1e309 lies beyond a double"},
        {File::Template, R"({"name": "T", "components": [{"type": "Animator", "speed": -1e309}]})",
         "templates/t.json: /components/0/speed: number -1e309 lies beyond a double"},
        {File::Animator, R"({"states": [{"name": "Idle", "length": 1e309}]})",
         "animators/a.json: /states/0/length: number 1e309 lies beyond a double"},
        {File::BuildList, R"({"scenes": [{"name": "Main", "file": "scenes/main.json", "delay": -1e309}]})",
         "build.json: /scenes/0/delay: number -1e309 lies beyond a double"},
        {File::Deployment, R"({"storeUrl": -1e309})", "deployment.json: /storeUrl: number -1e309 lies beyond a double"},
        {File::InputScript, R"({"events": [{"t": -1e309, "button": "Jump", "action": "tap"}]})",
         "input.json: /events/0/t: number -1e309 lies beyond a double"},
        // Values a field cannot hold.
        {File::Template, R"({"name": "T", "components": [{"type": "Animator", "speed": 1e39}]})",
         "templates/t.json: /components/0/speed: number out of range (allowed -3.40282e+38 to 3.40282e+38)"},
        {File::Scene, R"({"name": "Main", "objects": [{"name": "A", "layer": 3000000000}]})",
         "scenes/main.json: /objects/0/layer: integer out of range (allowed -2147483648 to 2147483647)"},
        // Counts and sizes that hang play.
        {File::Template, weapon + R"("pellets": 1000000000}]})",
         "templates/t.json: /components/0/pellets: 1000000000 is out of range (allowed 0 to 64)"},
        {File::Template, weapon + R"("bulletsPerMag": 1000000000}]})",
         "/components/0/bulletsPerMag: 1000000000 is out of range (allowed 0 to 10000)"},
        {File::Template, agent + R"("radius": 1e9}]})", "/components/0/radius: 1000000000.0 is out of range (allowed 0 to 10)"},
        {File::Template, agent + R"("speed": 1e9}]})", "/components/0/speed: 1000000000.0 is out of range (allowed 0 to 100)"},
        {File::Template, R"({"name": "S", "components": [{"type": "EnemySpawner", "startMoveSpeed": -1}]})",
         "/components/0/startMoveSpeed: -1 is out of range (allowed 0 to 100)"},
        // Smaller faults: keys given twice, deep nesting, a refused deployment, huge quoted values.
        {File::Scene, R"({"name": "Main", "objects": [], "objects": []})",
         "scenes/main.json: /objects: 'objects' is given twice in one object"},
        {File::BuildList, R"({"scenes": [{"name": "Main", "name": "B", "file": "scenes/main.json"}]})",
         "build.json: /scenes/0/name: 'name' is given twice"},
        {File::Scene, deep, "/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than 64 levels"},
        {File::Deployment, "not json", "deployment.json: /: not valid JSON: syntax error at line 1, column 2"},
        {File::Scene, R"({"name": "Main", "objects": [{"name": "A", "components": [{"type": ")" + kLong + R"("}]}]})",
         "unknown component type 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...(100000 characters)'"},
        {File::Scene, R"({"name": "Main", "objects": [{"name": "A", ")" + kLong + R"(": 1}]})",
         "scenes/main.json: /objects/0/xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...(100000 characters): unknown key"},
        {File::InputScript, R"({"events": [{"t": 1, "key": ")" + kLong + R"(", "action": "tap"}]})",
         "input.json: /events/0/key: unknown key \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...(100000 characters)\""},
        {File::InputScript, R"({"events": [{"t": 1, "axis": "Horizontal", "value": 1e39}]})",
         "input.json: /events/0/value: expected a number (allowed -3.4e+38 to 3.4e+38)"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one case's bad file from being read by the next.
        SmallData d;
        LogCapture log;
        const std::string error = d.setupError(c.file, c.text);
        // An accepted file gives an empty error, in which no expected text can be found, so a
        // fault that slips through fails here as well.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "expected: " << c.expected << "\n     got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The cases built on kLong would exceed this limit many times over if the value were not
        // clipped. The failure text is cut to the same length, so a broken clip does not flood the
        // test output.
        EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
    }
}

// The script's times run 2, 1, 0.5. The empty error shows that the order alone does not stop the
// start-up.
TEST(BadFiles, OutOfOrderInputEventsStillReplayButSaySo) {
    SmallData d;
    LogCapture log;
    EXPECT_EQ(d.setupError(File::InputScript, R"({"events": [
        {"t": 2, "button": "Jump", "action": "tap"}, {"t": 1, "button": "Jump", "action": "tap"},
        {"t": 0.5, "button": "Jump", "action": "tap"}]})"), "");
    // Event 1 at 1 s is reported against event 0 at 2 s.
    EXPECT_EQ(log.count(LogLevel::Warning, "input.json: /events/1/t: 1 s comes before the 2 s of the event above"), 1);
    // Event 2 at 0.5 s is out of order too, yet the total stays at one: the script is warned about
    // once, not once per event.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

// Unlike the loader cases, a damaged settings file is not refused: the bad key falls back, its
// neighbours keep their values, and a single warning names the place.
TEST(BadFiles, DamagedStoredSettingsReadAsDefaultsWithOneWarning) {
    struct Case {
        const char* text;
        const char* expected;
        int value;  ///< what quickSaveSlot reads as (7: the default)
    };
    // The last entry is an ordinary string because a raw one would not turn the escapes into
    // bytes. Byte c3 opens a two-byte UTF-8 sequence and 28 cannot continue it, so the value is
    // not valid text.
    const Case cases[] = {
        {R"({"quickSaveSlot": -1e309, "options.bind.Jump": "J"})", "/quickSaveSlot: number -1e309 lies beyond a double", 7},
        // The last value of a key given twice, as a JSON reader would have it; the others kept.
        {R"({"quickSaveSlot": 1, "options.bind.Jump": "J", "quickSaveSlot": 2})",
         "/quickSaveSlot: 'quickSaveSlot' is given twice; the last value is kept", 2},
        {"{\"quickSaveSlot\": \"\xc3\x28\", \"options.bind.Jump\": \"J\"}", "/quickSaveSlot: ", 7},
    };
    for (const Case& c : cases) {
        TempDir dir("zs-bad");
        dir.write("settings.json", c.text);
        // The capture has to exist before the settings are constructed: the warnings are counted
        // below before any value is asked for, so they come from reading the file.
        LogCapture log;
        StoredSettings s(dir.path() / "settings.json");
        EXPECT_EQ(log.count(LogLevel::Warning, c.expected), 1) << c.text;
        EXPECT_EQ(log.count(LogLevel::Warning), 1) << c.text;
        // The fallback 7 appears in none of the files, so reading 7 can only mean the default was
        // used, while 2 shows that the later of the two values won.
        EXPECT_EQ(s.getInt("quickSaveSlot", 7), c.value);
        // The binding stands after the damage, or between the two copies of the key, so this fails
        // if reading gives up at the fault.
        EXPECT_EQ(s.getString("options.bind.Jump"), "J") << c.text;
    }
    TempDir dir("zs-bad");
    // 1e39 is a valid double, so the file itself reads, but it is too large for a float. getFloat
    // must then give the caller's default rather than infinity.
    dir.write("settings.json", R"({"volume": 1e39})");
    EXPECT_EQ(StoredSettings(dir.path() / "settings.json").getFloat("volume", 0.5f), 0.5f);
}

namespace {

// The status stays at -1 until a run has ended, a value that no test expects.
struct RunResult {
    int status = -1;
    std::string out, err;
};

/// Runs zsiege with `args` (already shell-quoted where needed); stdout and stderr apart.
RunResult runGame(const std::string& args, const fs::path& scratch, const std::string& env = {}) {
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    // The environment assignments stand before the program name, so the shell applies them to this
    // one command. Paths are put in single quotes here, but args goes in as it is, so callers must
    // quote what the shell would split.
    const std::string command = env + " '" + ZS_ZSIEGE_PATH + "' " + args + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    // system returns only when the command has ended, so both output files are complete when they
    // are read below.
    const int raw = std::system(command.c_str());
    RunResult r;
    // A normal exit gives its own code. Death by a signal gives 128 plus the signal number, as
    // shells report it: a segmentation fault, signal 11, becomes 139. A crash therefore cannot
    // pass for the 0, 1 or 2 the cases expect.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = readText(out);
    r.err = readText(err);
    return r;
}

/// A copy of the game's data folder with one piece of text replaced.
struct MutatedData : TempDir {
    // Works on a recursive copy, so the game's own data stays as it was. An empty file name leaves
    // the copy unchanged, which the command-line cases and the moved level rely on.
    MutatedData(const std::string& file, const std::string& find, const std::string& replace) : TempDir("zs-badrun") {
        fs::copy(Application::defaultDataDir(), path() / "data", fs::copy_options::recursive);
        if (file.empty()) return;
        const fs::path target = path() / "data" / file;
        std::string text = readText(target);
        // Only the first occurrence is replaced, so the search text must be specific enough to hit
        // the intended value first.
        const auto at = text.find(find);
        // If the data has changed and the text is gone, the case would run on unmutated files.
        // This failure names the file and the missing text.
        EXPECT_NE(at, std::string::npos) << file << " has no " << find;
        // The guard is needed because replace throws when given npos as its position.
        if (at != std::string::npos) text.replace(at, find.size(), replace);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the game reads the file.
        std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
    }
};

}  // namespace

// Status 2 stands for a refused command line, 1 for refused data and 0 for a run that plays on in
// spite of an error. Each case gets its own copy of the data folder and its own process, so a hang
// or crash stays apart from the test program.
TEST(BadRuns, EachEndsWithItsStatusAndOneClearLine) {
    struct Case {
        std::string args;
        int status;
        std::string expected;  ///< part of stderr (status 1 and 2) or stdout (status 0)
        // The empty defaults let a command-line case stop after its expected text. The three are
        // used together: file picks the file, and find is swapped for replace.
        std::string file = {}, find = {}, replace = {};  ///< the data mutation, if any
    };
    // Twenty nines in a row exceed both the signed 64-bit limit that --frames names and the
    // unsigned one that --seed names, so one value serves both options.
    const std::string big = "99999999999999999999";
    // Search texts such as the 60 with its leading spaces include the indentation and comma, so
    // they hit one line of the file and not any 60. Reformatting the scene files breaks these
    // cases.
    const Case cases[] = {
        // The command line: each refusal is status 2 and names the true allowed range.
        {"--seconds nan", 2, "--seconds: expected a number of seconds from 0.001 to 1e+12, got 'nan'"},
        {"--seconds 0", 2, "--seconds: expected a number of seconds from 0.001"},
        // Given, but empty: not the same as not given (which runs the default 600 s).
        {"--seconds ''", 2, "--seconds: expected a number of seconds from 0.001 to 1e+12, got ''"},
        {"--frames ''", 2, "--frames: expected a whole number from 1 to 9223372036854775807, got ''"},
        {"--record ''", 2, "--record: expected a file name, got an empty text"},
        // Found out before the run, not after it.
        {"--record /nonexistent-folder/run.json --seconds 100000", 2,
         "--record: /nonexistent-folder/run.json: cannot be written: No such file or directory"},
        {"--record / --seconds 100000", 2, "--record: /: is a folder"},
        // A positive time too short for one frame ran no frame at all.
        {"--seconds 1e-300", 2, "--seconds: expected a number of seconds from 0.001 to 1e+12, got '1e-300'"},
        // 2^32 + 64 wrapped to a 64-pixel window.
        {"--size 4294967360x720", 2, "--size: expected WIDTHxHEIGHT, 64 to 8192 each, got '4294967360x720'"},
        {"--size 1280x", 2, "--size: expected WIDTHxHEIGHT"},
        {"--data " + std::string(100000, 'd'), 2, "--data: 'dddddddddddddddddddddddddddddddddddddddddddddddd...(100000 characters)' is not a folder"},
        {"--input " + std::string(100000, 'i'), 2, "--input: 'iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii...(100000 characters)' is not a file"},
        {"--scene ''", 2, "--scene: expected a scene name or build index"},
        {"--frames " + big, 2, "--frames: expected a whole number from 1 to 9223372036854775807, got '" + big + "'"},
        {"--frames 1e20", 2, "--frames: expected a whole number from 1 to 9223372036854775807"},
        {"--frames 0", 2, "--frames: expected a whole number from 1 to"},
        {"--seed -1", 2, "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'"},
        {"--seed " + big, 2, "--seed: expected a whole number from 0 to 18446744073709551615"},
        {"--scene 99 --frames 3", 2, "--scene 99: build.json has no scene with that build index (0 to "},
        {"--scene Nowhere --frames 3", 2, "--scene 'Nowhere': build.json has no scene of that name"},
        {"--seconds 1 --frames 3", 2, "--seconds excludes --frames"},
        // Data a library would choke on: bounded, so the level runs on without a navigation mesh.
        {"--scene CityScene --frames 5", 0, "error: navigation mesh: the level spans 2.14748e+09 m, more than",
         "scenes/cityscene.json", "316.0", "-2147483648"},
        {"--scene Demogame --frames 5", 0, "error: navigation mesh: the level spans 1e+09 m", "scenes/demogame.json",
         "        60,", "        -1e9,"},
        {"--scene Demogame --frames 5", 0, "error: navigation mesh: the level spans 1e+07 m", "scenes/demogame.json",
         "        60,", "        1e7,"},
        // Refused data is status 1, whichever file it is in.
        {"--scene Demogame --frames 5", 1, "templates/zombie.json: /components/0/delay: number -1e309 lies beyond a double",
         "templates/zombie.json", R"("speed": 1)", R"("delay": -1e309)"},
        {"--scene Demogame --frames 5", 1, "deployment.json: /: not valid JSON: syntax error at line 1", "deployment.json",
         "{", "{{"},
        {"--scene Demogame --frames 5", 1, "/pellets: 1000000000 is out of range (allowed 0 to 64)",
         "templates/player.json", R"("pellets": 8)", R"("pellets": 1000000000)"},
        {"--scene CityScene --frames 5", 1, "templates/zombie_chase.json: /components/0/radius: 1000000000.0 is out of range",
         "templates/zombie_chase.json", R"("radius": 0.4)", R"("radius": 1e9)"},
        // The kit layer's counts: one aim ray per projectile hung the range; 10^9 rounds overflowed
        // the bot's arithmetic.
        {"--scene KitRange --frames 5", 1, "/projectilesPerShot: 1000000000 is out of range (allowed 0 to 64)",
         "scenes/kitrange.json", R"("projectilesPerShot": 8)", R"("projectilesPerShot": 1000000000)"},
        {"--scene KitRange --frames 5", 1, "/currentAmmo: 1000000000 is out of range (allowed 0 to 10000)",
         "scenes/kitrange.json", R"("currentAmmo": 30)", R"("currentAmmo": 1000000000)"},
        {"--scene KitRange --frames 5", 1, "/maxAmmo: 1000000000 is out of range (allowed 0 to 10000)",
         "scenes/kitrange.json", R"("maxAmmo": 30)", R"("maxAmmo": 1000000000)"},
        {"--scene KitRange --frames 5", 1, "/ammo/1: 1000000000 is out of range (allowed 0 to 1000000)",
         "scenes/kitrange.json", "      150,\n      30,", "      150,\n      1000000000,"},
    };
    for (const Case& c : cases) {
        MutatedData d(c.file, c.find, c.replace);
        // A case of its own --data names no other data folder.
        const std::string data =
            c.args.find("--data") == std::string::npos ? "--data '" + (d.path() / "data").string() + "' " : "";
        const RunResult r = runGame("--headless " + data + c.args, d.path());
        // Some arguments are 100000 characters long, so failure messages show a clipped form.
        const std::string shown = clipForError(c.args, 80);
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
        // A run that goes on logs its error to standard output, while a refusal is printed on
        // standard error, so the status decides where to look.
        const std::string& where = c.status == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.expected), std::string::npos) << shown << "\nexpected: " << c.expected << "\n" << where;
        if (c.status == 0) {
            // Shows that the level kept running to the end after the error. The space after the 5
            // keeps a count such as 50 from matching. Each case with status 0 must therefore ask
            // for exactly five frames.
            EXPECT_NE(r.out.find("summary: frames=5 "), std::string::npos) << r.out;
        } else {
            // The bound holds for all of standard error, so a second long message or an unclipped
            // argument would break it.
            EXPECT_LT(r.err.size(), 600u) << r.err.substr(0, 600);
        }
    }
}

namespace {

/// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    // Keeps the lines in their order and without their line breaks. No match gives an empty list,
    // so callers check the size before they index.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) out.push_back(line);
    return out;
}

// The counterpart of linesStarting, giving back one text. Every kept line ends in a line break,
// even if the last one had none, so the result equals an unfiltered text only when that text ends
// in a line break.
std::string withoutLinesStarting(const std::string& text, const std::string& prefix) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with(prefix)) out += line + "\n";
    return out;
}

}  // namespace

TEST(BadRuns, ALevelFarFromTheOriginSaysSoInsteadOfCrashingOrRunningWithoutAMesh) {
    // Every top-level object moved along x: at 10^7 m Recast smashed its stack, from 10^10 m on the
    // level ran without a navigation mesh and without a word.
    for (const double offset : {1e7, 1e10}) {
        SCOPED_TRACE(offset);
        // Empty arguments ask for a plain copy. The scene is changed below through the JSON
        // parser, since every object has to move and not just one piece of text.
        MutatedData d("", "", "");
        const fs::path scene = d.path() / "data" / "scenes" / "demogame.json";
        nlohmann::json level = nlohmann::json::parse(readText(scene));
        for (auto& o : level["objects"]) {
            // An object with no position is given the origin first, so that it moves with the
            // rest. Left where it was, it would stretch the level's span instead of shifting the
            // whole level.
            if (!o.contains("position")) o["position"] = {0, 0, 0};
            // Only x changes: with an offset of 1e7, an object at 60 ends up at 10000060. Reading
            // as a double also accepts positions written as whole numbers.
            o["position"][0] = o["position"][0].get<double>() + offset;
        }
        std::ofstream(scene, std::ios::trunc) << level.dump(1);
        const RunResult r = runGame("--headless --data '" + (d.path() / "data").string() + "' --scene Demogame --frames 30",
                                    d.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const auto errors = linesStarting(r.out, "error: ");
        // An assertion, because the lines below index the first error and the list may be empty.
        ASSERT_EQ(errors.size(), 1u) << r.out;
        // The text stops after 1e+ so that it fits both offsets, 1e+07 and 1e+10.
        EXPECT_NE(errors[0].find("error: navigation mesh: the level lies 1e+"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("too coarse for cells of 0.2 m; move the level nearer the origin"), std::string::npos);
        // All thirty frames must run: the missing mesh is reported but does not end the level.
        EXPECT_NE(r.out.find("summary: frames=30 "), std::string::npos);
    }
}

// Runs the same game twice around one change, the cached mesh files turned into folders, and
// compares the two logs.
TEST(BadRuns, AFolderInPlaceOfABakedMeshPlaysWithOneWarningAndTheSameLog) {
    TempDir home("zs-badrun");
    // Both folders lie inside the temporary one, so the first run finds an empty cache and has to
    // bake, and the user's own cache and settings are neither read nor changed.
    const std::string env = "XDG_CACHE_HOME='" + (home.path() / "cache").string() + "' XDG_DATA_HOME='" +
                            (home.path() / "data").string() + "'";
    // Both runs share these arguments. The fixed seed makes the play repeatable, without which the
    // logs could not be compared.
    const std::string args = "--headless --scene Demogame --autopilot --seconds 60 --seed 5";
    const RunResult fresh = runGame(args, home.path(), env);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    int replaced = 0;
    for (auto& e : fs::directory_iterator(home.path() / "cache" / "zsiege" / "navmesh")) {
        fs::remove(e.path());
        // The folder takes the exact name of the removed file, so the second run meets it where it
        // expects its mesh.
        fs::create_directory(e.path());
        ++replaced;
    }
    // If the first run had cached nothing, the second would meet no obstacle and the test would
    // prove nothing.
    ASSERT_GT(replaced, 0);
    const RunResult blocked = runGame(args, home.path(), env);
    EXPECT_EQ(blocked.status, 0) << blocked.err;
    const auto warnings = linesStarting(blocked.out, "warning: navigation mesh cache");
    // One warning for each replaced file: none is passed over and none is reported twice.
    ASSERT_EQ(warnings.size(), std::size_t(replaced)) << blocked.out;
    EXPECT_NE(warnings[0].find("is not a file; building the mesh in memory"), std::string::npos) << warnings[0];
    // With the warnings taken out, the rest must match to the last character, so a mesh built in
    // memory has to lead to the same play as the baked one.
    EXPECT_EQ(withoutLinesStarting(blocked.out, "warning: navigation mesh cache"), fresh.out);
}

// Goes through a whole start of the program: a damaged file is written, the menu runs and saves,
// and the file is read again to see what survived.
TEST(BadRuns, DamagedStoredSettingsKeepTheBindingsThroughAStartOfTheHomeMenu) {
    // The home menu's first save used to write {"quickSaveSlot": 0} over a file it could not read.
    struct Case {
        const char* what;
        std::string damage;
    };
    // Each damage is a fragment of one or two keys, without outer commas, so it can be set between
    // the sound keys below.
    const Case cases[] = {
        {"a value beyond a double", R"("options.fieldOfView": 1e309)"},
        {"a key written twice", R"("options.fieldOfView": 80, "options.fieldOfView": 90)"},
        {"a byte that is not UTF-8", "\"options.display\": \"Wind\xffow\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home("zs-badrun");
        // This must be the path the program forms from XDG_DATA_HOME, set below to the data folder
        // here. Elsewhere the file would not be found and no warning would come.
        const fs::path file = home.path() / "data" / "zsiege" / "settings.json";
        // Opening a file for writing does not create its folders, so they have to exist first.
        fs::create_directories(file.parent_path());
        // Sound keys stand on both sides of the damage, so a reader that stopped at the fault
        // would lose difficultyLevel.
        const std::string text = R"({"options.bind.Jump": "J", "options.bind.Reload": "MouseMiddle", )" + c.damage +
                                 R"(, "difficultyLevel": 3})";
        std::ofstream(file, std::ios::binary) << text;
        const std::string env = "XDG_CACHE_HOME='" + (home.path() / "cache").string() + "' XDG_DATA_HOME='" +
                                (home.path() / "data").string() + "'";
        const RunResult r = runGame("--headless --scene Home --frames 120", home.path(), env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(linesStarting(r.out, "warning: stored settings").size(), 1u) << r.out;
        // Reads the file again after the program has ended, so the checks see what is on disk.
        StoredSettings after(file);
        EXPECT_EQ(after.getString("options.bind.Jump"), "J");
        EXPECT_EQ(after.getString("options.bind.Reload"), "MouseMiddle");
        EXPECT_EQ(after.getInt("difficultyLevel"), 3);
        EXPECT_TRUE(after.hasKey("quickSaveSlot"));  // the menu did save
        // The damaged original must be kept beside the new file, byte for byte, so that nothing
        // the user had is lost when the menu saves.
        EXPECT_EQ(readText(file.string() + ".damaged"), text);
    }
}

TEST(BadFiles, EveryStoredSettingGetsTheOneWarningRule) {
    // The kit's settings read "nan" as their default without a word; the options did warn.
    TempDir dir("zs-bad");
    // One text where an integer belongs, one fraction, and one valid 0 that reads as false. The
    // file is well-formed JSON, so the fault lies only in the types.
    dir.write("settings.json", R"({"damageIndication": "nan", "difficultyLevel": 1.5, "crosshairShown": 0})");
    World w(1);
    // The settings have to be in place before GameSettings::of is called, or the world would not
    // be reading this file.
    w.system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "settings.json"));
    LogCapture log;
    const GameSettings& s = GameSettings::of(w);
    EXPECT_EQ(s.damageIndication(), 0);
    // Cutting 1.5 down would also give 1, the default, so this line alone cannot tell the two
    // apart. The warning checked below does.
    EXPECT_EQ(s.difficultyLevel(), 1);
    EXPECT_FALSE(s.crosshairShown());
    // Two bad values, two warnings: the valid crosshairShown adds none.
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    EXPECT_EQ(log.count(LogLevel::Warning, "settings: damageIndication: expected an integer; using the default, 0"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "settings: difficultyLevel: expected an integer; using the default, 1"), 1);
}

TEST(BadFiles, AHugeObjectPathInAnErrorLineIsClipped) {
    // An input script clicking a button at a 10 MB path printed the whole path in its error line.
    SmallData d;
    // 10 << 20 is 10 times 1048576, or 10485760, the count the clipped message must show at the
    // end of the test.
    const std::string path(10 << 20, 'p');
    LogCapture log;
    // The script itself is accepted, since the path is only looked up when the click is played.
    // The event is at time 0, so that happens within the three frames, and the failure is logged
    // rather than returned.
    EXPECT_EQ(d.setupError(File::InputScript, R"({"events": [{"t": 0, "click": ")" + path + R"("}]})"), "");
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The limit covers the whole line, fixed words included, so only a short piece of the path can
    // appear in it.
    EXPECT_LT(errors[0].size(), 200u);
    EXPECT_NE(errors[0].find("input: no button at 'pppp"), std::string::npos);
    EXPECT_NE(errors[0].find("...(10485760 characters)'"), std::string::npos);
}
