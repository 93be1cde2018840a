// shooter/ShooterInput.cpp
#include "shooter/ShooterInput.h"

#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"

// Thin per-frame queries that turn the framework's actions into calls on the world's input, with
// no state kept between calls. Held queries read getButton, pressed ones getButtonDown and
// released ones getButtonUp, so the edge queries must be asked each frame or the edge is missed.
// Run, crouch, ammunition switch and weapon slots also accept a fixed key.
bool ShooterInput::zoomHeld(World& w) { return w.input().getButton(kZoom); }
bool ShooterInput::zoomPressed(World& w) { return w.input().getButtonDown(kZoom); }
bool ShooterInput::zoomReleased(World& w) { return w.input().getButtonUp(kZoom); }
float ShooterInput::lookX(World& w) { return w.input().getAxis(kLookX); }
float ShooterInput::lookY(World& w) { return w.input().getAxis(kLookY); }
bool ShooterInput::fireHeld(World& w) { return w.input().getButton(kFire); }
bool ShooterInput::fireReleased(World& w) { return w.input().getButtonUp(kFire); }
bool ShooterInput::reloadPressed(World& w) { return w.input().getButtonDown(kReload); }
// The desktop's own keys stand beside the virtual buttons, as the game's weapon slots and help key
// do: the framework's extra controls need no rows in the player's key map.
bool ShooterInput::runHeld(World& w) { return w.input().getButton(kRun) || w.input().getKey(Key::LeftShift); }
bool ShooterInput::crouchHeld(World& w) { return w.input().getButton(kCrouch) || w.input().getKey(Key::C); }
bool ShooterInput::switchAmmoPressed(World& w) {
    return w.input().getButtonDown(kSwitchAmmo) || w.input().getKeyDown(Key::Q);
}
float ShooterInput::moveX(World& w) { return w.input().getAxis(kMoveX); }
float ShooterInput::moveY(World& w) { return w.input().getAxis(kMoveY); }

// The lowest slot wins when several go down together. With slots = 3 and i = 1 it tests "Weapon2"
// and the key one after Alpha1, and returns 1. The cap of nine keeps the key arithmetic within the
// digits 1 to 9.
int ShooterInput::weaponSlotPressed(World& w, int slots) {
    for (int i = 0; i < slots && i < 9; ++i)
        if (w.input().getButtonDown("Weapon" + std::to_string(i + 1)) ||
            w.input().getKeyDown(static_cast<Key>(static_cast<int>(Key::Alpha1) + i)))
            return i;
    return -1;
}
