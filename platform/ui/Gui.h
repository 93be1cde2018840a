// platform/ui/Gui.h — the immediate GUI pass: components draw text and buttons from onGui(Gui&),
// every frame, after the scene and the interface.
//
// Rectangles are in screen pixels with the origin at the top-left corner and y pointing down (so
// "screen height − 100" is near the bottom). The pass records every call with the content colour
// in force; the window host draws the record, and headless tests read it (lastFrameRecord()).
// Whatever a pass changes (contentColor) lasts until the end of that pass: each pass begins white.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/ui/GuiStyle.h"
#include "platform/ui/Rect.h"

class Gui {
public:
    /// One thing a pass drew.
    struct DrawCommand {
        enum class Kind { Label, Button };
        Kind kind = Kind::Label;
        Rect rect;  ///< pixels, top-left origin, y down
        std::string text;
        GuiStyle style;
        /// The content colour when it was drawn (the drawer multiplies it with style.textColor).
        Color color = Color::white();
    };

    /// Tints the text of everything drawn after it is set, until the pass ends.
    Color contentColor = Color::white();

    /// A copy of the skin's label style, to change and pass to label().
    GuiStyle skinLabelStyle() const { return m_skin.label; }
    GuiStyle skinButtonStyle() const { return m_skin.button; }
    /// The skin itself (the window host may set fonts and colours here).
    GuiSkin& skin() { return m_skin; }

    /// Draws text in the rectangle with the skin's label style.
    void label(const Rect& rect, std::string_view text) { label(rect, text, m_skin.label); }
    void label(const Rect& rect, std::string_view text, const GuiStyle& style);
    /// Draws a button; true in the pass in which it was clicked (a pointer released over it).
    bool button(const Rect& rect, std::string_view text);

    /// The screen's size in pixels.
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }

    /// What the last finished pass drew, in call order.
    const std::vector<DrawCommand>& lastFrameRecord() const { return m_last; }
    /// What the pass under way has drawn so far.
    const std::vector<DrawCommand>& currentRecord() const { return m_current; }

    // ---- driving (the interface system) ----
    /// A click at a GUI position (top-left origin) that the next pass's button() calls will see.
    void queueClick(Vec2 position) { m_queuedClick = position; }
    void beginPass(int width, int height);
    void endPass();

private:
    GuiSkin m_skin;
    int m_width = 0;
    int m_height = 0;
    std::optional<Vec2> m_queuedClick;
    std::optional<Vec2> m_click;  ///< the click this pass's buttons test against
    std::vector<DrawCommand> m_current;
    std::vector<DrawCommand> m_last;
};
