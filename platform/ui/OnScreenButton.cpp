// platform/ui/OnScreenButton.cpp
#include "platform/ui/OnScreenButton.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Feeds one virtual input button from a touch. press remembers the name it pressed, and release
// lets go of that same name once per press, with onDisable releasing a button still held.
void OnScreenButton::describe(TypeBuilder<OnScreenButton>& t) {
    t.name("OnScreenButton").field("buttonName", &OnScreenButton::buttonName);
}
ZS_COMPONENT(OnScreenButton);

void OnScreenButton::press() {
    if (m_pressed || buttonName.empty() || !isActiveAndEnabled()) return;
    m_pressed = true;
    m_fedName = buttonName;
    world().input().pressButton(m_fedName);
}

void OnScreenButton::release() {
    if (!m_pressed) return;
    m_pressed = false;
    world().input().releaseButton(m_fedName);
}

void OnScreenButton::onDisable() { release(); }
