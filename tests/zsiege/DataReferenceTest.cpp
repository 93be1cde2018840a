// docs/data.md against what it documents: the component reference must be what `zsiege --data-doc`
// prints from the registry today, every field must have a meaning and no meaning may outlive its
// field, and the example level on the page must load and play as the page says.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/scene/Template.h"
#include "tests/support/TempDir.h"
#include "zsiege/DataReference.h"

namespace fs = std::filesystem;

// A made-up component with one field of each kind a file can write.
enum class Shade { Warm, Cold };
// Ties each value to the text a data file uses for it. The reference page lists these names in
// this order and shows the default as "Cold", not as a number.
ZS_ENUM_NAMES(Shade, {Shade::Warm, "Warm"}, {Shade::Cold, "Cold"});

namespace {

// Takes docs to be the folder beside the game's data folder.
fs::path docsDir() { return fs::path(Application::defaultDataDir()).parent_path() / "docs"; }

// The status is -1 until a run has set it, so an unfilled result does not look like success.
struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs the program through the shell and waits for it, with its two outputs sent to files in
// scratch. Each call overwrites those files, and args must already be quoted for the shell.
RunResult runGame(const std::string& args, const fs::path& scratch) {
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    const std::string command =
        std::string("'") + ZS_ZSIEGE_PATH + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    RunResult r;
    // An exit code is passed on as it is. Death by a signal becomes 128 plus its number, so an
    // abort, signal 6, reads as 134 and fails a check for 0.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = readText(out);
    r.err = readText(err);
    return r;
}

// A plain described struct, not a component. As the element type of a list it gets rows of its
// own, under names such as wicks[].length.
struct Wick {
    float length = 0.25f;
    int knots = 2;
    static void describe(TypeBuilder<Wick>& t) { t.name("Wick").field("length", &Wick::length).field("knots", &Wick::knots); }
};

// The initial values are what the default column has to show, so changing one here means changing
// its expected row below.
class Lantern : public Component {
public:
    float brightness = 0.5f;
    int flames = 3;
    bool lit = true;
    std::string label = "porch";
    Shade shade = Shade::Cold;
    Vec3 offset{0, 1, 0};
    Quat turn;
    Color tint{1, 0.5f, 0, 1};
    // The three references differ in what the page asks for: hook and anchor take any object path,
    // while next must name an object that has a Lantern.
    Ref<SceneObject> hook;
    Ref<Lantern> next;  ///< any object has a transform: a reference to one takes any path
    Ref<Transform> anchor;
    std::vector<int> steps{1, 2};
    // Left null, which the page shows as none and not as an empty text.
    std::shared_ptr<Template> spark;
    // Empty by default, yet the fields of Wick must still be listed, so their rows come from the
    // type and not from the elements.
    std::vector<Wick> wicks;

    // The range belongs to the field named just before it, so only brightness gets one and the
    // other rows leave that column blank. The order of the fields is also the order in which
    // missing meanings are reported.
    static void describe(TypeBuilder<Lantern>& t) {
        t.name("Lantern")
            .field("brightness", &Lantern::brightness)
            .range(0, 10)
            .field("flames", &Lantern::flames)
            .field("lit", &Lantern::lit)
            .field("label", &Lantern::label)
            .field("shade", &Lantern::shade)
            .field("offset", &Lantern::offset)
            .field("turn", &Lantern::turn)
            .field("tint", &Lantern::tint)
            .field("hook", &Lantern::hook)
            .field("next", &Lantern::next)
            .field("anchor", &Lantern::anchor)
            .field("steps", &Lantern::steps)
            .field("spark", &Lantern::spark)
            .field("wicks", &Lantern::wicks)
            .handler("Light", &Lantern::Light);
    }
    // Only the name is needed, for the page's list of handlers.
    void Light() {}
};

/// The table row of one field: "| `name` | type | default | range | meaning |".
std::string rowOf(const std::string& page, const std::string& field) {
    // The backticks and bars make the match exact: asking for wicks does not find wicks[].length.
    const std::string start = "| `" + field + "` |";
    auto at = page.find(start);
    // A missing row gives an empty text, so the comparison fails and shows the row that was
    // expected.
    if (at == std::string::npos) return {};
    // If the row is the last line and has no line break, the length becomes very large and substr
    // stops at the end of the page.
    return page.substr(at, page.find('\n', at) - at);
}

}  // namespace

