// Scene and template files: fields by name, references by path, fields written back, templates,
// refused files, load order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

// Stages scenes from JSON text, commits them into a test world and compares the live components,
// or the error text, with what the file said. Linker, Gauge and Dial between them carry the field
// kinds under test: references, numbers, and enumerations, text and nested structs. Loading has
// two steps: staging parses and checks everything and reports failure through a string, and only
// the commit makes objects live. Later tests take the same component types through templates,
// where references must point inside each copy, and through the scene manager, which swaps scenes
// at the end of a frame.
class Linker : public Component {
public:
    Ref<SceneObject> target;
    // A file gives the path of an object, and the field's type picks the component on it; an
    // object without a Probe is refused.
    Ref<Probe> probe;
    // Read either as a plain path or as an object with "path" and "type"; written back as the
    // plain path.
    Ref<Transform> point;
    std::vector<Ref<SceneObject>> list;
    float speed = 1;
    TemplateRef prefab;
    std::vector<std::string>* journal = nullptr;
    static void describe(TypeBuilder<Linker>& t) {
        t.name("Linker")
            .field("target", &Linker::target)
            .field("probe", &Linker::probe)
            .field("point", &Linker::point)
            .field("list", &Linker::list)
            .field("speed", &Linker::speed)
            .field("prefab", &Linker::prefab);
    }
};

/// One field of each number kind a component can have.
class Gauge : public Component {
public:
    float level = 0;
    std::vector<float> levels;
    Color tint;
    // The four integer fields differ in sign and width, so each has its own allowed range: a value
    // such as 256 fits this one but not the 8-bit field below.
    int whole = 0;
    unsigned count = 0;
    std::uint8_t small = 0;
    std::size_t size = 0;
    static void describe(TypeBuilder<Gauge>& t) {
        t.name("Gauge")
            .field("level", &Gauge::level)
            .field("levels", &Gauge::levels)
            .field("tint", &Gauge::tint)
            .field("whole", &Gauge::whole)
            .field("count", &Gauge::count)
            .field("small", &Gauge::small)
            .field("size", &Gauge::size);
    }
};

// Has names, so files hold "Fast" rather than a number.
enum class DialMode { Off, Slow, Fast };
}  // namespace
// The unnamed namespace is closed before this line and opened again after it, so the macro expands
// at global scope.
ZS_ENUM_NAMES(DialMode, {DialMode::Off, "Off"}, {DialMode::Slow, "Slow"}, {DialMode::Fast, "Fast"});
namespace {
enum class DialStep : std::uint8_t { Fine, Coarse };  // no names: a number in files

// Not a component: it appears in files only as a JSON object inside a component's list, and its
// own description supplies the keys.
struct DialStop {
    std::string name;
    Vec3 at;
    static void describe(TypeBuilder<DialStop>& t) {
        t.name("DialStop").field("name", &DialStop::name).field("at", &DialStop::at);
    }
};

/// The other field kinds: enumerations with and without names, text, a flag, a rotation, a list of
/// described structs.
class Dial : public Component {
public:
    DialMode mode = DialMode::Off;
    DialStep step = DialStep::Fine;
    std::string label;
    bool on = false;
    Quat turn;
    std::vector<DialStop> stops;
    static void describe(TypeBuilder<Dial>& t) {
        t.name("Dial")
            .field("mode", &Dial::mode)
            .field("step", &Dial::step)
            .field("label", &Dial::label)
            .field("on", &Dial::on)
            .field("turn", &Dial::turn)
            .field("stops", &Dial::stops);
    }
};

// Built at the top of each test, because a component type must be in the shared registry before a
// file can name it; an unregistered name is refused as unknown.
struct Fixture {
    Fixture() {
        registerTestTypes();
        TypeRegistry::instance().add<Linker>();
        TypeRegistry::instance().add<Gauge>();
        TypeRegistry::instance().add<Dial>();
    }
};

/// A component's fields as a file would give them.
nlohmann::json written(Component& c) {
    // Looks the type up from the object itself, so a caller can pass a plain Component reference,
    // as the loop over all components does.
    const TypeInfo* t = TypeRegistry::instance().of(c);
    return writeDescribedFields(*t, t->fromComponent(&c));
}

// Returns false with the error filled in when the text does not parse or the scene is refused. On
// success the objects are only staged, and the caller must call commitStaged() before looking for
// them.
bool stage(World& w, Assets& assets, const std::string& text, std::string& error) {
    auto json = parseJsonText(text, "scene.json", error);
    if (!json) return false;
    SceneLoader loader(assets);
    return loader.stageScene(w, *json, "scene.json", error);
}

}  // namespace

