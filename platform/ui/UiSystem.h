// platform/ui/UiSystem.h — the interface's part of the frame: lays out the canvases for the screen,
// lists what they show for the window to draw, runs the immediate GUI pass, and routes pointer
// presses to on-screen controls.
//
// Runs in the frame's render phase, after the 3D systems (order 100): first the buttons clicked by
// path this frame (Input::clickElement: input scripts) are clicked, then the draw list of the
// visible canvases is rebuilt, then onGui is called on every active, enabled component whose class
// overrides it, in creation order (the GUI pass draws on top of the canvases). Screen coordinates
// here are pixels with a bottom-left origin (like the pointer), except inside the GUI pass (Gui.h).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Vec.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextAlignment.h"

class Button;
class Canvas;
class Component;
class Dropdown;
class SceneObject;
class Sprite;

class UiSystem : public WorldSystem {
public:
    /// One thing a visible canvas shows, in drawing order (later on top). Data only.
    struct DrawItem {
        enum class Kind { Image, Label, Slider };
        Kind kind = Kind::Image;
        Rect rect;              ///< screen pixels, bottom-left origin
        int canvasOrder = 0;    ///< the sort order of the canvas it belongs to
        Color color = Color::white();
        std::string text;       ///< labels
        int fontSize = 0;       ///< labels, pixels
        TextAlignment alignment = TextAlignment::UpperLeft;
        std::shared_ptr<Sprite> sprite;  ///< images; none is a plain rectangle
        float fill = 1;         ///< images: fill amount; sliders: normalised value (both 0..1)
        Ref<Component> source;  ///< the label, image or slider
    };

    explicit UiSystem(World& world) : WorldSystem(world) {}
    SystemOrder order() const override { return SystemOrder::Interface; }

    /// The screen the interface is laid out for (pixels); 1280×720 until the window host says.
    void setScreenSize(int width, int height);
    /// The window the interface's pixel sizes were designed for.
    static constexpr int kReferenceWidth = 1280;
    static constexpr int kReferenceHeight = 720;
    /// Lays the interface out for a window of `width` × `height` drawable pixels so that it scales
    /// with the window: the screen size becomes the window's divided by its scale against 1280 × 720,
    /// the smaller of the two ratios, so the layout is 1280 × 720 on every 16:9 window and only ever
    /// larger in the other direction. What is laid out clear of itself at 1280 × 720 (anchored to
    /// the edges and the middle) then stays clear on a window of any shape, and text grows with the
    /// window (half as large again at 1920 × 1080). The window host calls it on start and on every
    /// resize; UiDrawer stretches the layout back onto the drawable and DesktopInput maps the
    /// pointer into it.
    void fitToWindow(int width, int height);
    /// The interface's scale on a window of that size (1 at 1280 × 720).
    static float windowScale(int width, int height);
    Vec2 screenSize() const { return {float(m_width), float(m_height)}; }
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }

    Gui& gui() { return m_gui; }
    const Gui& gui() const { return m_gui; }

    /// What the visible canvases showed in the last render phase.
    std::span<const DrawItem> drawList() const { return {m_drawList.data(), m_drawCount}; }

    // ---- pointers (the window host, touch) ----
    /// Where an open dropdown lists its option `index`: rows of the box's size, downwards from it.
    static Rect optionRect(const Rect& dropdownRect, int index);

    /// The topmost on-screen control (joystick, on-screen button, interactable button, dropdown and
    /// its open list) under a
    /// screen position among those the last render phase listed; nullptr when none.
    Component* controlAt(Vec2 screenPos) const;
    /// A pointer went down: the control under it takes it (a joystick starts dragging, an on-screen
    /// button is held). Returns whether a control took it (the host then does not use it for looking).
    bool pointerDown(int pointerId, Vec2 screenPos);
    /// The pointer moved: drags the joystick it holds, if any.
    void pointerMove(int pointerId, Vec2 screenPos);
    /// The pointer was lifted: a held on-screen button is released; a button is clicked when the
    /// pointer is still over it; a dropdown opens or closes, or picks the option under it.
    void pointerUp(int pointerId, Vec2 screenPos);

    // ---- on-screen touch controls ----
    /// Whether the on-screen controls (joysticks and on-screen buttons, with everything below
    /// them) are shown and take pointers. Shown by default; the desktop window hides them unless
    /// asked (--touch) and shows them on the first touch. A hidden joystick still follows the
    /// movement axes.
    bool touchControlsShown() const { return m_touchControlsShown; }
    void setTouchControlsShown(bool shown) { m_touchControlsShown = shown; }

    /// Where a pointer's, key's or pad's press of a button or list takes effect. Off (tests, touch
    /// hosts): at once. On (the desktop window): it is fed to the input as a click by path
    /// (Input::clickElement) and carried out in the next render phase, exactly as a replayed
    /// script's click is, so that `--record` holds the menus a player worked and a replay works
    /// them on the same frame.
    bool clicksThroughInput = false;

    /// A modal canvas (a menu over the game) was shown in the last render phase.
    bool modalShown() const { return m_modalShown; }
    /// The last render phase listed an interactable button (a menu is there to be driven).
    bool buttonsShown() const;

    // ---- hover and press (drawn by the window) ----
    /// Where the free mouse pointer is, or nothing (locked, or outside the window).
    void setHover(std::optional<Vec2> screenPos) { m_hover = screenPos; }
    /// The interactable button under the free mouse pointer, if any.
    Button* hoveredButton() const;
    /// The button held down now: by a pointer still over it, or the focused one while a key or
    /// pad button that will press it is held (setFocusHeld).
    Button* pressedButton() const;
    void setFocusHeld(bool held) { m_focusHeld = held; }

    /// Escape in a menu: closes an open dropdown list, or else presses the shown button marked
    /// `cancel` (the one drawn last). False when there was nothing to close or press.
    bool cancel();

    // ---- focus (menus driven by a gamepad or the keyboard) ----
    /// The focused button, when it is still listed (active, interactable, on a visible canvas).
    Button* focusedButton() const;
    /// Moves the focus to the nearest listed button in `direction` (screen axes, y up) from the
    /// focused one; with nothing focused, focuses the top-left button.
    void moveFocus(Vec2 direction);
    void setFocus(Button* button);
    /// Moves the focus to the next button in reading order (top to bottom, then left to right), or
    /// the previous one for a negative step, wrapping around; with nothing focused, the first (last).
    void focusNext(int step);
    /// Clicks the focused button; false when there is none.
    bool pressFocused();

    void render() override;

    /// A canvas awoke: the scene's list of canvases is read again before the next draw list.
    void canvasesChanged() { m_canvasListStale = true; }

