// platform/app/PlayerOptions.cpp
#include "platform/app/PlayerOptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace {

// The desktop key map: mouse = look, left button = "Shoot", right button held = "Fire2" (reported
// as a press on every held frame, so the game's press-this-frame aiming test aims while it is
// down), R "Reload", Space "Jump", E "Ammo", Esc "Cancel", Enter "Enter", WASD the movement axes
// (which the on-screen joystick follows while nobody drags it). The weapon slots (1, 2) and help
// (F1) are keys the game reads itself, not bindable actions.
constexpr std::array kActions = {
    ControlAction{.id = "Shoot", .label = "Shoot", .button = "Shoot", .defaultBinding = InputBinding::mouse(0)},
    ControlAction{.id = "Fire2", .label = "Aim", .button = "Fire2", .repeatWhileHeld = true,
                  .defaultBinding = InputBinding::mouse(1)},
    ControlAction{.id = "Reload", .label = "Reload", .button = "Reload", .defaultBinding = InputBinding::key(Key::R)},
    ControlAction{.id = "Jump", .label = "Jump", .button = "Jump", .defaultBinding = InputBinding::key(Key::Space)},
    ControlAction{.id = "Ammo", .label = "Buy ammo", .button = "Ammo", .defaultBinding = InputBinding::key(Key::E)},
    ControlAction{.id = "Cancel", .label = "Pause", .button = "Cancel", .defaultBinding = InputBinding::key(Key::Escape)},
    ControlAction{.id = "Enter", .label = "Skip intro", .button = "Enter", .defaultBinding = InputBinding::key(Key::Return)},
    ControlAction{.id = "MoveForward", .label = "Forward", .axis = "Vertical", .axisValue = 1,
                  .defaultBinding = InputBinding::key(Key::W)},
    ControlAction{.id = "MoveBack", .label = "Back", .axis = "Vertical", .axisValue = -1,
                  .defaultBinding = InputBinding::key(Key::S)},
    ControlAction{.id = "MoveLeft", .label = "Left", .axis = "Horizontal", .axisValue = -1,
                  .defaultBinding = InputBinding::key(Key::A)},
    ControlAction{.id = "MoveRight", .label = "Right", .axis = "Horizontal", .axisValue = 1,
                  .defaultBinding = InputBinding::key(Key::D)},
};

// Position is the pointer button number, so mouse(1) is "MouseRight". These names are written to
// the settings, and renaming one makes bindings saved under the old name unreadable. The texts
// shown to the player are kept apart below and can change freely.
constexpr std::array<std::string_view, Input::kMouseButtonCount> kMouseNames = {"MouseLeft", "MouseRight", "MouseMiddle",
                                                                                 "Mouse4", "Mouse5"};
constexpr std::array<std::string_view, Input::kMouseButtonCount> kMouseShown = {"Mouse Left", "Mouse Right",
                                                                                 "Mouse Middle", "Mouse 4", "Mouse 5"};

// Settings keys.
constexpr const char* kLook = "options.lookSensitivity";
constexpr const char* kAim = "options.aimSensitivity";
constexpr const char* kPadLook = "options.padLookSpeed";
constexpr const char* kInvert = "options.invertLook";
constexpr const char* kFov = "options.fieldOfView";
constexpr const char* kMaster = "options.masterVolume";
constexpr const char* kEffects = "options.effectsVolume";
constexpr const char* kMusic = "options.musicVolume";
constexpr const char* kDisplay = "options.display";
constexpr const char* kVsync = "options.vsync";
constexpr const char* kFrameRateKey = "options.maxFrameRate";
// The action's id becomes part of the key, as in "options.bind.Reload". Renaming an id therefore
// leaves the player's saved binding behind under the old key.
std::string bindingKey(const ControlAction& a) { return fmt::format("options.bind.{}", a.id); }

