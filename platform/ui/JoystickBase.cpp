// platform/ui/JoystickBase.cpp
#include "platform/ui/JoystickBase.h"

#include <cmath>

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

// Turns pointer positions into a direction and moves the handle to match. pointerDown, drag,
// pointerUp and setInput all end in apply, which stores the shaped input and places the handle.
// direction() reads that input back, or the platform axes while the stick is idle. A drag counts
// only after a pointerDown that was accepted.
void JoystickBase::describe(TypeBuilder<JoystickBase>& t) {
    t.name("JoystickBase")
        .field("handleRange", &JoystickBase::handleRange)
        .field("deadZone", &JoystickBase::deadZone)
        .field("axes", &JoystickBase::axes)
        .field("handle", &JoystickBase::handle);
}
ZS_COMPONENT(JoystickBase);

Rect JoystickBase::baseRect() const { return UiRect::layoutOf(object(), world().system<UiSystem>().screenSize()); }

void JoystickBase::pointerDown(Vec2 screenPos) {
    if (!isActiveAndEnabled()) return;
    m_dragging = true;
    drag(screenPos);
}

void JoystickBase::drag(Vec2 screenPos) {
    if (!m_dragging) return;
    Rect r = baseRect();
    Vec2 reach{r.width * 0.5f, r.height * 0.5f};
    // On a base 200 pixels wide the reach is 100, so a pointer 50 pixels right of the centre gives
    // 0.5.
    Vec2 offset = screenPos - r.center();
    // A base of no size has no reach: any push is full deflection in its direction.
    Vec2 raw{reach.x > 0 ? offset.x / reach.x : offset.x, reach.y > 0 ? offset.y / reach.y : offset.y};
    if (reach.x <= 0 || reach.y <= 0) raw = raw.normalized();
    apply(raw);
}

void JoystickBase::pointerUp() {
    m_dragging = false;
    apply({0, 0});
}

void JoystickBase::setInput(Vec2 input) { apply(input); }

Vec2 JoystickBase::shape(Vec2 raw) const {
    // NaN makes each length comparison below false and would be returned as it is.
    if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) raw = {0, 0};
    if (axes == JoystickAxes::Horizontal) raw.y = 0;
    if (axes == JoystickAxes::Vertical) raw.x = 0;
    float length = raw.magnitude();
    // Lengths past the dead zone are not rescaled: with a dead zone of 0.2, a push of 0.2 reads 0
    // and one of 0.3 stays 0.3.
    if (length <= deadZone || length == 0) return {0, 0};
    if (length > 1) return raw / length;
    return raw;
}

Vec2 JoystickBase::direction() const {
    // A drag resting at the centre still counts as input, so the axes do not take over during it.
    if (m_dragging || m_input.x != 0 || m_input.y != 0) return m_input;
    if (!hasObject()) return m_input;
    const Input& in = world().input();
    return shape({in.getAxis("Horizontal"), in.getAxis("Vertical")});
}

void JoystickBase::apply(Vec2 raw) {
    m_input = shape(raw);
    if (UiRect* h = handle.get()) {
        Rect r = baseRect();
        h->position = {m_input.x * r.width * 0.5f * handleRange, m_input.y * r.height * 0.5f * handleRange};
    }
}

void JoystickBase::onDisable() { pointerUp(); }
