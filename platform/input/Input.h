// platform/input/Input.h — the input state one world reads: virtual buttons and axes by name,
// keyboard keys, pointer buttons and position, and the cursor state the window host applies.
//
// Two sides. Feeders (the window host, on-screen controls, the input script, the autopilot) call
// the set/press/release/tap functions at any time. Game code queries. beginFrame(), called once at
// the very start of each frame, turns everything fed since the previous beginFrame into this
// frame's snapshot: every query during a frame gives the same answer, and anything fed during the
// frame shows up in the next one. A press and release fed within one frame is still seen: down in
// the next frame, up in the frame after.
#pragma once
#include "platform/math/Vec.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Keyboard keys the game and its hosts use.
enum class Key : uint8_t {
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Return, Space, LeftShift, Tab, Backspace, Up, Down, Left, Right,
    // Later additions go at the end: recorded input scripts name keys, and nothing stores numbers.
    LeftControl, LeftAlt, RightShift, RightControl,
};
/// Number of Key values.
inline constexpr int kKeyCount = static_cast<int>(Key::RightControl) + 1;

/// The key's name as written in input scripts: the enumerator's name ("Alpha1", "Space", "F12").
std::string_view keyName(Key key);
/// The key with that exact (case-sensitive) name, or nothing.
std::optional<Key> keyFromName(std::string_view name);

/// What a feed did to a button, in the words of an input script.
enum class ButtonFeed : uint8_t { Tap, Press, Release, Repeat, Once };

/// A click on an interface element by its object path (Input::clickElement): a plain click (a
/// button; a dropdown's box, which opens or closes its list), one of a dropdown's options picked,
/// or its open list closed (a press beside it, Escape).
struct ElementClick {
    static constexpr int kClick = -1;
    static constexpr int kCloseList = -2;
    std::string path;
    int option = kClick;  ///< kClick, kCloseList, or the index of the option picked
};

/// Told of every feed made between frames. The run's recorder (platform/app) is one: this layer
/// only says what happened, writing it down is the host's business.
class InputFeedListener {
public:
    virtual void button(std::string_view name, ButtonFeed action) = 0;
    virtual void axis(std::string_view name, float value) = 0;
    virtual void key(Key key, bool held) = 0;
    virtual void mouse(int button, bool held) = 0;
    virtual void pointer(Vec2 position) = 0;
    virtual void releaseAll() = 0;
    virtual void click(std::string_view objectPath, int option) = 0;

protected:
    ~InputFeedListener() = default;
};

/// How the window host treats the system cursor.
enum class CursorLockMode : uint8_t {
    None,      ///< free
    Locked,    ///< held in the window centre (mouse look)
    Confined,  ///< kept inside the window
};

class Input {
public:
    /// Pointer buttons: 0 left, 1 right, 2 middle; 3 and 4 are the side buttons.
    static constexpr int kMouseButtonCount = 5;

    // ---- queries (this frame's snapshot) ----

    /// The virtual button went down this frame (every held frame for a repeat-while-held button).
    /// Unknown names give false.
    bool getButtonDown(std::string_view name) const;
    /// The virtual button is held this frame.
    bool getButton(std::string_view name) const;
    /// The virtual button went up this frame.
    bool getButtonUp(std::string_view name) const;
    /// The named axis' value this frame (typically −1..1, mouse axes in pixels moved); unknown names give 0.
    float getAxis(std::string_view name) const;

    bool getKeyDown(Key key) const;
    bool getKey(Key key) const;
    bool getKeyUp(Key key) const;

    /// Pointer button (0 left, 1 right, 2 middle); out-of-range buttons give false.
    bool getMouseButtonDown(int button) const;
    bool getMouseButton(int button) const;
    bool getMouseButtonUp(int button) const;
    /// Pointer position in the interface's pixels (UiSystem's screen, which the window scales onto
    /// itself), origin bottom-left, this frame.
    Vec2 mousePosition() const { return m_mouseSnapshot; }

    /// Interface elements clicked by path this frame (see clickElement), in feeding order.
    const std::vector<ElementClick>& elementClicks() const { return m_elementClicks; }

