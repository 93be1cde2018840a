// tests/platform/app/PlayerOptionsTest.cpp — the player's options in the stored settings: written
// and read back by a new process, damaged values falling back one by one, binding names, conflicts,
// and the field of view and volume put on the camera and the sound.
#include "platform/app/PlayerOptions.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

/// A world whose stored settings live in `file`.
std::unique_ptr<TestWorld> worldWith(const fs::path& file) {
    auto w = std::make_unique<TestWorld>();
    // Handed over before a test first asks for PlayerOptions, so that the options come from
    // `file`. A second world on the same file shares nothing with the first but what was written
    // to disk.
    w->system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(file));
    return w;
}

// Looked up by name, so the tests do not depend on the order of the action table. The result is
// used unchecked: "Reload" has to stay the name of an action.
int reloadIndex() { return *PlayerOptions::actionIndex("Reload"); }

}  // namespace

TEST(PlayerOptions, WrittenOptionsAreReadBackByANewProcess) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    {
        // This world is gone at the end of the block, before the child starts, so whatever it had
        // to write is written by then.
        auto w = worldWith(file);
        PlayerOptions& o = w->system<PlayerOptions>();
        // The values differ from the defaults wherever the tests below state one (sensitivity 1,
        // field of view 60, vsync on), so a child that merely got defaults would exit with 1. They
        // are compared with == there, which relies on the file giving back the same float.
        o.setLookSensitivity(2.5f);
        o.setAimSensitivity(0.4f);
        o.setPadLookSpeed(1.7f);
        o.setInvertLook(true);
        o.setFieldOfView(95);
        o.setMasterVolume(0.5f);
        o.setEffectsVolume(0.3f);
        o.setDisplayMode(DisplayMode::Borderless);
        o.setVsync(false);
        // Two actions are rebound, one to a key and one to a mouse button. Jump is left alone, and
        // the child checks that it still reads as Space.
        o.setBinding(reloadIndex(), InputBinding::key(Key::T));
        o.setBinding(*PlayerOptions::actionIndex("Fire2"), InputBinding::mouse(2));
    }
    // A forked child reads the file from scratch: nothing of this process' memory is reused.
    EXPECT_EXIT(
        {
            auto w = worldWith(file);
            const PlayerOptions& o = w->system<PlayerOptions>();
            const bool same = o.lookSensitivity() == 2.5f && o.aimSensitivity() == 0.4f && o.padLookSpeed() == 1.7f &&
                              o.invertLook() && o.fieldOfView() == 95 && o.masterVolume() == 0.5f &&
                              o.effectsVolume() == 0.3f && o.displayMode() == DisplayMode::Borderless && !o.vsync() &&
                              o.binding(reloadIndex()) == InputBinding::key(Key::T) &&
                              o.binding(*PlayerOptions::actionIndex("Fire2")) == InputBinding::mouse(2) &&
                              o.binding(*PlayerOptions::actionIndex("Jump")) == InputBinding::key(Key::Space);
            std::exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Each case starts from a file in which all the listed options are good and differ from their
// defaults, and spoils one entry. An option that reads as its default is then known to have fallen
// back, and one that keeps its written value is known to be unaffected by its neighbour.
TEST(PlayerOptions, ADamagedValueFallsBackToItsDefaultWithOneWarningAndTheOthersAreKept) {
    struct Case {
        const char* key;
        const char* json;  // the damaged value
    };
    // The faults are numbers out of range, values of another type and names that mean nothing. The
    // switches are stored as 0 or 1, so 7 is as wrong for invertLook as a list is for vsync.
    const Case cases[] = {
        {"options.fieldOfView", "200"},           {"options.fieldOfView", "\"wide\""},
        {"options.lookSensitivity", "0"},         {"options.aimSensitivity", "null"},
        {"options.masterVolume", "-1"},           {"options.invertLook", "7"},
        {"options.display", "\"Fullscreen3\""},   {"options.display", "1"},
        {"options.bind.Reload", "\"Banana\""},    {"options.bind.Reload", "12"},
        {"options.vsync", "[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.json);
        TempDir dir;
        const fs::path file = dir.path() / "settings.json";
        // Every option set to a non-default value, then the one damaged.
        nlohmann::json doc = nlohmann::json::parse(R"({"options.fieldOfView": 90, "options.lookSensitivity": 2,
            "options.aimSensitivity": 0.5, "options.masterVolume": 0.25, "options.invertLook": 1,
            "options.display": "Borderless", "options.vsync": 0, "options.bind.Reload": "T",
            "options.bind.Jump": "J", "quickSaveSlot": 3})");
        // Replaces the good value under the same key, so the document stays valid JSON and the
        // fault lies in the option's value, not in the file.
        doc[c.key] = nlohmann::json::parse(c.json);
        std::ofstream(file) << doc.dump();
        LogCapture log;
        auto w = worldWith(file);
        const PlayerOptions& o = w->system<PlayerOptions>();
        // The two counts belong together: there is one warning in all, and it names the damaged
        // key. A second warning about a good option would fail the first check.
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        EXPECT_EQ(log.count(LogLevel::Warning, c.key), 1);
        const std::string k = c.key;
        // From here on, the damaged option is expected at its default and the rest as written.
        // With "options.fieldOfView" at 200 the field of view is 60, neither 200 nor the limit of
        // 110, while the look sensitivity stays 2.
        EXPECT_EQ(o.fieldOfView(), k == "options.fieldOfView" ? 60 : 90);
        EXPECT_EQ(o.lookSensitivity(), k == "options.lookSensitivity" ? 1 : 2);
        EXPECT_EQ(o.aimSensitivity(), k == "options.aimSensitivity" ? 1 : 0.5f);
        EXPECT_EQ(o.masterVolume(), k == "options.masterVolume" ? 1 : 0.25f);
        // Stored as 1 and off by default, so it is on in all cases but its own. Vsync below is the
        // reverse: stored as 0 and on by default, it is on just when its value is damaged.
        EXPECT_EQ(o.invertLook(), k != "options.invertLook");
        EXPECT_EQ(o.displayMode(), k == "options.display" ? DisplayMode::Window : DisplayMode::Borderless);
        EXPECT_EQ(o.vsync(), k == "options.vsync");
        EXPECT_EQ(o.binding(reloadIndex()), k == "options.bind.Reload" ? InputBinding::key(Key::R) : InputBinding::key(Key::T));
        // No case damages Jump, so a bad Reload binding must not take the other bindings back to
        // their defaults.
        EXPECT_EQ(o.binding(*PlayerOptions::actionIndex("Jump")), InputBinding::key(Key::J));
        // Other programs' values in the same file are untouched by reading, and by the next save.
        w->system<PlayerOptions>().setPadLookSpeed(2);
        // Read through a new StoredSettings, so the 3 comes from the disk and not from the copy
        // the world holds.
        EXPECT_EQ(StoredSettings(file).getInt("quickSaveSlot"), 3);
    }
}

TEST(PlayerOptions, TheDefaultsAreTheDesktopKeyMapAndEveryBindingNameReadsBack) {
    TempDir dir;
    auto w = worldWith(dir.path() / "settings.json");
    const PlayerOptions& o = w->system<PlayerOptions>();
    struct Expect {
        const char* action;
        InputBinding binding;
        const char* shown;
    };
    // One row for each action. `binding` is checked against what a world with no settings file
    // gives, `shown` against the name displayed for that input.
    const Expect defaults[] = {
        {"Shoot", InputBinding::mouse(0), "Mouse Left"},   {"Fire2", InputBinding::mouse(1), "Mouse Right"},
        {"Reload", InputBinding::key(Key::R), "R"},        {"Jump", InputBinding::key(Key::Space), "Space"},
        {"Ammo", InputBinding::key(Key::E), "E"},          {"Cancel", InputBinding::key(Key::Escape), "Escape"},
        {"Enter", InputBinding::key(Key::Return), "Return"}, {"MoveForward", InputBinding::key(Key::W), "W"},
        {"MoveBack", InputBinding::key(Key::S), "S"},      {"MoveLeft", InputBinding::key(Key::A), "A"},
        {"MoveRight", InputBinding::key(Key::D), "D"},
    };
    // An action added to the table without a row here fails at this line, before the loop could
    // pass over it in silence.
    ASSERT_EQ(PlayerOptions::actions().size(), std::size(defaults));
    for (const Expect& e : defaults) {
        SCOPED_TRACE(e.action);
        EXPECT_EQ(o.binding(*PlayerOptions::actionIndex(e.action)), e.binding);
        EXPECT_EQ(e.binding.displayName(), e.shown);
    }
    // Bindings are stored by name, so name() and fromName() have to be exact inverses for all
    // keys. Two keys sharing a name, or a key whose name is not recognised, would come back from
    // the file as something else.
    for (int k = 0; k < kKeyCount; ++k) {
        const InputBinding b = InputBinding::key(static_cast<Key>(k));
        EXPECT_EQ(InputBinding::fromName(b.name()), b) << b.name();
    }
    for (int m = 0; m < Input::kMouseButtonCount; ++m)
        EXPECT_EQ(InputBinding::fromName(InputBinding::mouse(m).name()), InputBinding::mouse(m));
    // These two show that the displayed name is not simply the enumerator's: Alpha1 is shown as
    // "1", and LeftShift gets a space.
    EXPECT_EQ(InputBinding::key(Key::Alpha1).displayName(), "1");
    EXPECT_EQ(InputBinding::key(Key::LeftShift).displayName(), "Left Shift");
    // An unknown name gives an empty result rather than some default key, which lets the reader of
    // the settings tell "Banana" from a real binding.
    EXPECT_FALSE(InputBinding::fromName("Banana"));
}

TEST(PlayerOptions, ConflictsAreTheOtherActionsOnTheSameInputAndResetClearsThem) {
    TempDir dir;
    auto w = worldWith(dir.path() / "settings.json");
    PlayerOptions& o = w->system<PlayerOptions>();
    const int jump = *PlayerOptions::actionIndex("Jump");
    EXPECT_TRUE(o.conflicts(reloadIndex()).empty());
    // Space already belongs to Jump. Setting it here neither fails nor takes it away from Jump;
    // the clash is merely reported.
    o.setBinding(reloadIndex(), InputBinding::key(Key::Space));
    // The list holds the other action and not the one asked about, and it reads the same from both
    // sides: Reload names Jump, and Jump names Reload.
    EXPECT_EQ(o.conflicts(reloadIndex()), std::vector<int>{jump});
    EXPECT_EQ(o.conflicts(jump), std::vector<int>{reloadIndex()});
    // Two unbound actions do not conflict.
    o.setBinding(reloadIndex(), InputBinding{});
    // Both actions now hold the same empty binding, so a plain comparison of bindings would call
    // this a conflict. The unbound state has to be left out of the search.
    o.setBinding(jump, InputBinding{});
    EXPECT_TRUE(o.conflicts(jump).empty());
    // A capture is begun so that the reset has something to end: resetBindings() stops a capture
    // in progress as well as restoring the keys.
    o.beginCapture(jump);
    o.resetBindings();
    EXPECT_FALSE(o.capturing());
    EXPECT_EQ(o.binding(jump), InputBinding::key(Key::Space));
    EXPECT_EQ(o.binding(reloadIndex()), InputBinding::key(Key::R));
}

TEST(PlayerOptions, FieldOfViewIsTheMainCameraBaseAndAZoomOnTopIsKept) {
    TempDir dir;
    auto w = worldWith(dir.path() / "settings.json");
    auto& cam = w->create("Eyes").add<Camera>();
    // The option acts on the camera marked as main, so without this mark the checks below would
    // have no camera to look at.
    cam.isMain = true;
    cam.fieldOfView = 60;
    PlayerOptions& o = w->system<PlayerOptions>();
    o.setFieldOfView(90);
    w->step();
    EXPECT_FLOAT_EQ(cam.fieldOfView, 90);
    // Other code may write to the camera's field of view between steps. The step that follows must
    // leave the resulting 70 alone, so the option cannot simply be copied onto the camera each
    // time.
    cam.fieldOfView -= 20;  // a sight's zoom narrows the view
    w->step();
    EXPECT_FLOAT_EQ(cam.fieldOfView, 70);
    // The base goes from 90 to 100 and the view from 70 to 80: it moves by the same 10 degrees,
    // and the zoom's 20 stay taken off.
    o.setFieldOfView(100);
    w->step();
    EXPECT_FLOAT_EQ(cam.fieldOfView, 80);
    // Out of range is cut to 60..110.
    o.setFieldOfView(300);
    EXPECT_EQ(o.fieldOfView(), 110);
}

TEST(PlayerOptions, VolumesScaleEverySound) {
    TempDir dir;
    auto w = worldWith(dir.path() / "settings.json");
    PlayerOptions& o = w->system<PlayerOptions>();
    o.setMasterVolume(0.5f);
    o.setEffectsVolume(0.5f);
    w->step();
    // The sound system's masterVolume holds the product of two options, 0.5 * 0.5 = 0.25, and not
    // the master option alone. Music must therefore not be scaled by this field, or the effects
    // volume would reach it too.
    EXPECT_FLOAT_EQ(w->system<AudioSystem>().masterVolume, 0.25f);
}

TEST(PlayerOptions, TheFrameRateLimitIsStoredWithTheOthersAndDefaultsToTheDisplaysRate) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    {
        auto w = worldWith(file);
        PlayerOptions& o = w->system<PlayerOptions>();
        EXPECT_EQ(o.maxFrameRate(), 60);  // no display said otherwise
        o.setDisplayRefreshRate(144);
        EXPECT_EQ(o.maxFrameRate(), 144);
        // Unchosen, the limit is not written: a later display's rate is the default again.
        o.setVsync(false);
        EXPECT_FALSE(StoredSettings(file).hasKey("options.maxFrameRate"));
        // The stepper's walk below the least value: off, then back to the least.
        const struct {
            int set, expected;
        } steps[] = {{90, 90}, {20, 0}, {10, 30}, {0, 0}, {-5, 0}, {100000, 500}, {75, 75}};
        // The rows depend on their order, as each starts from the limit the last one left. Below
        // the least value of 30 the direction counts: 20 asked for at 90 is a step down and gives
        // 0, no limit, while 10 asked for at 0 is a step up and gives 30. Negative values also
        // give 0, and 100000 is cut to 500.
        for (const auto& s : steps) {
            o.setMaxFrameRate(s.set);
            EXPECT_EQ(o.maxFrameRate(), s.expected) << s.set;
        }
        // The display's rate counts as long as nothing is chosen. The last row chose 75, so a new
        // rate of 240 changes nothing.
        o.setDisplayRefreshRate(240);
        EXPECT_EQ(o.maxFrameRate(), 75);  // the player's choice stands
    }
    {
        auto w = worldWith(file);
        EXPECT_EQ(w->system<PlayerOptions>().maxFrameRate(), 75);
    }
    // Below the least, negative, text, not whole, and above the most. Reading is stricter than
    // setting: setMaxFrameRate() cuts 100000 to 500, but a stored 9999 is dropped as damaged.
    for (const char* damaged : {"12", "-1", "\"fast\"", "61.5", "9999"}) {
        SCOPED_TRACE(damaged);
        std::ofstream(file) << "{\"options.maxFrameRate\": " << damaged << ", \"options.fieldOfView\": 80}";
        LogCapture log;
        auto w = worldWith(file);
        PlayerOptions& o = w->system<PlayerOptions>();
        // The rate is told after the options were read. Getting 120 shows that the damaged value
        // counts as no choice at all, and was not replaced by a chosen 60.
        o.setDisplayRefreshRate(120);
        EXPECT_EQ(o.maxFrameRate(), 120);
        EXPECT_EQ(o.fieldOfView(), 80);
        EXPECT_EQ(log.count(LogLevel::Warning, "options.maxFrameRate"), 1);
    }
    {
        std::ofstream(file) << "{\"options.maxFrameRate\": 0}";
        auto w = worldWith(file);
        // A stored 0 must not be taken for a missing value, which would bring the display's rate,
        // or 60, back.
        EXPECT_EQ(w->system<PlayerOptions>().maxFrameRate(), 0);  // no limit is a choice of its own
    }
}

TEST(PlayerOptions, TheRenderScaleFollowsTheQualityUntilChosenAndIsStoredOnlyWhenChosen) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    {
        auto w = worldWith(file);
        PlayerOptions& o = w->system<PlayerOptions>();
        // Each quality brings its own scale: fewer pixels below high.
        const struct {
            GraphicsQuality quality;
            float scale;
        } defaults[] = {{GraphicsQuality::Low, 0.5f}, {GraphicsQuality::Medium, 0.75f}, {GraphicsQuality::High, 1.0f}};
        for (const auto& d : defaults) {
            o.setGraphicsQuality(d.quality);
            // Setting a quality moves the scale without making it a choice, so nothing is written
            // under options.renderScale and the next quality can move it again.
            EXPECT_EQ(o.renderScale(), d.scale) << int(d.quality);
            EXPECT_FALSE(o.renderScaleChosen());
            EXPECT_FALSE(StoredSettings(file).hasKey("options.renderScale"));
        }
        // A choice is kept within its limits and stored; NaN (a slider fed nothing) keeps it.
        const struct {
            float set, expected;
        } steps[] = {{0.85f, 0.85f}, {0.1f, 0.5f}, {3.0f, 1.0f}, {std::nanf(""), 1.0f}, {0.6f, 0.6f}};
        // The limits are 0.5 and 1, so 0.1 becomes 0.5 and 3 becomes 1. The NaN row expects the 1
        // of the row before it, so its place in the table matters. The last row leaves 0.6, which
        // is the scale of no quality and so shows below that a choice was stored.
        for (const auto& s : steps) {
            o.setRenderScale(s.set);
            EXPECT_EQ(o.renderScale(), s.expected) << s.set;
        }
        EXPECT_TRUE(o.renderScaleChosen());
        EXPECT_EQ(StoredSettings(file).getFloat("options.renderScale"), 0.6f);
    }
    {
        // Read back by a new world; another quality then drops the choice and its stored value.
        auto w = worldWith(file);
        PlayerOptions& o = w->system<PlayerOptions>();
        EXPECT_EQ(o.renderScale(), 0.6f);
        // The first world ended on High, so this is a real change of quality. The scale becomes
        // Low's 0.5 instead of keeping the chosen 0.6.
        o.setGraphicsQuality(GraphicsQuality::Low);
        EXPECT_EQ(o.renderScale(), 0.5f);
        EXPECT_FALSE(StoredSettings(file).hasKey("options.renderScale"));
    }
    for (const char* damaged : {"0.2", "1.5", "\"half\"", "null"}) {
        SCOPED_TRACE(damaged);
        std::ofstream(file) << "{\"options.renderScale\": " << damaged << ", \"options.graphics\": \"Medium\"}";
        LogCapture log;
        auto w = worldWith(file);
        // Medium's own scale, and not a limit: had the reader cut the number as the setter does,
        // 0.2 would give 0.5 and 1.5 would give 1.
        EXPECT_EQ(w->system<PlayerOptions>().renderScale(), 0.75f);
        EXPECT_EQ(log.count(LogLevel::Warning, "options.renderScale"), 1);
    }
}
