// platform/input/Input.cpp
#include "platform/input/Input.h"

#include <bit>
#include <cstdint>


namespace {

constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Escape", "Return", "Space", "LeftShift", "Tab", "Backspace", "Up", "Down", "Left", "Right",
    "LeftControl", "LeftAlt", "RightShift", "RightControl",
};

}  // namespace

std::string_view keyName(Key key) {
    const auto index = static_cast<size_t>(key);
    return index < kKeyNames.size() ? kKeyNames[index] : std::string_view{};
}

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    }
    return std::nullopt;
}

void Input::ButtonState::feed(bool press) {
    if (press == fedHeld) return;
    fedHeld = press;
    if (press) {
        sawPress = true;
        // fedHeld was false, so while this frame's snapshot is held a release came first (fed
        // since, or the release half of a tap): this press belongs to the frame after the release.
        if (held) pressAfterRelease = true;
    } else {
        sawRelease = true;
    }
}

void Input::ButtonState::advance() {
    down = false;
    up = false;
    bool carryPress = false;
    if (held) {
        // A release since last frame ends the hold this frame, even if the button was pressed
        // again after it: that press is owed to the next frame (with fedHeld false it was a tap,
        // which would otherwise be lost).
        if (!fedHeld || sawRelease) {
            held = false;
            up = true;
            carryPress = pressAfterRelease;
        }
    } else if (fedHeld || sawPress) {
        // A press already released again (a tap) still holds for this one frame; fedHeld is
        // false, so next frame reports the release.
        held = true;
        down = true;
    }
    if (held && repeatWhileHeld) down = true;
    sawPress = carryPress;
    sawRelease = false;
    pressAfterRelease = false;
}

const Input::ButtonState* Input::findButton(std::string_view name) const {
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : &it->second;
}

Input::ButtonState& Input::button(std::string_view name) {
    auto it = m_buttons.find(name);
    if (it == m_buttons.end()) it = m_buttons.emplace(std::string(name), ButtonState{}).first;
    return it->second;
}

bool Input::getButtonDown(std::string_view name) const {
    const ButtonState* state = findButton(name);
    return state && state->down;
}

bool Input::getButton(std::string_view name) const {
    const ButtonState* state = findButton(name);
    return state && state->held;
}

bool Input::getButtonUp(std::string_view name) const {
    const ButtonState* state = findButton(name);
    return state && state->up;
}

float Input::getAxis(std::string_view name) const {
    const auto it = m_axes.find(name);
    return it == m_axes.end() ? 0.0f : it->second.value;
}

bool Input::getKeyDown(Key key) const { return m_keys[static_cast<size_t>(key)].down; }
bool Input::getKey(Key key) const { return m_keys[static_cast<size_t>(key)].held; }
bool Input::getKeyUp(Key key) const { return m_keys[static_cast<size_t>(key)].up; }

bool Input::getMouseButtonDown(int button) const {
    return validMouseButton(button) && m_mouseButtons[static_cast<size_t>(button)].down;
}

bool Input::getMouseButton(int button) const {
    return validMouseButton(button) && m_mouseButtons[static_cast<size_t>(button)].held;
}

bool Input::getMouseButtonUp(int button) const {
    return validMouseButton(button) && m_mouseButtons[static_cast<size_t>(button)].up;
}

bool Input::anyKey() const {
    for (const auto& state : m_keys) {
        if (state.held) return true;
    }
    for (const auto& state : m_mouseButtons) {
        if (state.held) return true;
    }
    for (const auto& [name, state] : m_buttons) {
        if (state.held) return true;
    }
    return false;
}

bool Input::anyKeyDown() const {
    for (const auto& state : m_keys) {
        if (state.down) return true;
    }
    for (const auto& state : m_mouseButtons) {
        if (state.down) return true;
    }
    for (const auto& [name, state] : m_buttons) {
        if (state.down) return true;
    }
    return false;
}

// Each feed is recorded only when it changes something: holding a held button or setting an axis
// to its value is no feed at all, and a recording of a bot that sets its axes every frame stays small.
void Input::setButton(std::string_view name, bool held) {
    ButtonState& state = button(name);
    if (state.fedHeld == held) return;
    state.feed(held);
    if (InputFeedListener* r = recorder()) r->button(name, held ? ButtonFeed::Press : ButtonFeed::Release);
}

void Input::tapButton(std::string_view name) {
    ButtonState& state = button(name);
    state.feed(true);
    state.feed(false);
    if (InputFeedListener* r = recorder()) r->button(name, ButtonFeed::Tap);
}

void Input::setRepeatWhileHeld(std::string_view name, bool repeat) {
    ButtonState& state = button(name);
    if (state.repeatWhileHeld == repeat) return;
    state.repeatWhileHeld = repeat;
    if (InputFeedListener* r = recorder()) r->button(name, repeat ? ButtonFeed::Repeat : ButtonFeed::Once);
}

void Input::setAxis(std::string_view name, float value) {
    auto it = m_axes.find(name);
    if (it == m_axes.end()) it = m_axes.emplace(std::string(name), AxisState{}).first;
    // Bit patterns, not ==: -0 and 0 must both reach a recording.
    if (std::bit_cast<std::uint32_t>(it->second.fed) == std::bit_cast<std::uint32_t>(value)) return;
    it->second.fed = value;
    if (InputFeedListener* r = recorder()) r->axis(name, value);
}

void Input::setKey(Key key, bool held) {
    const auto index = static_cast<size_t>(key);
    if (index >= m_keys.size() || m_keys[index].fedHeld == held) return;
    m_keys[index].feed(held);
    if (InputFeedListener* r = recorder()) r->key(key, held);
}

void Input::setMouseButton(int button, bool held) {
    if (!validMouseButton(button) || m_mouseButtons[static_cast<size_t>(button)].fedHeld == held) return;
    m_mouseButtons[static_cast<size_t>(button)].feed(held);
    if (InputFeedListener* r = recorder()) r->mouse(button, held);
}

void Input::setMousePosition(Vec2 position) {
    if (position == m_mouseFed) return;
    m_mouseFed = position;
    if (InputFeedListener* r = recorder()) r->pointer(position);
}

void Input::clickElement(std::string_view objectPath, int option) {
    m_elementClicksFed.push_back({std::string(objectPath), option});
    if (InputFeedListener* r = recorder()) r->click(objectPath, option);
}

void Input::releaseAll() {
    // Presses fed earlier in this frame are dropped too: nothing is held or pressed afterwards.
    const auto release = [](ButtonState& state) {
        state.feed(false);
        state.sawPress = false;
        state.pressAfterRelease = false;
    };
    for (auto& [name, state] : m_buttons) release(state);
    for (auto& state : m_keys) release(state);
    for (auto& state : m_mouseButtons) release(state);
    for (auto& [name, axis] : m_axes) axis.fed = 0.0f;
    m_elementClicksFed.clear();
    if (InputFeedListener* r = recorder()) r->releaseAll();
}

void Input::beginFrame() {
    m_inFrame = true;
    for (auto& [name, state] : m_buttons) state.advance();
    for (auto& state : m_keys) state.advance();
    for (auto& state : m_mouseButtons) state.advance();
    for (auto& [name, axis] : m_axes) axis.value = axis.fed;
    m_mouseSnapshot = m_mouseFed;
    m_elementClicks.clear();
    m_elementClicks.swap(m_elementClicksFed);
}
