// platform/app/OptionsPanel.cpp
#include "platform/app/OptionsPanel.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/app/PlayerOptions.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace {
// The four colours of the panel. kFace fills buttons and the tabs not shown, and kTabShown fills
// the tab of the current page. Row texts are set back to kText or kWarn on each refresh, so a
// colour given to a value label elsewhere lasts only until the next update().
const Color kFace{0.22f, 0.24f, 0.28f, 0.95f};
const Color kTabShown{0.36f, 0.42f, 0.55f, 0.95f};
const Color kText{0.95f, 0.95f, 0.95f, 1};
const Color kWarn{1.0f, 0.38f, 0.32f, 1};
const char* const kPages[] = {"Game", "Controls", "Graphics"};

std::string onOff(bool v) { return v ? "On" : "Off"; }
// Takes a share, not a percentage: 0.85 is multiplied by 100 and shown as "85%".
std::string percent(float v) { return fmt::format("{:.0f}%", v * 100); }
// One decimal is enough for the rows that use it, since they step by 0.1.
std::string factor(float v) { return fmt::format("{:.1f}", v); }
}  // namespace

// start() reads these values while it builds the rows, so changing rowHeight or fontSize
// afterwards neither moves nor resizes what is already there.
void OptionsPanel::describe(TypeBuilder<OptionsPanel>& t) {
    t.name("OptionsPanel")
        .field("page", &OptionsPanel::page)
        .field("rowHeight", &OptionsPanel::rowHeight)
        .field("fontSize", &OptionsPanel::fontSize);
}
ZS_COMPONENT(OptionsPanel);

// Callers measure from the parent's top-left corner with y growing downwards. Anchor and pivot
// both sit at that corner, and y is negated because the layout's own y grows upwards: a row at {0,
// 80} gets position {0, -80}.
SceneObject& OptionsPanel::element(SceneObject& parent, const std::string& name, Vec2 topLeft, Vec2 size) {
    SceneObject& o = world().create(name, &parent);
    auto& r = o.add<UiRect>();
    r.anchorMin = r.anchorMax = {0, 1};
    r.pivot = {0, 1};
    r.position = {topLeft.x, -topLeft.y};
    r.size = size;
    return o;
}

// The text given here is final for labels and captions. Value labels are created with an empty
// text and registered in m_rows, from where update() fills them.
TextLabel& OptionsPanel::text(SceneObject& parent, const std::string& name, Vec2 topLeft, Vec2 size,
                              const std::string& value, bool centred) {
    auto& label = element(parent, name, topLeft, size).add<TextLabel>();
    label.text = value;
    label.fontSize = fontSize;
    label.color = kText;
    label.alignment = centred ? TextAlignment::MiddleCenter : TextAlignment::MiddleLeft;
    return label;
}

// Returns the caption's label rather than the button, because callers whose caption shows a value
// put that label into m_rows.
TextLabel& OptionsPanel::button(SceneObject& parent, const std::string& name, Vec2 topLeft, Vec2 size,
                                const std::string& caption, std::function<void(PlayerOptions&)> onClick) {
    SceneObject& o = element(parent, name, topLeft, size);
    o.add<Image>().color = kFace;
    auto& b = o.add<Button>();
    // The listener is stored in the button, so it holds a Ref to the panel instead of a bare
    // `this` and looks the panel up again on each click.
    Ref<OptionsPanel> self(this);
    b.addListener([self, onClick = std::move(onClick)] {
        // The panel went away with its scene: the click has nothing left to change.
        if (OptionsPanel* p = self.get()) onClick(p->world().system<PlayerOptions>());
    });
    return text(o, "Text", {0, 0}, size, caption, true);
}

