// platform/app/PlayerOptions.h — the options a player sets (look and aim sensitivity, invert look,
// field of view, volumes, display mode, vsync, key bindings, gamepad look speed), kept in the
// stored settings and applied at once.
//
// One world system that every side reads: the input layer takes the bindings and the look scales,
// the window host the display mode and vsync, and this system itself puts the field of view on
// the main camera and the volumes on the audio system in each render phase. Each change is saved
// straight away (the settings file is small and written atomically).
//
// The controls table (actions()) is the one place the desktop's default key map is written down.
// A stored value that is damaged (wrong type, out of range, an unknown name) is read as its
// default with one warning; the rest of the file is read as usual and nothing is rewritten until
// the next change.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"
#include "platform/input/Input.h"
#include "platform/render/ShadingGlsl.h"

class Camera;

/// A key or a pointer button the player bound to an action.
struct InputBinding {
    enum class Device : std::uint8_t { None, Key, Mouse };
    Device device = Device::None;
    /// The Key's value (keys) or Input's pointer button number, 0 left .. 4 (mouse).
    int code = 0;

    static constexpr InputBinding key(Key k) { return {Device::Key, static_cast<int>(k)}; }
    static constexpr InputBinding mouse(int button) { return {Device::Mouse, button}; }
    bool bound() const { return device != Device::None; }
    friend bool operator==(const InputBinding&, const InputBinding&) = default;

    /// The name kept in the settings: the key's name ("R", "Space", "Alpha1"), "MouseLeft",
    /// "MouseRight", "MouseMiddle", "Mouse4", "Mouse5", or "None".
    std::string name() const;
    /// The binding with that name; nothing for an unknown name.
    static std::optional<InputBinding> fromName(std::string_view name);
    /// The name shown to the player ("R", "1", "Left Shift", "Mouse Right", "-").
    std::string displayName() const;
};

/// One bindable control of the game and its default input (the desktop key map).
struct ControlAction {
    std::string_view id{};      ///< settings key part ("Reload"); equals the virtual button fed, if any
    std::string_view label{};   ///< shown in the controls panel
    std::string_view button{};  ///< virtual button held while the input is down ("" for a move)
    std::string_view axis{};    ///< axis this adds `axisValue` to while down ("" for none)
    float axisValue = 0;
    /// The virtual button reports went-down on every frame it is held (aiming).
    bool repeatWhileHeld = false;
    InputBinding defaultBinding{};
};

enum class DisplayMode : std::uint8_t { Window, Borderless };

class PlayerOptions : public WorldSystem {
public:
    explicit PlayerOptions(World& world);
    /// Before the interface: the camera and the volume are right in the frame drawn.
    SystemOrder order() const override { return SystemOrder::Settings; }

    /// The controls, in the order the controls panel lists them, with the default key map.
    static std::span<const ControlAction> actions();
    static std::optional<int> actionIndex(std::string_view id);

    // Limits; a stored value outside them is damaged and read as the default.
    static constexpr float kMinSensitivity = 0.1f, kMaxSensitivity = 5.0f;
    static constexpr float kMinFieldOfView = 60, kMaxFieldOfView = 110;
    static constexpr float kDefaultFieldOfView = 60;

    /// Factor on the look axes from the mouse and the touch look pad (1 keeps the game's own).
    float lookSensitivity() const { return m_look; }
    /// The same factor while aiming (the aim button held); separate so aiming can be slower.
    float aimSensitivity() const { return m_aim; }
    /// Factor on the gamepad's right-stick turning speed.
    float padLookSpeed() const { return m_padLook; }
    bool invertLook() const { return m_invert; }
    /// Vertical field of view of the main camera at rest, degrees (60..110). A zoom that changes
    /// the camera's field of view changes it from this base.
    float fieldOfView() const { return m_fov; }
    /// Linear gains 0..1: master applies to every sound, effects to all but the music, music to
    /// the scenes' music alone.
    float masterVolume() const { return m_master; }
    float effectsVolume() const { return m_effects; }
    float musicVolume() const { return m_music; }
    DisplayMode displayMode() const { return m_display; }
    /// Whether the player asks for vsync (what the driver granted is vsyncInForce()).
    bool vsync() const { return m_vsync; }
    /// Frames a second the window is held to while vsync is not in force; 0 for no limit. Until
    /// the player sets one it is the display's refresh rate (60 where the display does not say).
    int maxFrameRate() const { return m_maxFrameRate.value_or(m_displayRate); }
    static constexpr int kMinFrameRate = 30, kMaxFrameRate = 500;

