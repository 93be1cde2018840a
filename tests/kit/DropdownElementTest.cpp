// Settings dropdown: one entry per value in value order, the pick stored in the game settings (and
// the stored settings), the label, and stored values without a name.
#include <gtest/gtest.h>

#include "kit/DropdownElement.h"
#include "shooter/GameSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "tests/kit/KitWorld.h"

using namespace Fieldcraft;

namespace {

// Each test puts a dropdown into a world of its own, lets one frame build the list, then reads the
// entries, the caption and the settings back. The constructor stores a value first if asked,
// builds a caption, a panel and an inactive pattern entry, and wires them to the dropdown before
// it steps. The built entries are the panel's children, and a child's index is the value it
// stores. The list is open after that step, so a test can click an entry at once, while
// SwitchActive closes it. The layout test builds its own scene, because it needs a pattern entry
// with a size.
struct Menu {
    KitWorld w;
    DropdownElement* dropdown;
    UiRect* panel;
    // A stored value of -100 means "leave the setting at its default". It lies apart from the
    // values under test, so -1 can still be stored as a real value.
    explicit Menu(DropdownSetting setting, int stored = -100) {
        // The value goes into the game settings before the dropdown exists, so the first frame
        // already builds its caption from it.
        if (stored != -100) {
            if (setting == DropdownSetting::DifficultyLevel)
                GameSettings::of(w).setDifficultyLevel(stored);
            else
                GameSettings::of(w).setDamageIndication(stored);
        }
        SceneObject& root = w.create("Difficulty");
        w.create("Caption", &root).add<TextLabel>();
        SceneObject& p = w.create("Panel", &root);
        panel = &p.add<UiRect>();
        // The pattern sits beside the panel, not in it, so entries() never counts it as a choice.
        SceneObject& entry = w.create("Entry", &root);
        entry.add<Button>();
        w.create("Text", &entry).add<TextLabel>();
        entry.setActive(false);
        dropdown = &root.add<DropdownElement>();
        // The setting, the pattern button and the panel must all be assigned before the step,
        // since that frame builds the list from them.
        dropdown->enumType = setting;
        dropdown->dropdownButton = Ref<Button>(entry.getComponent<Button>());
        dropdown->dropdownPanel = Ref<UiRect>(panel);
        w.step();
    }
    // Texts come back in child order, so one comparison checks both the names and their order.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (SceneObject* c : panel->object().children()) out.push_back(c->getComponentInChildren<TextLabel>(true)->text);
        return out;
    }
    std::string caption() const { return w.findPath("Difficulty/Caption")->getComponent<TextLabel>()->text; }
};

}  // namespace

TEST(KitDropdown, EntriesInValueOrder) {
    Menu difficulty(DropdownSetting::DifficultyLevel);
    // Position equals value: Easy is 0, Normal 1 and so on up to Extreme at 4. Inserting a name in
    // the middle would change the meaning of settings already stored.
    EXPECT_EQ(difficulty.entries(), (std::vector<std::string>{"Easy", "Normal", "Hard", "Delta", "Extreme"}));
    EXPECT_EQ(difficulty.caption(), "Normal") << "the default difficulty";
    Menu indication(DropdownSetting::DamageIndication);
    EXPECT_EQ(indication.entries(), (std::vector<std::string>{"OnlyCharacters", "ForAll", "OFF"}));
    EXPECT_EQ(indication.caption(), "OnlyCharacters");
}

TEST(KitDropdown, PickingHardStoresTwoAndClosesThePanel) {
    Menu m(DropdownSetting::DifficultyLevel);
    // The list has to be open here, or the closed panel at the end would prove nothing about the
    // pick.
    ASSERT_TRUE(m.panel->object().activeSelf());
    Button* hard = m.panel->object().children()[2]->getComponent<Button>();
    ASSERT_TRUE(hard->click());
    EXPECT_EQ(GameSettings::of(m.w).difficultyLevel(), 2);
    // The value is looked up in the live stored settings and then through a second StoredSettings
    // on the same file, which sees 2 only if the click also wrote the file. The fallback -1 tells
    // a missing key from a stored one.
    EXPECT_EQ(m.w.system<AppServices>().storedSettings().getInt(GameSettings::kDifficultyKey, -1), 2);
    EXPECT_EQ(StoredSettings(m.w.dir.path() / "settings.json").getInt(GameSettings::kDifficultyKey, -1), 2) << "saved";
    EXPECT_EQ(m.caption(), "Hard");
    EXPECT_FALSE(m.panel->object().activeSelf());
    m.dropdown->SwitchActive();
    EXPECT_TRUE(m.panel->object().activeSelf());
}