TEST(SceneLoading, FieldsAndReferencesByPath) {
    Fixture f;
    TestWorld w;
    Assets assets;
    std::string error;
    // A refers to B and C, which come later in the file, so references can be resolved only once
    // all the objects are known. The list also holds A itself and an empty entry.
    ASSERT_TRUE(stage(w, assets, R"({"name": "S", "objects": [
        {"name": "A", "components": [{"type": "Linker", "target": "B/C", "probe": "B",
                                        "point": {"path": "B/C", "type": "Transform"},
                                        "list": ["B", "A", null], "speed": 2.5}]},
        {"name": "B", "tag": "Shop", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Probe", "label": "bee", "enabled": false}],
         "children": [{"name": "C", "position": [0, 0, 1], "active": false}]}
    ]})", error)) << error;
    EXPECT_EQ(w.objectCount(), 0u);  // staged: not live before the commit
    w.commitStaged();
    SceneObject* a = w.find("A");
    ASSERT_TRUE(a);
    auto* l = a->getComponent<Linker>();
    EXPECT_FLOAT_EQ(l->speed, 2.5f);
    EXPECT_EQ(l->target->path(), "B/C");
    EXPECT_EQ(l->probe->label, "bee");
    EXPECT_FALSE(l->probe->enabled);
    // The same transform reached by two routes: directly through the reference, and through the
    // object it belongs to.
    EXPECT_EQ(&*l->point, &l->target->transform());
    ASSERT_EQ(l->list.size(), 3u);
    EXPECT_EQ(l->list[1].get(), a);
    // A null in the file keeps its place in the list as an empty reference, so the length stays 3.
    EXPECT_FALSE(l->list[2]);
    // B stands at (1, 2, 3) turned 90 degrees about y, so C's local (0, 0, 1) becomes (1, 0, 0) in
    // the world, giving x = 1 + 1 = 2 and y = 2.
    Vec3 c = l->target->transform().position();
    EXPECT_NEAR(c.x, 2, 1e-5);  // rotated parent: local forward is world right
    EXPECT_NEAR(c.y, 2, 1e-5);
    EXPECT_FALSE(l->target->activeInHierarchy());
    EXPECT_EQ(w.findWithTag("Shop")->name, "B");
}

