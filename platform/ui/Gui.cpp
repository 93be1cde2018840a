// platform/ui/Gui.cpp
#include "platform/ui/Gui.h"

// Records the labels and buttons of one pass and decides which button a click hits. beginPass
// takes over the queued click, the drawing calls append to the current record, and endPass
// publishes that record as the last frame's.
void Gui::label(const Rect& rect, std::string_view text, const GuiStyle& style) {
    m_current.push_back({DrawCommand::Kind::Label, rect, std::string(text), style, contentColor});
}

bool Gui::button(const Rect& rect, std::string_view text) {
    m_current.push_back({DrawCommand::Kind::Button, rect, std::string(text), m_skin.button, contentColor});
    if (!m_click || !rect.contains(*m_click)) return false;
    // One click presses one button: overlapping buttons drawn later do not see it.
    m_click.reset();
    return true;
}

void Gui::beginPass(int width, int height) {
    m_width = width;
    m_height = height;
    contentColor = Color::white();
    m_current.clear();
    m_click = m_queuedClick;
    m_queuedClick.reset();
}

void Gui::endPass() {
    m_last.swap(m_current);
    m_current.clear();
    // A click that no button took ends with its pass.
    m_click.reset();
}
