// platform/ui/Image.cpp
#include "platform/ui/Image.h"

#include "platform/core/TypeRegistry.h"

// Registers the image's sprite, tint and fill amount as named fields of its type.
void Image::describe(TypeBuilder<Image>& t) {
    t.name("Image").field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount);
}
ZS_COMPONENT(Image);
