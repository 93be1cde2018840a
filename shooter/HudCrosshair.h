// shooter/HudCrosshair.h — the HUD's crosshair: a centre point and four bars that move
// apart with the weapon's spread; hidden while aiming down the sights.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Image;
class UiRect;
class World;

enum class CrosshairView : std::uint8_t { None, PointOnly, CrossOnly, All };
ZS_ENUM_NAMES(CrosshairView, {CrosshairView::None, "None"}, {CrosshairView::PointOnly, "PointOnly"},
              {CrosshairView::CrossOnly, "CrossOnly"}, {CrosshairView::All, "All"});

class HudCrosshair : public Component {
public:
    Ref<Image> point;          ///< the centre dot; may be empty
    Ref<UiRect> cross;         ///< the bars' frame, sized with the spread; may be empty
    float pixelsPerSpread = 0.6f;
    float minSize = 24;

    static void describe(TypeBuilder<HudCrosshair>& t);
    static HudCrosshair* find(World& world);

    void setView(CrosshairView v);
    CrosshairView view() const { return m_view; }
    /// Spreads the bars for a weapon dispersion.
    void setSpread(float dispersion);
    float spread() const { return m_spread; }

private:
    CrosshairView m_view = CrosshairView::All;
    float m_spread = 0;
};