// Indexed by DisplayMode when saving and compared by position when loading, so the order must
// match the enum.
constexpr std::array<std::string_view, 2> kDisplayNames = {"Window", "Borderless"};
constexpr const char* kGraphics = "options.graphics";
// Indexed by GraphicsQuality when saving, and the position found is cast back to it when loading.
// Reordering the names would silently change what a saved quality means.
constexpr std::array<std::string_view, 3> kGraphicsNames = {"Low", "Medium", "High"};
constexpr const char* kRenderScale = "options.renderScale";

// Only writes the warning. The caller is the one that keeps the default.
void damaged(std::string_view key, std::string_view expected, std::string_view fallback) {
    Log::warning(fmt::format("settings: {}: expected {}; using the default, {}", key, expected, fallback));
}

/// A stored number in [lo, hi], or `fallback` (with a warning when a value was there but bad).
float readNumber(const StoredSettings& s, const char* key, float lo, float hi, float fallback) {
    // A key that is absent is normal, as on a first run, so it gives the default without a
    // warning.
    if (!s.hasKey(key)) return fallback;
    // NaN as the fallback marks a value that could not be read: it fails the isfinite test below
    // and ends up with the same warning as a number out of range.
    const float v = s.getFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    damaged(key, fmt::format("a number from {:g} to {:g}", lo, hi), fmt::format("{:g}", fallback));
    return fallback;
}

bool readFlag(const StoredSettings& s, const char* key, bool fallback) {
    if (!s.hasKey(key)) return fallback;
    // -1 plays the part NaN has in readNumber(): it is neither 0 nor 1, so it leads to the
    // warning.
    const int v = s.getInt(key, -1);
    if (v == 0 || v == 1) return v == 1;
    damaged(key, "0 or 1", fallback ? "1" : "0");
    return fallback;
}

}  // namespace

// ---- bindings ---------------------------------------------------------------------------------

std::string InputBinding::name() const {
    // fromName() must be able to read back whatever this returns, because the text goes into the
    // settings. A mouse code outside the table becomes "None" instead of indexing past its end.
    switch (device) {
        case Device::Key: return std::string(keyName(static_cast<Key>(code)));
        case Device::Mouse:
            return code >= 0 && code < int(kMouseNames.size()) ? std::string(kMouseNames[std::size_t(code)]) : "None";
        case Device::None: break;
    }
    return "None";
}

// "None" is a valid name and gives an unbound binding, which is different from the empty result
// for a name nobody knows. load() depends on this: the first leaves the action without a key, the
// second brings back its default with a warning.
std::optional<InputBinding> InputBinding::fromName(std::string_view name) {
    if (name == "None") return InputBinding{};
    for (std::size_t i = 0; i < kMouseNames.size(); ++i)
        if (kMouseNames[i] == name) return mouse(int(i));
    if (auto k = keyFromName(name)) return key(*k);
    return std::nullopt;
}

// For display only and never read back, so it may drop or add characters. An unbound action shows
// "-".
std::string InputBinding::displayName() const {
    if (device == Device::Mouse) return code >= 0 && code < int(kMouseShown.size()) ? std::string(kMouseShown[std::size_t(code)]) : "-";
    if (device != Device::Key) return "-";
    std::string n(keyName(static_cast<Key>(code)));
    // Cuts the five letters of "Alpha", so "Alpha1" is shown as "1".
    if (n.starts_with("Alpha")) return n.substr(5);  // the digit row
    // "LeftShift" -> "Left Shift"
    std::string out;
    for (std::size_t i = 0; i < n.size(); ++i) {
        // A space goes in only where a capital follows a small letter. Names such as "F1" or "R"
        // have no such place and stay whole.
        if (i > 0 && n[i] >= 'A' && n[i] <= 'Z' && n[i - 1] >= 'a' && n[i - 1] <= 'z') out += ' ';
        out += n[i];
    }
    return out;
}

// ---- the options ------------------------------------------------------------------------------

std::span<const ControlAction> PlayerOptions::actions() { return kActions; }

