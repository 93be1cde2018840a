// game/frontend/ControlsHelper.h — the help text, hidden at start and toggled with F1.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/TextLabel.h"

class ControlsHelper : public Component {
public:
    static void describe(TypeBuilder<ControlsHelper>& t);

protected:
    void awake() override;
    void update() override;

private:
    Ref<TextLabel> m_helpText;
};
