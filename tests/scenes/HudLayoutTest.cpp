// The shipped levels' HUD keeps clear of itself: every label, the crosshair, the minimap's view and
// the touch controls have rectangles of their own that no other one touches, on the screens the
// window lays the interface out for (scaled with the window from 1280 × 720: the smallest window a
// player can drag to, 1080p, squarer and wider shapes) and at one layout pixel per window pixel
// down to the smallest window; each label's rectangle is tall enough for the lines it shows at
// most (text wraps inside the width, so a taller text would spill out below or above).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "shooter/ShooterTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/app/WindowHost.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/LevelRun.h"

namespace {

struct Element {
    const char* path;
    int lines;           ///< the most lines its text takes (0: not a label)
    bool touch = false;  ///< a touch control: checked on the screens the window lays out for
};

// The shop's offer: title, price, an empty line, a description wrapped once at the smallest
// window, and the two empty lines that close it.
const Element kHud[] = {
    {"UI/InGameUI/CharacterStatus/HealthText", 1}, {"UI/InGameUI/CharacterStatus/FundText", 1},
    {"UI/InGameUI/CharacterStatus/LevelText", 1},  {"UI/InGameUI/CharacterStatus/ExpText", 1},
    {"UI/InGameUI/CharacterStatus/ExpText/Slider", 0}, {"UI/InGameUI/CharacterStatus/KillText", 1},
    {"UI/InGameUI/CharacterStatus/BoxText", 1},    {"UI/InGameUI/Info/RewardText", 2},
    {"UI/InGameUI/Info/ShopText", 7},              {"UI/InGameUI/Info/WarningText", 1},
    {"UI/InGameUI/Info/NextSceneMessage", 1},      {"UI/InGameUI/WeaponStatus/WeaponNameText", 1},
    {"UI/InGameUI/WeaponStatus/AmmoText", 1},      {"UI/InGameUI/Crosshair", 0},
    {"UI/InGameUI/StartupText", 2},                {"UI/InGameUI/HelpText", 2},
    // The touch controls (--touch, or a touch screen's first touch): the stick and the buttons.
    {"UI/InGameUI/Joystick", 0, true},                   {"UI/InGameUI/TouchButtons/Fire", 0, true},
    {"UI/InGameUI/TouchButtons/Aim", 0, true},           {"UI/InGameUI/TouchButtons/Jump", 0, true},
    {"UI/InGameUI/TouchButtons/Reload", 0, true},        {"UI/InGameUI/TouchButtons/Ammo", 0, true},
    {"UI/InGameUI/TouchButtons/Pause", 0, true},
};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

TEST(HudLayout, NothingOverlapsInEitherLevelAtTheReferenceOrTheSmallestWindow) {
    struct Size {
        int width, height;
    };
    const Size unscaled[] = {{1280, 720}, {WindowHost::kMinimumWidth, WindowHost::kMinimumHeight}, {1920, 1080}};
    const Size windows[] = {{WindowHost::kMinimumWidth, WindowHost::kMinimumHeight}, {1280, 720}, {1920, 1080},
                            {1280, 1024}, {2560, 1080}, {960, 1000}};
    for (const char* scene : {"Demogame", "CityScene"}) {
        LevelRun run(Level(scene).layers({registerGameTypes}));
        ASSERT_TRUE(run.setup()) << run.error();
        World& w = run.world();
        struct Screen {
            Size size;
            bool fitted;  ///< laid out as the window does (UiSystem::fitToWindow)
        };
        std::vector<Screen> screens;
        for (const Size& s : unscaled) screens.push_back({s, false});
        for (const Size& s : windows) {
            UiSystem& ui = w.system<UiSystem>();
            ui.fitToWindow(s.width, s.height);
            screens.push_back({{ui.screenWidth(), ui.screenHeight()}, true});
        }
        for (const auto& [s, fitted] : screens) {
            SCOPED_TRACE(std::string(scene) + " at " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                         (fitted ? " (a window's)" : " (unscaled)"));
            const Vec2 screen{float(s.width), float(s.height)};
            std::vector<std::pair<std::string, Rect>> boxes;
            for (const Element& e : kHud) {
                if (e.touch && !fitted) continue;
                const SceneObject* obj = w.findPath(e.path);
                // CityScene alone has the box counter.
                if (!obj) {
                    EXPECT_EQ(std::string(e.path), "UI/InGameUI/CharacterStatus/BoxText");
                    continue;
                }
                const Rect r = UiRect::layoutOf(*obj, screen);
                EXPECT_GE(r.x, 0) << e.path;
                EXPECT_GE(r.y, 0) << e.path;
                EXPECT_LE(r.x + r.width, screen.x) << e.path;
                EXPECT_LE(r.y + r.height, screen.y) << e.path;
                if (e.lines > 0) {
                    const TextLabel* label = obj->getComponent<TextLabel>();
                    ASSERT_NE(label, nullptr) << e.path;
                    EXPECT_GE(r.height, float(e.lines * label->fontSize)) << e.path;
                }
                boxes.emplace_back(e.path, r);
            }
            const SceneObject* minimap = w.findPath("MinimapCamera");
            ASSERT_NE(minimap, nullptr);
            boxes.emplace_back("MinimapCamera", minimap->getComponent<Camera>()->pixelRect(screen));
            for (std::size_t i = 0; i < boxes.size(); ++i)
                for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                    // The experience bar hangs under its label by design, inside the column.
                    if (boxes[j].first.starts_with(boxes[i].first + "/")) continue;
                    EXPECT_FALSE(overlap(boxes[i].second, boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
                }
        }
    }
}

// The pause menu on every screen a window lays out for, from the smallest window a player can drag
// to up to 1080p and other shapes: the title, the three buttons, the options panel and the level's
// settings panel keep clear of each other, and the options panel's rows (every page's) lie inside
// the panel drawn behind them.
TEST(HudLayout, ThePauseMenusPartsKeepClearOfEachOtherOnEveryWindow) {
    struct Size {
        int width, height;
    };
    const Size windows[] = {{WindowHost::kMinimumWidth, WindowHost::kMinimumHeight}, {1280, 720}, {1920, 1080},
                            {1280, 1024}, {2560, 1080}, {960, 1000}};
    struct PauseMenu {
        const char* scene;
        std::string canvas;
    };
    for (const PauseMenu& level : {PauseMenu{"Demogame", "UI/PauseCanvas"}, PauseMenu{"KitRange", "PauseCanvas"}}) {
        LevelRun run(Level(level.scene).layers({registerGameTypes, registerShooterTypes, registerKitTypes}));
        ASSERT_TRUE(run.setup()) << run.error();
        run.app().frame(1.0f / 60.0f);  // the options panel builds its rows as it starts
        World& w = run.world();
        UiSystem& ui = w.system<UiSystem>();
        for (const Size& s : windows) {
            ui.fitToWindow(s.width, s.height);
            const Vec2 screen = ui.screenSize();
            SCOPED_TRACE(std::string(level.scene) + " in a " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                         " window");
            std::vector<std::pair<std::string, Rect>> parts;
            for (const char* name : {"Title", "ContinueButton", "ReturnButton", "StoreButton", "Options", "Settings"}) {
                const SceneObject* part = w.findPath(level.canvas + "/" + name);
                if (!part) {
                    EXPECT_EQ(std::string(name), "Settings") << "KitRange alone has the level's settings";
                    continue;
                }
                const Rect r = UiRect::layoutOf(*part, screen);
                EXPECT_GE(r.x, 0) << name;
                EXPECT_GE(r.y, 0) << name;
                EXPECT_LE(r.x + r.width, screen.x) << name;
                EXPECT_LE(r.y + r.height, screen.y) << name;
                parts.emplace_back(name, r);
            }
            for (std::size_t i = 0; i < parts.size(); ++i)
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(overlap(parts[i].second, parts[j].second)) << parts[i].first << " and " << parts[j].first;

            const SceneObject* options = w.findPath(level.canvas + "/Options");
            const SceneObject* rows = w.findPath(level.canvas + "/Options/Rows");
            ASSERT_NE(rows, nullptr);
            const Rect panel = UiRect::layoutOf(*options, screen);
            int checked = 0;
            std::vector<const SceneObject*> open(rows->children().begin(), rows->children().end());
            while (!open.empty()) {
                const SceneObject* o = open.back();
                open.pop_back();
                for (const SceneObject* k : o->children()) open.push_back(k);
                if (!o->getComponent<UiRect>()) continue;
                const Rect r = UiRect::layoutOf(*o, screen);
                ++checked;
                EXPECT_TRUE(r.x >= panel.x && r.y >= panel.y && r.x + r.width <= panel.x + panel.width + 0.01f &&
                            r.y + r.height <= panel.y + panel.height + 0.01f)
                    << o->path() << " lies outside the options panel";
            }
            EXPECT_GT(checked, 20);
        }
    }
}