TEST(KitDropdown, DamageIndicationPickStoresItsIndex) {
    Menu m(DropdownSetting::DamageIndication);
    // Index 2 is "OFF". Difficulty must stay at its default 1, so a pick written to the wrong
    // setting would show up as a 2 there.
    m.panel->object().children()[2]->getComponent<Button>()->click();
    EXPECT_EQ(GameSettings::of(m.w).damageIndication(), 2);
    EXPECT_EQ(GameSettings::of(m.w).difficultyLevel(), 1) << "the other setting untouched";
    EXPECT_EQ(m.caption(), "OFF");
}

TEST(KitDropdown, StoredValueOutsideTheNamesShowsItsNumber) {
    // Values past either end of the names appear as plain numbers. Damage indication has three
    // names, so 3 is the first value outside them; difficulty has five, so 4 is the last one
    // inside and still reads "Extreme".
    struct Case {
        DropdownSetting setting;
        int stored;
        const char* shown;
    } cases[] = {{DropdownSetting::DifficultyLevel, 7, "7"},
                 {DropdownSetting::DifficultyLevel, -1, "-1"},
                 {DropdownSetting::DamageIndication, 3, "3"},
                 {DropdownSetting::DifficultyLevel, 4, "Extreme"}};
    for (const Case& c : cases) {
        Menu m(c.setting, c.stored);
        EXPECT_EQ(m.caption(), c.shown);
    }
}

TEST(KitDropdown, EntriesAreListedOneBelowTheOtherFromThePanelsTop) {
    // A pattern entry with a rectangle, as the scenes have (the fixture's has none).
    KitWorld w;
    SceneObject& dd = w.create("Dropdown");
    auto& panel = w.create("Panel", &dd).add<UiRect>();
    panel.size = {220, 160};
    SceneObject& entry = w.create("Entry", &dd);
    entry.add<UiRect>().size = {220, 30};
    entry.add<Button>();
    w.create("Text", &entry).add<TextLabel>();
    entry.setActive(false);
    auto& d = dd.add<DropdownElement>();
    d.enumType = DropdownSetting::DamageIndication;
    d.dropdownButton = Ref<Button>(entry.getComponent<Button>());
    d.dropdownPanel = Ref<UiRect>(&panel);
    w.step();
    const Vec2 screen{1280, 720};
    const Rect box = UiRect::layoutOf(panel.object(), screen);
    // The top edge is y plus height, so y grows upwards. Each entry's top must meet the bottom of
    // the one before: with 30 high entries the first spans top-30 to top, the second top-60 to
    // top-30.
    float top = box.y + box.height;
    for (SceneObject* c : panel.object().children()) {
        const Rect r = UiRect::layoutOf(*c, screen);
        EXPECT_FLOAT_EQ(r.y + r.height, top) << c->getComponentInChildren<TextLabel>(true)->text;
        top = r.y;
    }
}

TEST(KitDropdown, AnOpenListIsWhatEscapeClosesFirst) {
    Menu m(DropdownSetting::DifficultyLevel);
    // This button is added after the dropdown's first frame, so its cancel flag can follow the
    // list only if the dropdown finds the button later than that.
    Button& own = m.w.findPath("Difficulty")->add<Button>();
    m.dropdown->SwitchActive();  // closes the list the fixture leaves open
    EXPECT_FALSE(m.panel->object().activeSelf());
    EXPECT_FALSE(own.cancel);
    m.dropdown->SwitchActive();
    EXPECT_TRUE(own.cancel) << "open: the dropdown's button is the way back";
    m.panel->object().children()[0]->getComponent<Button>()->click();
    EXPECT_FALSE(m.panel->object().activeSelf());
    EXPECT_FALSE(own.cancel) << "a pick closes the list";
}
