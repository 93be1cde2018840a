// platform/ui/GuiStyle.h — how the immediate GUI pass draws a piece of text; a skin holds one per
// kind of control, and callers take copies to change (a bigger font for one hint, say).
#pragma once
#include "platform/math/Vec.h"
#include "platform/ui/TextAlignment.h"

struct GuiStyle {
    /// Pixels (the height of a line of text).
    int fontSize = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    /// The style's own text colour; the pass's contentColor tints it.
    Color textColor = Color::white();
    /// Long lines wrap at the rectangle's width.
    bool wordWrap = true;
};

/// The styles the GUI pass draws with unless told otherwise.
struct GuiSkin {
    GuiStyle label{14, TextAlignment::UpperLeft, Color{0.9f, 0.9f, 0.9f, 1}, true};
    GuiStyle button{14, TextAlignment::MiddleCenter, Color{0.9f, 0.9f, 0.9f, 1}, false};
};