// The index returned is the one the binding functions take. An unknown id gives nothing.
std::optional<int> PlayerOptions::actionIndex(std::string_view id) {
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (kActions[i].id == id) return int(i);
    return std::nullopt;
}

// The defaults go in first, one per action and in table order, because load() overwrites single
// entries by index and leaves the others alone.
PlayerOptions::PlayerOptions(World& world) : WorldSystem(world) {
    m_bindings.reserve(kActions.size());
    for (const ControlAction& a : kActions) m_bindings.push_back(a.defaultBinding);
    load();
}

// Writes the members directly instead of using the setters, so loading neither saves anything nor
// moves the revision. Each setting is checked by itself, and a bad one does not stop those after
// it.
void PlayerOptions::load() {
    const StoredSettings& s = world().system<AppServices>().storedSettings();
    m_look = readNumber(s, kLook, kMinSensitivity, kMaxSensitivity, 1);
    m_aim = readNumber(s, kAim, kMinSensitivity, kMaxSensitivity, 1);
    m_padLook = readNumber(s, kPadLook, kMinSensitivity, kMaxSensitivity, 1);
    m_invert = readFlag(s, kInvert, false);
    m_fov = readNumber(s, kFov, kMinFieldOfView, kMaxFieldOfView, kDefaultFieldOfView);
    m_master = readNumber(s, kMaster, 0, 1, 1);
    m_effects = readNumber(s, kEffects, 0, 1, 1);
    m_music = readNumber(s, kMusic, 0, 1, 1);
    m_vsync = readFlag(s, kVsync, true);
    // Zero is accepted separately because it means no limit and lies outside the range. A stored
    // 20 is refused, and m_maxFrameRate stays empty, so the limit follows the display.
    if (s.hasKey(kFrameRateKey)) {
        const int v = s.getInt(kFrameRateKey, -1);
        if (v == 0 || (v >= kMinFrameRate && v <= kMaxFrameRate))
            m_maxFrameRate = v;
        else
            damaged(kFrameRateKey, fmt::format("0 or a whole number from {} to {}", kMinFrameRate, kMaxFrameRate),
                    "the display's refresh rate");
    }
    if (s.hasKey(kDisplay)) {
        // "?" is neither of the two names, so falling back to it leads to the warning. "Window"
        // needs no assignment, as the member already starts with it.
        const std::string v = s.getString(kDisplay, "?");
        if (v == kDisplayNames[1])
            m_display = DisplayMode::Borderless;
        else if (v != kDisplayNames[0])
            damaged(kDisplay, "\"Window\" or \"Borderless\"", "Window");
    }
    if (s.hasKey(kGraphics)) {
        const std::string v = s.getString(kGraphics, "?");
        // The position of the name in the table is the numeric value of the quality.
        const auto at = std::find(kGraphicsNames.begin(), kGraphicsNames.end(), v);
        if (at != kGraphicsNames.end())
            m_graphics = GraphicsQuality(at - kGraphicsNames.begin());
        else
            damaged(kGraphics, "\"Low\", \"Medium\" or \"High\"", "Medium");
    }
    // Read without readNumber() because there is no fixed number to fall back on: an empty
    // m_renderScale means the value comes from the quality.
    if (s.hasKey(kRenderScale)) {
        const float v = s.getFloat(kRenderScale, std::numeric_limits<float>::quiet_NaN());
        if (std::isfinite(v) && v >= kMinRenderScale && v <= kMaxRenderScale)
            m_renderScale = v;
        else
            damaged(kRenderScale, fmt::format("a number from {} to {}", kMinRenderScale, kMaxRenderScale),
                    "the quality's");
    }
    // A missing key keeps the default. Two actions may load the same input; that is accepted here
    // and reported by conflicts().
    for (std::size_t i = 0; i < kActions.size(); ++i) {
        const std::string key = bindingKey(kActions[i]);
        if (!s.hasKey(key)) continue;
        if (auto b = InputBinding::fromName(s.getString(key, "?")))
            m_bindings[i] = *b;
        else
            damaged(key, "a key name (\"R\", \"Space\", \"MouseLeft\")", kActions[i].defaultBinding.name());
    }
}

