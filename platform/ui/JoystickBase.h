// platform/ui/JoystickBase.h — the on-screen joystick: a round base the player drags a handle
// across; it reports a direction with horizontal and vertical values in −1..1.
//
// The base is its object's layout rectangle: the centre is the rest position and half the size is
// the reach on each axis. The input is the pointer's offset from the centre over the reach, cut
// to length 1, zeroed inside the dead zone. The `handle` element, when set, is moved to show it.
// Fixed joysticks of the game derive from this class and add nothing.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"
#include "platform/ui/Rect.h"

class UiRect;

/// Which axes a joystick reports; the other one stays 0.
enum class JoystickAxes : std::uint8_t { Both, Horizontal, Vertical };
ZS_ENUM_NAMES(JoystickAxes, {JoystickAxes::Both, "Both"}, {JoystickAxes::Horizontal, "Horizontal"},
              {JoystickAxes::Vertical, "Vertical"});

class JoystickBase : public Component {
public:
    static void describe(TypeBuilder<JoystickBase>& t);

    /// How far the handle travels, as a fraction of the reach (drawing only; values are unaffected).
    float handleRange = 1;
    /// Inputs shorter than this (0..1) read as 0.
    float deadZone = 0;
    JoystickAxes axes = JoystickAxes::Both;
    /// The element drawn as the handle; its position is set to follow the input (optional).
    Ref<UiRect> handle;

    /// −1..1, right positive.
    float horizontal() const { return direction().x; }
    /// −1..1, up positive.
    float vertical() const { return direction().y; }
    /// Both values; length at most 1. While nothing drags or sets the stick, it follows the
    /// platform axes "Horizontal" and "Vertical" (the keyboard's WASD and input scripts).
    Vec2 direction() const;
    bool dragging() const { return m_dragging; }

    /// A pointer went down on the base at `screenPos` (pixels, bottom-left origin).
    void pointerDown(Vec2 screenPos);
    /// The pointer moved while down; ignored when no pointer is down.
    void drag(Vec2 screenPos);
    /// The pointer was lifted: the input returns to 0.
    void pointerUp();
    /// Sets the input directly (keyboard mapping, scripts), shaped like a drag: cut to length 1,
    /// zeroed inside the dead zone, restricted to `axes`.
    void setInput(Vec2 input);

    /// The base's rectangle on the current screen (UiSystem's size).
    Rect baseRect() const;

protected:
    void onDisable() override;

private:
    void apply(Vec2 raw);
    Vec2 shape(Vec2 raw) const;
    Vec2 m_input;
    bool m_dragging = false;
};