// Builds a row from four functions: `get` and `set` reach one option, `format` turns its value
// into text, and `step` is the distance of one press. No limits are checked here. The setter
// clamps, and the next refresh shows what it really stored.
void OptionsPanel::stepper(SceneObject& root, int row, const std::string& name, const std::string& label, float step,
                           std::function<float(const PlayerOptions&)> get,
                           std::function<void(PlayerOptions&, float)> set, std::function<std::string(float)> format) {
    // The width is measured once, while building. A later change of the panel's size does not move
    // the pieces placed from it.
    const float w = UiRect::layoutOf(root, world().system<UiSystem>().screenSize()).width;
    const float y = float(row) * rowHeight;
    // Six pixels of each row stay empty as the gap to the next one.
    const float h = rowHeight - 6;
    SceneObject& line = element(root, name, {0, y}, {w, rowHeight});
    text(line, "Label", {0, 0}, {w - 190, h}, label, false);
    // Steps land on whole multiples of the step, so repeated presses never drift.
    auto nudge = [get, set, step](float direction) {
        // The value is read at the click, not when the row is built, so a change made elsewhere is
        // the starting point. With step 0.1, a stored 1.23 goes up as round(12.3 + 1) = 13, giving
        // 1.3; with step 5, 60 goes up as round(12 + 1) = 13, giving 65.
        return [get, set, step, direction](PlayerOptions& o) {
            set(o, std::round(get(o) / step + direction) * step);
        };
    };
    // The right-hand 180 pixels hold "<" (40), the value (90) and ">" (40) with gaps of 5 between
    // them. The label ends 10 pixels before that block.
    button(line, "Less", {w - 180, 0}, {40, h}, "<", nudge(-1));
    TextLabel& value = text(line, "Value", {w - 135, 0}, {90, h}, "", true);
    button(line, "More", {w - 40, 0}, {40, h}, ">", nudge(1));
    // The empty last member means this row has no warning, which update() tests for before calling
    // it.
    m_rows.push_back({Ref<TextLabel>(value), [get, format](const PlayerOptions& o) { return format(get(o)); }, {}});
}

// A row whose value is the caption of its own button, so a click on the text itself changes the
// option. `shown` gives the text and `flip` moves to the next state, which lets the same row serve
// on/off switches and choices of several values.
void OptionsPanel::toggle(SceneObject& root, int row, const std::string& name, const std::string& label,
                          std::function<std::string(const PlayerOptions&)> shown, std::function<void(PlayerOptions&)> flip) {
    const float w = UiRect::layoutOf(root, world().system<UiSystem>().screenSize()).width;
    const float y = float(row) * rowHeight;
    const float h = rowHeight - 6;
    SceneObject& line = element(root, name, {0, y}, {w, rowHeight});
    text(line, "Label", {0, 0}, {w - 190, h}, label, false);
    TextLabel& value = button(line, "Switch", {w - 180, 0}, {180, h}, "", std::move(flip));
    m_rows.push_back({Ref<TextLabel>(value), std::move(shown), {}});
}

