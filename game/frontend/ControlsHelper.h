// game/frontend/ControlsHelper.h — the help text, hidden at start and toggled with F1.
//
// The scene's text names controls by placeholder ("{Reload}", one per bindable action id), so the
// help always shows the keys the player bound, not the defaults it was written with.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/TextLabel.h"

class ControlsHelper : public Component {
public:
    static void describe(TypeBuilder<ControlsHelper>& t);

    /// `pattern` with every "{ActionId}" replaced by the name of the input bound to it now (the
    /// default key map when the world has no player options); unknown placeholders stay as written.
    static std::string expand(const std::string& pattern, World& world);

protected:
    void awake() override;
    void update() override;

private:
    void refresh();

    Ref<TextLabel> m_helpText;
    std::string m_pattern;
    std::uint64_t m_seenRevision = ~std::uint64_t(0);
};