// The common end of every setter. It writes the whole set of options rather than the one that
// changed, so a setter must have finished its members before calling it. It does not compare old
// and new values: a step pressed at a limit still counts as a change.
void PlayerOptions::changed() {
    ++m_revision;
    StoredSettings& s = world().system<AppServices>().storedSettings();
    s.setFloat(kLook, m_look);
    s.setFloat(kAim, m_aim);
    s.setFloat(kPadLook, m_padLook);
    s.setInt(kInvert, m_invert ? 1 : 0);
    s.setFloat(kFov, m_fov);
    s.setFloat(kMaster, m_master);
    s.setFloat(kEffects, m_effects);
    s.setFloat(kMusic, m_music);
    s.setString(kDisplay, kDisplayNames[std::size_t(m_display)]);
    s.setInt(kVsync, m_vsync ? 1 : 0);
    // Left out until the player picks one: the default follows the display it runs on.
    if (m_maxFrameRate) s.setInt(kFrameRateKey, *m_maxFrameRate);
    // Used as an index without a check, which is why setGraphicsQuality() refuses values outside
    // the enum.
    s.setString(kGraphics, kGraphicsNames[std::size_t(m_graphics)]);
    // Left out while it follows the quality, so that another quality brings its own.
    if (m_renderScale)
        s.setFloat(kRenderScale, *m_renderScale);
    else
        s.deleteKey(kRenderScale);
    for (std::size_t i = 0; i < kActions.size(); ++i) s.setString(bindingKey(kActions[i]), m_bindings[i].name());
    s.save();
}

namespace {
/// NaN (a slider fed nothing) keeps the old value; anything else is cut to the limits.
float within(float v, float lo, float hi, float old) { return std::isfinite(v) ? std::clamp(v, lo, hi) : old; }
}  // namespace

// Values out of range are cut, so 7 becomes 5 and 0 becomes 0.1. One that is not finite leaves the
// present value, though the revision still moves and the options are saved.
void PlayerOptions::setLookSensitivity(float v) {
    m_look = within(v, kMinSensitivity, kMaxSensitivity, m_look);
    changed();
}
void PlayerOptions::setAimSensitivity(float v) {
    m_aim = within(v, kMinSensitivity, kMaxSensitivity, m_aim);
    changed();
}
void PlayerOptions::setPadLookSpeed(float v) {
    m_padLook = within(v, kMinSensitivity, kMaxSensitivity, m_padLook);
    changed();
}
void PlayerOptions::setInvertLook(bool v) {
    m_invert = v;
    changed();
}
// Only stores the angle. The camera follows in the next render(), which adds the difference to
// whatever its field of view is by then.
void PlayerOptions::setFieldOfView(float degrees) {
    m_fov = within(degrees, kMinFieldOfView, kMaxFieldOfView, m_fov);
    changed();
}
// The gains are stored separately and multiplied only in render(), so turning the master down to 0
// and up again brings the other two back as they were.
void PlayerOptions::setMasterVolume(float v) {
    m_master = within(v, 0, 1, m_master);
    changed();
}
void PlayerOptions::setEffectsVolume(float v) {
    m_effects = within(v, 0, 1, m_effects);
    changed();
}
void PlayerOptions::setMusicVolume(float v) {
    m_music = within(v, 0, 1, m_music);
    changed();
}
// Nothing is applied to a window here; the higher revision is the signal to do so.
void PlayerOptions::setDisplayMode(DisplayMode mode) {
    m_display = mode;
    changed();
}
void PlayerOptions::setVsync(bool v) {
    m_vsync = v;
    changed();
}