// Creates the rows of one page under `root` and appends them to m_rows. The functions given to the
// rows capture no panel state; they work on the PlayerOptions passed in. A name that matches none
// of the three pages creates nothing.
void OptionsPanel::buildPage(SceneObject& root, const std::string& name) {
    using O = PlayerOptions;
    if (name == "Game") {
        stepper(root, 0, "LookSensitivity", "Look sensitivity", 0.1f, [](const O& o) { return o.lookSensitivity(); },
                [](O& o, float v) { o.setLookSensitivity(v); }, factor);
        stepper(root, 1, "AimSensitivity", "Aiming sensitivity", 0.1f, [](const O& o) { return o.aimSensitivity(); },
                [](O& o, float v) { o.setAimSensitivity(v); }, factor);
        stepper(root, 2, "PadLookSpeed", "Gamepad look speed", 0.1f, [](const O& o) { return o.padLookSpeed(); },
                [](O& o, float v) { o.setPadLookSpeed(v); }, factor);
        toggle(root, 3, "InvertLook", "Invert look", [](const O& o) { return onOff(o.invertLook()); },
               [](O& o) { o.setInvertLook(!o.invertLook()); });
        stepper(root, 4, "MasterVolume", "Master volume", 0.1f, [](const O& o) { return o.masterVolume(); },
                [](O& o, float v) { o.setMasterVolume(v); }, percent);
        stepper(root, 5, "EffectsVolume", "Effects volume", 0.1f, [](const O& o) { return o.effectsVolume(); },
                [](O& o, float v) { o.setEffectsVolume(v); }, percent);
        stepper(root, 6, "MusicVolume", "Music volume", 0.1f, [](const O& o) { return o.musicVolume(); },
                [](O& o, float v) { o.setMusicVolume(v); }, percent);
    } else if (name == "Graphics") {
        // Steps of 5 degrees; the setter stops at the limits of the option, so pressing ">" at the
        // top leaves the value there.
        stepper(root, 0, "FieldOfView", "Field of view", 5, [](const O& o) { return o.fieldOfView(); },
                [](O& o, float v) { o.setFieldOfView(v); }, [](float v) { return fmt::format("{:.0f}\u00b0", v); });
        toggle(root, 1, "Display", "Display",
               [](const O& o) { return std::string(o.displayMode() == DisplayMode::Borderless ? "Full screen" : "Window"); },
               [](O& o) {
                   o.setDisplayMode(o.displayMode() == DisplayMode::Borderless ? DisplayMode::Window : DisplayMode::Borderless);
               });
        // What is in force, not only what was asked for: a driver may refuse to wait for the display.
        toggle(root, 2, "Vsync", "Vsync", [](const O& o) {
            // Comparing with false matters: an empty optional is not equal to false. Until a
            // window has reported anything the row shows the plain "On", and only a reported false
            // gives "Off (unavailable)".
            return o.vsync() && o.vsyncInForce() == false ? std::string("Off (unavailable)") : onOff(o.vsync());
        }, [](O& o) { o.setVsync(!o.vsync()); });
        // Only a window has frames to hold to a rate (it says what vsync does before a panel
        // starts); a headless run has no such row, and its objects stay as they were.
        int row = 3;
        // This tests whether a report exists, not whether vsync is on. The row therefore also
        // appears when the report is false. It is decided once, when the page is built.
        if (world().system<PlayerOptions>().vsyncInForce())
            stepper(root, row++, "MaxFrameRate", "Frame rate limit", 10, [](const O& o) { return float(o.maxFrameRate()); },
                    [](O& o, float v) { o.setMaxFrameRate(int(std::lround(v))); },
                    [](float v) { return v <= 0 ? std::string("None") : fmt::format("{:.0f} fps", v); });
        // `row` is 4 when the frame rate row was added and 3 otherwise, so the list has no hole.
        toggle(root, row, "Quality", "Quality",
               [](const O& o) {
                   // Indexed by the numeric value of GraphicsQuality, so the order here must
                   // follow the enum. The click below wraps with % 3, going from High back to Low.
                   // A new quality needs both places changed.
                   static constexpr const char* names[] = {"Low", "Medium", "High"};
                   return std::string(names[int(o.graphicsQuality())]);
               },
               [](O& o) { o.setGraphicsQuality(GraphicsQuality((int(o.graphicsQuality()) + 1) % 3)); });
        // The 3D scene's share of the window's pixels along each side: fewer pixels for a CPU or
        // a small GPU to shade; the interface stays sharp at any value. Like the frame rate limit,
        // a row for a window only: a headless run draws nothing, and its objects stay as they were.
        if (world().system<PlayerOptions>().vsyncInForce())
            stepper(root, row + 1, "RenderScale", "Render scale", 0.05f, [](const O& o) { return o.renderScale(); },
                    [](O& o, float v) { o.setRenderScale(v); }, percent);
    } else if (name == "Controls") {
        // Two columns of label and key; the reset to the default key map closes the second.
        const Rect area = UiRect::layoutOf(root, world().system<UiSystem>().screenSize());
        const auto actions = PlayerOptions::actions();
        // Rounds up half of the actions plus the reset button. With 11 actions there are 12
        // entries, and (11 + 2) / 2 = 6 in each column.
        const int perColumn = int(actions.size() + 2) / 2;
        // Each column gives up 6 pixels and the second starts 6 past the middle, which leaves 12
        // between them.
        const float columnWidth = area.width * 0.5f - 6;
        const float h = rowHeight - 6;
        // Runs one step past the last action on purpose: that extra turn places the reset button
        // in the next free cell. With 11 actions it is entry 11, at column 11 / 6 = 1 and row 11 %
        // 6 = 5.
        for (int i = 0; i <= int(actions.size()); ++i) {
            const float x = float(i / perColumn) * (area.width * 0.5f + 6);
            const float y = float(i % perColumn) * rowHeight;
            if (i == int(actions.size())) {
                button(root, "Reset", {x, y}, {columnWidth, h}, "Reset to defaults", [](O& o) { o.resetBindings(); });
                break;
            }
            const ControlAction& a = actions[std::size_t(i)];
            SceneObject& line = element(root, std::string(a.id), {x, y}, {columnWidth, rowHeight});
            text(line, "Label", {0, 0}, {columnWidth * 0.45f, h}, std::string(a.label), false);
            // Pressing the key button of the action already waiting gives up the capture. Pressing
            // another action's button moves the capture to that action, since there is a single
            // slot for it.
            TextLabel& key = button(line, "Key", {columnWidth * 0.47f, 0}, {columnWidth * 0.53f, h}, "",
                                    [i](O& o) { o.capturing() == i ? o.cancelCapture() : o.beginCapture(i); });
            // `i` is captured by value as the index into actions(), the same index that binding(),
            // conflicts() and capturing() use. Both actions of a clash report each other, so both
            // turn red.
            m_rows.push_back({Ref<TextLabel>(key),
                              [i](const O& o) {
                                  if (o.capturing() == i) return std::string("press a key");
                                  return o.binding(i).displayName();
                              },
                              [i](const O& o) { return !o.conflicts(i).empty(); }});
        }
    }
}

