// platform/shooter/ShooterInput.cpp
#include "platform/shooter/ShooterInput.h"

#include <string>

#include "platform/core/World.h"

// Answers the components' questions about input by looking up named buttons and axes in the
// world's input. No state is kept here, so each call reads the input afresh; held asks whether a
// button is down, pressed and released ask for the change.
bool ShooterInput::zoomHeld(World& w) { return w.input().getButton(kZoom); }
bool ShooterInput::zoomPressed(World& w) { return w.input().getButtonDown(kZoom); }
bool ShooterInput::zoomReleased(World& w) { return w.input().getButtonUp(kZoom); }
float ShooterInput::lookX(World& w) { return w.input().getAxis(kLookX); }
float ShooterInput::lookY(World& w) { return w.input().getAxis(kLookY); }
bool ShooterInput::fireHeld(World& w) { return w.input().getButton(kFire); }
bool ShooterInput::fireReleased(World& w) { return w.input().getButtonUp(kFire); }
bool ShooterInput::reloadPressed(World& w) { return w.input().getButtonDown(kReload); }
bool ShooterInput::runHeld(World& w) { return w.input().getButton(kRun); }
bool ShooterInput::crouchHeld(World& w) { return w.input().getButton(kCrouch); }
bool ShooterInput::switchAmmoPressed(World& w) { return w.input().getButtonDown(kSwitchAmmo); }
float ShooterInput::moveX(World& w) { return w.input().getAxis(kMoveX); }
float ShooterInput::moveY(World& w) { return w.input().getAxis(kMoveY); }

// Slot i reads button i + 1, so "Weapon2" returns 1. If several go down together the lowest slot
// wins, and slots past the ninth are not looked at.
int ShooterInput::weaponSlotPressed(World& w, int slots) {
    for (int i = 0; i < slots && i < 9; ++i)
        if (w.input().getButtonDown("Weapon" + std::to_string(i + 1))) return i;
    return -1;
}