TEST(DataReference, EachKindOfFieldReadsAsTheFileWritesIt) {
    TypeRegistry registry;
    registry.add<Lantern>();
    // Meanings are keyed by type and field, as in Lantern.flames, and each text repeats the
    // field's name. A meaning put in the wrong row would therefore show.
    nlohmann::json meanings = nlohmann::json::object();
    for (const char* f : {"brightness", "flames", "lit", "label", "shade", "offset", "turn", "tint", "hook", "next",
                          "anchor", "steps", "spark", "wicks", "wicks[].length", "wicks[].knots"})
        meanings[std::string("Lantern.") + f] = std::string("the ") + f;
    const DataReference ref = writeDataReference(registry, meanings);
    // The message is evaluated only on failure, when the list has a first entry, so front is not
    // called on an empty list.
    EXPECT_TRUE(ref.problems.empty()) << ref.problems.front();

    const struct {
        const char* field;
        const char* row;
    } cases[] = {
        {"brightness", "| `brightness` | number | `0.5` | 0 to 10 | the brightness |"},
        {"flames", "| `flames` | integer | `3` |  | the flames |"},
        {"lit", "| `lit` | true or false | `true` |  | the lit |"},
        {"label", "| `label` | text | `\"porch\"` |  | the label |"},
        {"shade", "| `shade` | one of `Warm`, `Cold` | `\"Cold\"` |  | the shade |"},
        {"offset", "| `offset` | 3 numbers [x, y, z] | `[0, 1, 0]` |  | the offset |"},
        {"turn",
         "| `turn` | rotation: Euler angles [x, y, z] in degrees, or a quaternion [x, y, z, w] | `[0, 0, 0]` |  | the turn |"},
        {"tint",
         "| `tint` | colour [r, g, b, a] in 0..1, or \"#rrggbb\" / \"#rrggbbaa\" | `[1, 0.5, 0, 1]` |  | the tint |"},
        {"hook", "| `hook` | object path, or null | none |  | the hook |"},
        {"next", "| `next` | path of an object with a `Lantern`, or null | none |  | the next |"},
        {"anchor", "| `anchor` | object path, or null | none |  | the anchor |"},
        {"steps", "| `steps` | list, each integer | `[1, 2]` |  | the steps |"},
        {"spark", "| `spark` | asset path, or null | none |  | the spark |"},
        {"wicks", "| `wicks` | list, each object (the fields below) | `[]` |  | the wicks |"},
        {"wicks[].length", "| `wicks[].length` | number | `0.25` |  | the wicks[].length |"},
        {"wicks[].knots", "| `wicks[].knots` | integer | `2` |  | the wicks[].knots |"},
    };
    for (const auto& c : cases) EXPECT_EQ(rowOf(ref.page, c.field), c.row) << c.field;
    EXPECT_NE(ref.page.find("Handlers: `Light`."), std::string::npos);
}

TEST(DataReference, AFieldWithoutMeaningAndAMeaningWithoutFieldAreProblems) {
    TypeRegistry registry;
    registry.add<Lantern>();
    nlohmann::json meanings = nlohmann::json::object();
    // The list leaves out wicks[].knots, so a field inside a list element must be noticed as
    // missing too.
    for (const char* f : {"brightness", "flames", "lit", "label", "shade", "offset", "turn", "tint", "hook", "next",
                          "anchor", "steps", "spark", "wicks", "wicks[].length"})
        meanings[std::string("Lantern.") + f] = "x";
    meanings["Lantern.label"] = "";           // as good as missing
    meanings["Lantern.candle"] = "a field that was renamed";
    meanings["Torch.flame"] = "a type that is gone";
    const DataReference ref = writeDataReference(registry, meanings);
    // The whole list is compared, so its order counts: first the fields without a meaning, in the
    // order they are described, then the meanings without a field.
    EXPECT_EQ(ref.problems, (std::vector<std::string>{"Lantern.label: no meaning", "Lantern.wicks[].knots: no meaning",
                                                      "Lantern.candle: names no field of a registered type",
                                                      "Torch.flame: names no field of a registered type"}));
}