TEST(SceneLoading, FieldsWriteBackInTheFormTheyAreReadAndReadBackTheSame) {
    Fixture f;
    Assets assets;
    std::string error;
    // The objects that A refers to, kept apart so that both worlds have the same targets. They
    // follow A in the first scene and precede it in the second, so references are tried in both
    // directions.
    const std::string objects = R"(
        {"name": "B", "components": [{"type": "Probe", "label": "bee"}],
         "children": [{"name": "C"}]})";
    TestWorld w;
    ASSERT_TRUE(stage(w, assets, R"({"name": "S", "objects": [
        {"name": "A", "components": [
            {"type": "Linker", "target": "B/C", "probe": "B", "point": {"path": "B/C", "type": "Transform"},
             "list": ["B", "A", null], "speed": 2.5},
            {"type": "Gauge", "level": 0.5, "levels": [1, 2.5], "tint": "#ff000080", "whole": -3,
             "count": 7, "small": 200, "size": 12},
            {"type": "Dial", "mode": "Fast", "step": 1, "label": "x", "on": true, "turn": [0, 30, 0],
             "stops": [{"name": "a", "at": [1, 2, 3]}, {"name": "b"}]}]},)" + objects + "]}",
                      error))
        << error;
    w.commitStaged();
    SceneObject& a = *w.find("A");
    const auto linker = written(*a.getComponent<Linker>());
    // The output is normalised rather than a copy of the input: "point" was read in its long form
    // and comes back as a path, and "prefab", which the file left out, comes back as null.
    EXPECT_EQ(linker, nlohmann::json::parse(R"({"target": "B/C", "probe": "B", "point": "B/C",
        "list": ["B", "A", null], "speed": 2.5, "prefab": null})"));
    auto gauge = written(*a.getComponent<Gauge>());
    // The alpha 80 in "#ff000080" is hexadecimal, so it is 128 / 255, about 0.502. It is checked
    // with a tolerance and then overwritten with 0.5 so that the remaining fields can be compared
    // exactly.
    EXPECT_NEAR(gauge["tint"][3].get<double>(), 128 / 255.0, 1e-6);
    gauge["tint"][3] = 0.5;
    EXPECT_EQ(gauge, nlohmann::json::parse(R"({"level": 0.5, "levels": [1, 2.5], "tint": [1, 0, 0, 0.5],
        "whole": -3, "count": 7, "small": 200, "size": 12})"));
    auto dial = written(*a.getComponent<Dial>());
    // The rotation is held as a quaternion, so its degrees return only approximately; it is
    // checked alone and removed before the exact comparison.
    EXPECT_NEAR(dial["turn"][1].get<double>(), 30, 1e-3);
    dial.erase("turn");
    // Stop "b" had no "at" in the file, and is written with the default of zeros.
    EXPECT_EQ(dial, nlohmann::json::parse(R"({"mode": "Fast", "step": 1, "label": "x", "on": true,
        "stops": [{"name": "a", "at": [1, 2, 3]}, {"name": "b", "at": [0, 0, 0]}]})"));

    // What was written loads into another world as the same fields.
    nlohmann::json again = {{"name", "S"}, {"objects", nlohmann::json::parse("[" + objects + "]")}};
    nlohmann::json components = nlohmann::json::array();
    for (auto& c : a.components()) {
        // The transform is in the component list too, but it belongs to every object and is not
        // given as an entry under "components".
        if (c.get() == &a.transform()) continue;
        auto fields = written(*c);
        // The written fields do not include the type, and without it the loader could not tell
        // which component to create.
        fields["type"] = TypeRegistry::instance().of(*c)->name;
        components.push_back(fields);
    }
    again["objects"].push_back({{"name", "A"}, {"components", components}});
    TestWorld w2;
    ASSERT_TRUE(stage(w2, assets, again.dump(), error)) << error;
    w2.commitStaged();
    SceneObject& a2 = *w2.find("A");
    // References in the two worlds point to different objects, so the written paths are compared
    // instead of the references.
    EXPECT_EQ(written(*a2.getComponent<Linker>()), written(*a.getComponent<Linker>()));
    EXPECT_EQ(written(*a2.getComponent<Gauge>()), written(*a.getComponent<Gauge>()));
    // Only the stops and the turn are compared for Dial, the turn with a tolerance because it has
    // now passed through degrees twice.
    EXPECT_EQ(written(*a2.getComponent<Dial>())["stops"], written(*a.getComponent<Dial>())["stops"]);
    EXPECT_NEAR(written(*a2.getComponent<Dial>())["turn"][1].get<double>(), 30, 1e-3);
}

TEST(SceneLoading, RefusedFilesNameFileAndPathAndLeaveNothing) {
    Fixture f;
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has one mistake, and the expected error gives the file, then the JSON path down to
    // the offending key or list index. The first case fails in parsing, before there is any
    // structure to point into, so its path is just "/".
    const Case cases[] = {
        {R"({"name": "S", "objects": [ {"name": "A",} ]})", "scene.json: /: syntax error at line 1"},
        {R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Linker", "sped": 1}]}]})",
         "scene.json: /objects/0/components/0/sped: Linker has no field 'sped'"},
        {R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Linker", "target": "Nope/X"}]}]})",
         "scene.json: /objects/0/components/0/target: no object at path 'Nope/X'"},
        {R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Linker", "probe": "A"}]}]})",
         "scene.json: /objects/0/components/0/probe: 'A' has no Probe"},
        {R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Wobble"}]}]})",
         "scene.json: /objects/0/components/0/type: unknown component type 'Wobble'"},
        {R"({"name": "S", "objects": [{"name": "A", "children": [{"name": "B", "position": [1, "x", 3]}]}]})",
         "scene.json: /objects/0/children/0/position/1: expected a number"},
        {R"({"name": "S", "objects": [{"name": "A", "colour": 3}]})", "scene.json: /objects/0/colour: unknown key"},
        {R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Linker", "prefab": "../secret.json"}]}]})",
         "must not leave the data folder"},
    };
    for (const auto& c : cases) {
        TestWorld w;
        Assets assets;
        std::string error;
        EXPECT_FALSE(stage(w, assets, c.text, error)) << c.text;
        // A substring match, since some entries hold only part of the message.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
        // Committing after a refusal must add nothing, even where the mistake lies deep in an
        // object that had been read in part, such as a child's position.
        w.commitStaged();
        EXPECT_EQ(w.objectCount(), 0u) << c.text;
    }
}