    /// What the window host found: vsync is waiting on the display (true), or it is not, because
    /// the driver refused or the run does not wait (false); nothing before a window applied it.
    std::optional<bool> vsyncInForce() const { return m_vsyncInForce; }
    void setVsyncInForce(bool inForce) { m_vsyncInForce = inForce; }
    /// The display's refresh rate in hertz, the frame rate limit's default (0 or less: unknown, 60).
    void setDisplayRefreshRate(int hertz) { m_displayRate = hertz > 0 ? hertz : 60; }
    /// Low / Medium / High: shadow size and cascades, effects (the window's renderer reads it).
    GraphicsQuality graphicsQuality() const { return m_graphics; }
    /// The 3D scene's resolution relative to the window (the interface is always drawn at the
    /// window's own): the player's choice, or until there is one the quality's (RenderSettings).
    float renderScale() const;
    /// Whether the render scale is the player's choice rather than the quality's.
    bool renderScaleChosen() const { return m_renderScale.has_value(); }
    static constexpr float kMinRenderScale = 0.5f, kMaxRenderScale = 1.0f;

    void setLookSensitivity(float v);
    void setAimSensitivity(float v);
    void setPadLookSpeed(float v);
    void setInvertLook(bool v);
    void setFieldOfView(float degrees);
    void setMasterVolume(float v);
    void setEffectsVolume(float v);
    void setMusicVolume(float v);
    void setDisplayMode(DisplayMode mode);
    void setVsync(bool v);
    /// 0 turns the limit off; other values are kept within kMinFrameRate..kMaxFrameRate, and a step
    /// below the least from a limit turns it off (from none it is the least), so the options'
    /// stepper walks None, 30, 40, ...
    void setMaxFrameRate(int fps);
    /// Another quality brings its own render scale: a choice made for the old one is dropped.
    void setGraphicsQuality(GraphicsQuality q);
    /// Kept within kMinRenderScale..kMaxRenderScale; NaN changes nothing.
    void setRenderScale(float scale);

    /// The look factor for mouse and touch: the aiming one while aiming.
    float lookScale(bool aiming) const { return aiming ? m_aim : m_look; }

    const InputBinding& binding(int action) const { return m_bindings.at(std::size_t(action)); }
    void setBinding(int action, InputBinding b);
    /// Every binding back to the table's default.
    void resetBindings();
    /// The other actions bound to the same input as `action` (none when it is unbound).
    std::vector<int> conflicts(int action) const;

    /// Press-to-bind: the next key or pointer button pressed is bound to `action` by the input
    /// layer (Escape gives up). Only one action waits at a time.
    void beginCapture(int action) { m_capture = action; }
    void cancelCapture() { m_capture.reset(); }
    std::optional<int> capturing() const { return m_capture; }

    /// Grows by one on every change; the window host re-applies the display options when it moves.
    std::uint64_t revision() const { return m_revision; }

    /// Applies the field of view and the volumes.
    void render() override;

private:
    void load();
    void changed();

    float m_look = 1, m_aim = 1, m_padLook = 1;
    bool m_invert = false;
    float m_fov = kDefaultFieldOfView;
    float m_master = 1, m_effects = 1;
    float m_music = 1;
    DisplayMode m_display = DisplayMode::Window;
    bool m_vsync = true;
    std::optional<int> m_maxFrameRate;  ///< the player's choice; none: the display's rate
    int m_displayRate = 60;
    std::optional<bool> m_vsyncInForce;
    GraphicsQuality m_graphics = GraphicsQuality::Medium;
    std::optional<float> m_renderScale;  ///< the player's choice; none: the quality's
    std::vector<InputBinding> m_bindings;
    std::optional<int> m_capture;
    std::uint64_t m_revision = 0;

    Ref<Camera> m_camera;     ///< the main camera the field of view was put on
    float m_cameraBase = 0;   ///< the field of view last put on it
};
