// platform/ui/Image.h — a sprite (or a plain tinted rectangle when there is none) filling its
// object's layout rectangle: crosshairs, the hurt overlay, the dead screen.
#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/ui/Sprite.h"

template <class T>
class TypeBuilder;

class Image : public Component {
public:
    static void describe(TypeBuilder<Image>& t);

    /// The picture; none draws a rectangle of `color`.
    std::shared_ptr<Sprite> sprite;
    /// Tint; its alpha fades the whole image (0 invisible, 1 opaque).
    Color color = Color::white();
    /// How much of the image is shown, 0..1 from the left edge (health bars); clamped when drawn.
    float fillAmount = 1;
};