TEST(SceneLoading, NumbersBeyondTheirFieldAreRefusedWithPathAndRange) {
    Fixture f;
    // The largest float as it prints with six digits; the number actually allowed is slightly
    // larger.
    const std::string floats = "(allowed -3.40282e+38 to 3.40282e+38)";
    struct Case {
        std::string fields;  ///< of object A, or of its Gauge after "gauge:"
        std::string error;
    };
    // Most integer cases sit just past a limit: 2147483648 is one above the largest int, 256 one
    // above the largest 8-bit value, and 1.8446744073709552e19 is 2 to the power 64, one above the
    // largest 64-bit size. Numbers in exponent form, such as -3e9, must get the same range message
    // as plain integers.
    const Case cases[] = {
        {R"("position": [0, 1e39, 0])", "/objects/0/position/1: number out of range " + floats},
        {R"("rotation": [0, 0, -1e39])", "/objects/0/rotation/2: number out of range " + floats},
        {R"("scale": [3.5e38, 1, 1])", "/objects/0/scale/0: number out of range " + floats},
        {R"(gauge: "level": -1e39)", "/objects/0/components/0/level: number out of range " + floats},
        {R"(gauge: "levels": [1, 2, 1e39])", "/objects/0/components/0/levels/2: number out of range " + floats},
        {R"(gauge: "tint": [1, 1, 1, 1e39])", "/objects/0/components/0/tint/3: number out of range " + floats},
        {R"(gauge: "whole": 2147483648)", "/objects/0/components/0/whole: integer out of range (allowed -2147483648 to 2147483647)"},
        {R"(gauge: "whole": -3e9)", "/objects/0/components/0/whole: integer out of range (allowed -2147483648 to 2147483647)"},
        {R"(gauge: "count": -1)", "/objects/0/components/0/count: integer out of range (allowed 0 to 4294967295)"},
        {R"(gauge: "count": 4294967296)", "/objects/0/components/0/count: integer out of range (allowed 0 to 4294967295)"},
        {R"(gauge: "small": 256)", "/objects/0/components/0/small: integer out of range (allowed 0 to 255)"},
        {R"(gauge: "size": -1)", "/objects/0/components/0/size: integer out of range (allowed 0 to 18446744073709551615)"},
        {R"(gauge: "size": 1.8446744073709552e19)", "/objects/0/components/0/size: integer out of range (allowed 0 to 18446744073709551615)"},
    };
    // Wraps a case in a whole scene. Text after "gauge: " lands inside a Gauge component, so
    // "small": 256 becomes {"type": "Gauge", "small": 256}; other text becomes keys of object A
    // itself.
    auto sceneWith = [](const std::string& fields) {
        const std::string gauge = "gauge: ";
        if (fields.rfind(gauge, 0) == 0)
            return R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Gauge", )" +
                   fields.substr(gauge.size()) + "}]}]}";
        return R"({"name": "S", "objects": [{"name": "A", )" + fields + "}]}";
    };
    for (const auto& c : cases) {
        TestWorld w;
        Assets assets;
        std::string error;
        EXPECT_FALSE(stage(w, assets, sceneWith(c.fields), error)) << c.fields;
        EXPECT_NE(error.find("scene.json: " + c.error), std::string::npos) << "expected: " << c.error << "\n     got: " << error;
        w.commitStaged();
        EXPECT_EQ(w.objectCount(), 0u) << c.fields;
        w.step();  // the world goes on
    }
    // The ends of each range are values like any other.
    TestWorld w;
    Assets assets;
    std::string error;
    // 3.4028234663852886e38 is the largest float written as a double, so it narrows without
    // rounding and the checks below can ask for exact equality.
    ASSERT_TRUE(stage(w, assets, sceneWith(R"(gauge: "level": -3.4028234663852886e38, "levels": [3.4028234663852886e38],
        "whole": -2147483648, "count": 4294967295, "small": 255, "size": 18446744073709551615)"), error))
        << error;
    w.commitStaged();
    const Gauge* g = w.find("A")->getComponent<Gauge>();
    EXPECT_EQ(g->level, -std::numeric_limits<float>::max());
    EXPECT_EQ(g->levels.at(0), std::numeric_limits<float>::max());
    EXPECT_EQ(g->whole, std::numeric_limits<int>::min());
    EXPECT_EQ(g->count, std::numeric_limits<unsigned>::max());
    EXPECT_EQ(g->small, 255);
    EXPECT_EQ(g->size, std::numeric_limits<std::size_t>::max());
}

TEST(SceneLoading, InstantiateCopiesTemplateWithReferencesRemapped) {
    Fixture f;
    TempDir dir("zs-scene");
    // Paths in a template start from its own root: "Lid" is the root's child, and "." is the root
    // itself.
    dir.write("templates/crate.json", R"({"name": "Crate", "components": [
        {"type": "Linker", "target": "Lid", "probe": ".", "speed": 4}, {"type": "Probe", "label": "p"}],
        "children": [{"name": "Lid", "position": [0, 1, 0]}]})");
    Assets assets({dir.path()});
    std::string error;
    auto tpl = assets.load<Template>("templates/crate.json", error);
    ASSERT_TRUE(tpl) << error;
    std::vector<std::string> journal;
    TestWorld w;
    // Two copies are needed to show the remapping: with one, a reference shared between copies
    // would go unnoticed.
    SceneObject& a = w.instantiate(*tpl, {5, 0, 0}, Quat::identity());
    SceneObject& b = w.instantiate(*tpl, {-5, 0, 0}, Quat::identity());
    auto* la = a.getComponent<Linker>();
    auto* lb = b.getComponent<Linker>();
    // Each copy's reference must lead to its own lid, neither to the template's nor to the other
    // copy's.
    EXPECT_EQ(la->target.get(), a.find("Lid"));
    EXPECT_EQ(lb->target.get(), b.find("Lid"));
    EXPECT_EQ(la->probe.get(), a.getComponent<Probe>());
    EXPECT_FLOAT_EQ(lb->speed, 4);
    // The child follows its root: the lid's local x of 0 under a root at -5 gives -5.
    EXPECT_NEAR(b.find("Lid")->transform().position().x, -5, 1e-6);
    // awake ran inside instantiate; the template itself never ran anything.
    EXPECT_EQ(tpl->root().getComponent<Probe>()->updates, 0);
    w.step();
    EXPECT_EQ(a.getComponent<Probe>()->updates, 1);
    EXPECT_EQ(assets.load<Template>("templates/crate.json", error), tpl);  // loaded once
}

