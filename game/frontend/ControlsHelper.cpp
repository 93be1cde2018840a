// game/frontend/ControlsHelper.cpp
#include "game/frontend/ControlsHelper.h"

#include "platform/core/World.h"

void ControlsHelper::describe(TypeBuilder<ControlsHelper>& t) { t.name("ControlsHelper"); }
ZS_COMPONENT(ControlsHelper);

void ControlsHelper::awake() {
    m_helpText = object().getComponent<TextLabel>();
    m_helpText->enabled = false;
}

void ControlsHelper::update() {
    // A physical key, not a virtual button.
    if (world().input().getKeyDown(Key::F1)) m_helpText->enabled = !m_helpText->enabled;
}
