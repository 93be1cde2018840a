// shooter/ShooterInput.h — the shooter framework's input: the virtual buttons and axes its
// components read, by name, so the desktop mapping, on-screen controls and the autopilot all feed it.
// On a keyboard the keys 1 to 9 also pick the weapon slots, Q switches the ammunition type, Left
// Shift runs and C crouches (keys read as keys, like the game's weapon slots).
#pragma once

class World;

struct ShooterInput {
    static constexpr const char* kFire = "Shoot";
    static constexpr const char* kZoom = "Fire2";
    static constexpr const char* kReload = "Reload";
    static constexpr const char* kRun = "Run";
    static constexpr const char* kCrouch = "Crouch";
    static constexpr const char* kSwitchAmmo = "SwitchAmmo";
    static constexpr const char* kWeapon1 = "Weapon1";  ///< "Weapon2", "Weapon3" follow
    static constexpr const char* kLookX = "mouseX";
    static constexpr const char* kLookY = "mouseY";
    static constexpr const char* kMoveX = "Horizontal";
    static constexpr const char* kMoveY = "Vertical";

    static bool zoomHeld(World& w);
    static bool zoomPressed(World& w);
    static bool zoomReleased(World& w);
    static float lookX(World& w);
    static float lookY(World& w);
    static bool fireHeld(World& w);
    static bool fireReleased(World& w);
    static bool reloadPressed(World& w);
    static bool runHeld(World& w);
    static bool crouchHeld(World& w);
    static bool switchAmmoPressed(World& w);
    /// The weapon slot (0-based) whose button went down this frame, or -1.
    static int weaponSlotPressed(World& w, int slots);
    static float moveX(World& w);
    static float moveY(World& w);
};