TEST(DataPage, TheReferenceIsWhatTheRegistrySays) {
    TempDir scratch("zs-datadoc");
    // The program gets the same file of meanings that lies beside the page, and prints the
    // reference built from its own registry.
    const RunResult r = runGame("--data-doc '" + (docsDir() / "data-fields.json").string() + "'", scratch.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string page = readText(docsDir() / "data.md");
    // The line breaks on both sides make this match a whole line, not a mention of the heading
    // within a sentence.
    const auto at = page.find(std::string("\n") + kDataReferenceHeading + "\n");
    ASSERT_NE(at, std::string::npos) << "docs/data.md has no line " << kDataReferenceHeading;
    // The page is long: a difference is reported by its first differing line, not the whole text.
    const std::string checkedIn = page.substr(at + 1);
    if (checkedIn != r.out) {
        std::istringstream a(checkedIn), b(r.out);
        std::string lineA, lineB;
        int line = 0;
        while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) ++line;
        // The line number counts from the reference's heading, not from the top of data.md.
        ADD_FAILURE() << "docs/data.md's reference differs from what zsiege --data-doc prints (rewrite it with "
                         "tools/update-data-doc.sh BUILD), first at its line "
                      << line + 1 << ":\n  page:     " << lineA << "\n  registry: " << lineB;
    }
}

TEST(DataPage, TheExampleLevelLoadsAndPlays) {
    // The page's files, exactly as a reader copies them: each "#### `path`" heading and the json
    // block under it.
    const std::string page = readText(docsDir() / "data.md");
    // The first group is the path and the second the file's text. The body uses [\s\S] because a
    // dot does not match line breaks here, and the lazy star ends it at the first closing fence,
    // so two files are not read as one.
    const std::regex file("#### `([^`]+)`\\n\\n```json\\n([\\s\\S]*?)```\\n");
    TempDir level("zs-yard");
    int files = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), file), end; it != end; ++it, ++files)
        level.write((*it)[1].str(), (*it)[2].str());
    // A heading or fence written differently would be skipped without a word. The fixed count
    // catches that, and has to change when the page gains or loses a file.
    ASSERT_EQ(files, 4);

    // Output goes to a second folder, so the level's folder holds only what the page gives.
    TempDir scratch("zs-yard-run");
    const RunResult r = runGame("--headless --data '" + level.path().string() + "' --seconds 12 --dump", scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // Exit status 0 alone is not enough, since a level can log an error and still run to its end.
    EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scene: loaded Yard (0)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("errors=0"), std::string::npos) << r.out;
    // Three walkers are out, and they have reached the player and struck.
    int walkers = 0;
    // Counts the dumped objects whose name starts with Walker. Each search begins one character
    // past the last match, so none is counted twice.
    for (auto at = r.out.find("object: Walker "); at != std::string::npos; at = r.out.find("object: Walker ", at + 1))
        ++walkers;
    EXPECT_EQ(walkers, 3) << r.out;
    std::smatch hp;
    // An assertion, because the captured number is used next and would be empty without a match.
    ASSERT_TRUE(std::regex_search(r.out, hp, std::regex("text: UI/Health \"HP: ([0-9.]+)\""))) << r.out;
    // The comparison is strict, so a player still at 100 fails: at least one blow must have landed
    // within the twelve seconds.
    EXPECT_LT(std::stof(hp[1].str()), 100.0f);
}