// Builds everything once. A panel for a single page puts its rows straight under its own object.
// An "All" panel makes a tab and a root object per page and builds all three pages up front, so
// that switching only shows and hides them.
void OptionsPanel::start() {
    SceneObject& self = object();
    const float w = UiRect::layoutOf(self, world().system<UiSystem>().screenSize()).width;
    if (page != "All") {
        buildPage(self, page);
        m_shown = page;
        // Fills the value labels, which were created empty, without waiting for the next update.
        update();
        return;
    }
    // Tabs along the top, the pages below them.
    const float tabWidth = (w - 12) / 3;
    for (int i = 0; i < 3; ++i) {
        const std::string name = kPages[i];
        Ref<OptionsPanel> me(this);
        SceneObject& tab = element(self, name + "Tab", {float(i) * (tabWidth + 6), 0}, {tabWidth, rowHeight - 6});
        tab.add<Image>().color = kFace;
        tab.add<Button>().addListener([me, name] {
            if (OptionsPanel* p = me.get()) p->showPage(name);
        });
        text(tab, "Text", {0, 0}, {tabWidth, rowHeight - 6}, name, true);
        const Rect area = UiRect::layoutOf(self, world().system<UiSystem>().screenSize());
        // The page begins 6 pixels below the row height taken by the tabs and gets the height that
        // is left. The rows inside are placed relative to this object, so row 0 needs no offset
        // for the tabs.
        SceneObject& root = element(self, name, {0, rowHeight + 6}, {w, area.height - rowHeight - 6});
        buildPage(root, name);
        m_pages.push_back({name, Ref<SceneObject>(root)});
    }
    // Must come after the loop, because showPage() works through m_pages. Before this call all
    // three pages are active on top of each other.
    showPage("Game");
}

// Does nothing on a panel for a single page, which has no tabs. On an "All" panel the name should
// be one of the three: any other leaves every page hidden.
void OptionsPanel::showPage(const std::string& name) {
    if (page != "All") return;
    m_shown = name;
    for (const Page& p : m_pages) {
        if (SceneObject* o = p.root.get()) o->setActive(p.name == name);
        // The tab is found again by the name start() gave it, page name plus "Tab", so the two
        // places must agree.
        if (SceneObject* tab = object().find(p.name + "Tab"))
            if (auto* image = tab->getComponent<Image>()) image->color = p.name == name ? kTabShown : kFace;
    }
    // A capture left waiting on a page no longer shown would take the next key unseen.
    if (name != "Controls") world().system<PlayerOptions>().cancelCapture();
}

// Pulls the texts from the options instead of being told about changes, so setters need not know
// about panels. The rows of all three pages are refreshed, hidden ones too, which means a page is
// already current when its tab is pressed.
void OptionsPanel::update() {
    // A panel on a hidden canvas (the pause menu in play) has nothing to show.
    if (const Canvas* c = object().getComponentInParent<Canvas>(); c && !c->visible()) return;
    const PlayerOptions& o = world().system<PlayerOptions>();
    for (const Row& row : m_rows) {
        TextLabel* label = row.label.get();
        if (!label) continue;
        label->text = row.text(o);
        // `row.warn` is tested first because calling an empty std::function throws.
        label->color = row.warn && row.warn(o) ? kWarn : kText;
    }
}
