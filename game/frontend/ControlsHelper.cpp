// game/frontend/ControlsHelper.cpp
#include "game/frontend/ControlsHelper.h"

#include "platform/app/PlayerOptions.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Shows a help label whose text is built from a pattern. awake keeps the label's original text as
// that pattern and hides the label; update toggles it and, while it shows, refresh expands the
// pattern again if the bindings changed.
void ControlsHelper::describe(TypeBuilder<ControlsHelper>& t) { t.name("ControlsHelper"); }
ZS_COMPONENT(ControlsHelper);

std::string ControlsHelper::expand(const std::string& pattern, World& world) {
    const PlayerOptions* options = world.findSystem<PlayerOptions>();
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t open = pattern.find('{', i);
        // Without an opening brace the closing search is skipped, so both cases of an incomplete
        // placeholder end in the branch that copies the rest unchanged.
        const std::size_t close = open == std::string::npos ? open : pattern.find('}', open);
        if (close == std::string::npos) {
            out.append(pattern, i, std::string::npos);
            break;
        }
        out.append(pattern, i, open - i);
        // In "Press {Reload}!" the braces are at 6 and 13, so the id is the 6 characters from 7,
        // and scanning resumes at 14.
        const std::string_view id(pattern.data() + open + 1, close - open - 1);
        if (const std::optional<int> action = PlayerOptions::actionIndex(id)) {
            const InputBinding& b = options ? options->binding(*action)
                                            : PlayerOptions::actions()[std::size_t(*action)].defaultBinding;
            out += b.displayName();
        } else {
            out.append(pattern, open, close - open + 1);
        }
        i = close + 1;
    }
    return out;
}

void ControlsHelper::awake() {
    m_helpText = object().getComponent<TextLabel>();
    if (TextLabel* label = m_helpText.get()) {
        m_pattern = label->text;
        label->enabled = false;
    }
}

void ControlsHelper::refresh() {
    TextLabel* label = m_helpText.get();
    if (!label) return;
    const PlayerOptions* options = world().findSystem<PlayerOptions>();
    const std::uint64_t revision = options ? options->revision() : 0;
    // The seen revision starts at the largest value, so revision 0, also used without player
    // options, still expands the text once.
    if (revision == m_seenRevision) return;
    m_seenRevision = revision;
    label->text = expand(m_pattern, world());
}

void ControlsHelper::update() {
    TextLabel* label = m_helpText.get();
    if (!label) return;
    // A physical key, not a virtual button.
    if (world().input().getKeyDown(Key::F1)) label->enabled = !label->enabled;
    // Rebinding happens in the pause menu's options while the help may be open.
    if (label->enabled) refresh();
}
