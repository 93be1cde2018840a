// platform/ui/TextLabel.h — a line (or lines, split at "\n") of interface text: scores, ammunition,
// prompts. Drawn in its object's layout rectangle when it is enabled below a visible canvas.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/ui/TextAlignment.h"

template <class T>
class TypeBuilder;

class TextLabel : public Component {
public:
    static void describe(TypeBuilder<TextLabel>& t);

    /// What the label shows; "\n" breaks the line.
    std::string text;
    /// Pixels (the height of a line of text).
    int fontSize = 14;
    Color color = Color::white();
    TextAlignment alignment = TextAlignment::UpperLeft;
};