TEST(SceneLoading, SceneManagerLoadsAtFrameEndAndKeepsSceneWhenRefused) {
    Fixture f;
    TempDir dir("zs-scene");
    // Positions in this list are the scene indices: One is 0, Two is 1 and Bad is 2.
    dir.write("build.json", R"({"start": "One", "scenes": [{"name": "One", "file": "scenes/one.json"},
                                                          {"name": "Two", "file": "scenes/two.json"},
                                                          {"name": "Bad", "file": "scenes/bad.json"}]})");
    dir.write("scenes/one.json", R"({"name": "One", "objects": [{"name": "First", "components": [{"type": "Probe"}]}]})");
    dir.write("scenes/two.json", R"({"name": "Two", "objects": [{"name": "X", "components": [{"type": "Probe", "label": "x"}]},
                                                              {"name": "Y", "components": [{"type": "Probe", "label": "y"}]}]})");
    // The misspelt "lable" is valid JSON, so the file parses and is refused only when its fields
    // are matched against Probe.
    dir.write("scenes/bad.json", R"({"name": "Bad", "objects": [{"name": "Z", "components": [{"type": "Probe", "lable": 1}]}]})");
    Assets assets({dir.path()});
    std::string error;
    auto list = BuildList::load(assets, "build.json", error);
    ASSERT_TRUE(list) << error;
    TestWorld w;
    auto& sm = w.system<SceneManager>();
    sm.setup(*list, assets);
    LogCapture log;
    // The start scene is loaded at once, without waiting for a frame to end, so any error comes
    // back directly.
    ASSERT_TRUE(sm.loadNow(list->startIndex(), error)) << error;
    w.step();
    // Index 2 is Bad. Had this request survived the next one, its refusal would show up in the
    // error count below.
    sm.loadScene(2);
    sm.loadScene("Two");  // replaces the pending request
    // A request only waits: the old scene is still complete until the step ends.
    EXPECT_TRUE(w.find("First"));
    w.step();
    EXPECT_FALSE(w.find("First"));
    ASSERT_TRUE(w.find("X"));
    EXPECT_EQ(sm.activeName(), "Two");
    // The number matches Two's index in the list, not the two objects it holds.
    EXPECT_EQ(log.count(LogLevel::Debug, "scene: loaded Two (1)"), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    sm.loadScene("Bad");
    w.step();
    EXPECT_TRUE(w.find("X"));  // refused: the running scene stays
    // Nobody is handed an error string for a requested load, so the refusal is looked for in the
    // log, once, with its file and path.
    EXPECT_EQ(log.count(LogLevel::Error, "scenes/bad.json: /objects/0/components/0/lable"), 1);
}