void PlayerOptions::setMaxFrameRate(int fps) {
    // A value between 0 and the least limit depends on where it came from. From 30, a step down
    // asks for 20 and turns the limit off; from none, a step up asks for 10 and gives 30. The
    // comparison uses maxFrameRate(), so a display rate still standing in for a choice counts as a
    // limit. Large values are cut to 500.
    if (fps <= 0)
        fps = 0;
    else if (fps < kMinFrameRate)
        fps = maxFrameRate() == 0 ? kMinFrameRate : 0;
    else
        fps = std::min(fps, kMaxFrameRate);
    // From here on the limit is the player's choice, even at 0, and no longer follows the display.
    m_maxFrameRate = fps;
    changed();
}

void PlayerOptions::setGraphicsQuality(GraphicsQuality q) {
    if (int(q) < 0 || int(q) > int(GraphicsQuality::High)) return;
    m_graphics = q;
    // Has to happen before changed(), which then removes the saved scale as well. This also
    // applies when the same quality is set again.
    m_renderScale.reset();
    changed();
}

// The quality's value is looked up on each call and not stored, so it is right straight after the
// quality changes.
float PlayerOptions::renderScale() const { return m_renderScale.value_or(RenderSettings::of(m_graphics).renderScale); }

void PlayerOptions::setRenderScale(float scale) {
    // Returns before changed(), so unlike the other number setters a value that is not finite
    // causes no save and no new revision.
    if (!std::isfinite(scale)) return;
    m_renderScale = std::clamp(scale, kMinRenderScale, kMaxRenderScale);
    changed();
}

// An index outside the table is ignored. The input is not taken away from another action that
// already uses it: both keep it, and conflicts() names the clash.
void PlayerOptions::setBinding(int action, InputBinding b) {
    if (action < 0 || action >= int(m_bindings.size())) return;
    m_bindings[std::size_t(action)] = b;
    // A binding set by any route ends the wait for a key, including one begun for a different
    // action.
    m_capture.reset();
    Log::debug(fmt::format("options: {} bound to {}", kActions[std::size_t(action)].id, b.name()));
    changed();
}

// Only the key map goes back; sensitivities, volumes and the rest stay. A capture in progress is
// dropped, so a later key press cannot overwrite a binding just restored.
void PlayerOptions::resetBindings() {
    for (std::size_t i = 0; i < kActions.size(); ++i) m_bindings[i] = kActions[i].defaultBinding;
    m_capture.reset();
    changed();
}

std::vector<int> PlayerOptions::conflicts(int action) const {
    std::vector<int> out;
    // Without the bound() test, all unbound actions would compare equal and be reported as
    // clashing. An index out of range gives an empty list as well.
    if (action < 0 || action >= int(m_bindings.size()) || !m_bindings[std::size_t(action)].bound()) return out;
    // Device and code must both match, so a key and a mouse button with the same number are
    // different inputs.
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (int(i) != action && m_bindings[i] == m_bindings[std::size_t(action)]) out.push_back(int(i));
    return out;
}

void PlayerOptions::render() {
    // The option is the camera's base: what the scene or a zoom did to the field of view since the
    // last frame is kept, and only the option's own change is added. A camera seen for the first
    // time takes its scene value as the base to move from.
    if (Camera* cam = Camera::main(world())) {
        // A different main camera, for example after a scene change, starts again from its own
        // value: with 50 in the scene and the option at 60, the line below adds 10 and gives 60.
        if (m_camera.get() != cam) {
            m_camera = cam;
            m_cameraBase = cam->fieldOfView;
        }
        // While the option stands still this adds 0, so a zoom is left alone. If a zoom has set
        // the camera to 40 and the option goes from 60 to 75, the camera moves to 55 and the base
        // becomes 75.
        cam->fieldOfView += m_fov - m_cameraBase;
        m_cameraBase = m_fov;
    }
    AudioSystem& audio = world().system<AudioSystem>();
    // The master gain is already multiplied in: master 0.5 and effects 0.8 give 0.4. Both fields
    // are written again in each render(), so a value set on the audio system elsewhere does not
    // last.
    audio.masterVolume = m_master * m_effects;
    audio.musicVolume = m_master * m_music;
}