    /// Any key, pointer button or virtual button is held this frame.
    bool anyKey() const;
    /// Any key, pointer button or virtual button went down this frame.
    bool anyKeyDown() const;

    // ---- cursor (set by game code, applied by the window host) ----

    CursorLockMode cursorLockState() const { return m_cursorLockState; }
    void setCursorLockState(CursorLockMode mode) { m_cursorLockState = mode; }
    bool cursorVisible() const { return m_cursorVisible; }
    void setCursorVisible(bool visible) { m_cursorVisible = visible; }

    // ---- feeding (takes effect at the next beginFrame) ----

    /// Holds or releases the virtual button.
    void setButton(std::string_view name, bool held);
    void pressButton(std::string_view name) { setButton(name, true); }
    void releaseButton(std::string_view name) { setButton(name, false); }
    /// A press and release at once: seen as down (and held) next frame, up the frame after.
    /// The button is left released (tapping a button that is being held just releases it).
    void tapButton(std::string_view name);
    /// Makes the button report went-down on every frame it is held, not just the first.
    void setRepeatWhileHeld(std::string_view name, bool repeat);
    /// Sets the axis; it keeps this value until set again.
    void setAxis(std::string_view name, float value);
    void setKey(Key key, bool held);
    /// Out-of-range buttons are ignored.
    void setMouseButton(int button, bool held);
    /// Pointer position in the interface's pixels, origin bottom-left.
    void setMousePosition(Vec2 position);
    /// A click on the interface element at an object path ("Menu/MainButtons/StartGame"), as a
    /// pointer released over it would give; the interface system performs it during the next frame.
    /// Scripts use it to press buttons without knowing where the layout puts them, and the window
    /// turns its pointer's, keys' and pad's presses of the interface into these so that a recording
    /// holds them. `option`: ElementClick's (a dropdown's option, or its list closed).
    void clickElement(std::string_view objectPath, int option = ElementClick::kClick);
    /// Releases every button, key and pointer button and zeroes every axis (e.g. on focus loss).
    void releaseAll();

    // ---- frame ----

    /// Takes this frame's snapshot of everything fed so far. Call once, first thing in the frame.
    void beginFrame();
    /// The frame begun by beginFrame is over: what is fed from now on comes from outside it.
    void endFrame() { m_inFrame = false; }

    // ---- recording ----

    /// Passes every feed made between frames (the host's devices, the autopilot, an input script)
    /// to `recorder` as well; nullptr stops. Feeds made during a frame come from the frame's own
    /// components (an on-screen button under the recorded pointer) and are left out: a replay
    /// makes them again.
    void setRecorder(InputFeedListener* recorder) { m_recorder = recorder; }

private:
    struct ButtonState {
        // Fed side, since the previous beginFrame.
        bool fedHeld = false;
        bool sawPress = false;
        bool sawRelease = false;
        bool pressAfterRelease = false;
        bool repeatWhileHeld = false;
        // This frame's snapshot.
        bool held = false;
        bool down = false;
        bool up = false;

        void feed(bool press);
        void advance();
    };
    struct AxisState {
        float fed = 0;
        float value = 0;
    };

    const ButtonState* findButton(std::string_view name) const;
    ButtonState& button(std::string_view name);
    static bool validMouseButton(int button) { return button >= 0 && button < kMouseButtonCount; }

    // std::less<> lets string_view look names up without building a string.
    std::map<std::string, ButtonState, std::less<>> m_buttons;
    std::map<std::string, AxisState, std::less<>> m_axes;
    std::array<ButtonState, kKeyCount> m_keys{};
    std::array<ButtonState, kMouseButtonCount> m_mouseButtons{};
    Vec2 m_mouseFed;
    Vec2 m_mouseSnapshot;
    std::vector<ElementClick> m_elementClicksFed;
    std::vector<ElementClick> m_elementClicks;
    InputFeedListener* m_recorder = nullptr;
    bool m_inFrame = false;
    InputFeedListener* recorder() const { return m_inFrame ? nullptr : m_recorder; }
    CursorLockMode m_cursorLockState = CursorLockMode::None;
    bool m_cursorVisible = true;
};
