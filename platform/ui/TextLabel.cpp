// platform/ui/TextLabel.cpp
#include "platform/ui/TextLabel.h"

#include "platform/core/TypeRegistry.h"

// Registers the label's text, font size, colour and alignment as named fields of its type.
void TextLabel::describe(TypeBuilder<TextLabel>& t) {
    t.name("TextLabel")
        .field("text", &TextLabel::text)
        .field("fontSize", &TextLabel::fontSize)
        .field("color", &TextLabel::color)
        .field("alignment", &TextLabel::alignment);
}
ZS_COMPONENT(TextLabel);