private:
    void buildDrawList();
    /// Lists one object of a canvas, laid out in `rect`, and, depth first, its children (a nested
    /// canvas is its own). Each child's rectangle is placed in its parent's as the walk goes down.
    void listObject(const SceneObject& o, int order, Vec2 screen, const Rect& rect);
    /// The next slot of the draw list, cleared; slots (and their text buffers) are kept from frame
    /// to frame, so a warm interface lists itself without allocating.
    DrawItem& nextItem();
    void listOptions(const Dropdown& dropdown, const Rect& rect, int order, std::vector<DrawItem>& out) const;
    /// The open list's option under the position, or −1.
    int optionAt(const Dropdown& dropdown, Vec2 screenPos) const;
    /// Clicks the buttons the input clicked by path this frame (Input::clickElement).
    void performElementClicks();
    /// A button clicked, a list opened or closed, or an option picked (ElementClick's option) by a
    /// pointer, key or pad: now, or through the input (clicksThroughInput). False when a button
    /// clicked now was switched off.
    bool act(Component& element, int option);
    /// The component as a button a menu can drive: interactable, switched on and on the screen.
    Button* menuButton(Component* c) const;
    void runGuiPass();

    int m_width = 1280;
    int m_height = 720;
    Gui m_gui;
    std::vector<DrawItem> m_drawList;  ///< the first m_drawCount are this frame's; the rest spare
    std::size_t m_drawCount = 0;
    std::vector<Canvas*> m_canvases;      ///< the visible canvases of this frame's list
    /// Every canvas of the scene, shown or not, in creation order: read again only when one awoke
    /// or one of them went away, so a frame does not search the scene for them.
    std::vector<Ref<Canvas>> m_allCanvases;
    bool m_canvasListStale = true;
    std::vector<DrawItem> m_openLists;    ///< open dropdown lists of the canvas being listed
    std::vector<Ref<Component>> m_controls;  ///< on-screen controls in drawing order
    std::map<int, Ref<Component>> m_captured;  ///< by pointer id
    bool m_touchControlsShown = true;
    bool m_modalShown = false;
    Ref<Component> m_focus;
    bool m_focusHeld = false;
    std::optional<Vec2> m_hover;
    std::map<int, Vec2> m_pointerAt;  ///< where each captured pointer is now
};
