// shooter/HudWeaponDisplay.cpp
#include "shooter/HudWeaponDisplay.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/TextLabel.h"

// Writes the weapon's name and its two round counts into text labels, each through its own setter
// that passes over an empty label Ref. The counts are also kept as numbers, so they can be read
// back without parsing label text.
void HudWeaponDisplay::describe(TypeBuilder<HudWeaponDisplay>& t) {
    t.name("HudWeaponDisplay")
        .field("nameText", &HudWeaponDisplay::nameText)
        .field("ammoText", &HudWeaponDisplay::ammoText)
        .field("reserveText", &HudWeaponDisplay::reserveText);
}
ZS_COMPONENT(HudWeaponDisplay);

HudWeaponDisplay* HudWeaponDisplay::find(World& world) { return world.findComponent<HudWeaponDisplay>(); }

void HudWeaponDisplay::ShowName(const std::string& name) {
    if (TextLabel* l = nameText.get()) l->text = name;
}
void HudWeaponDisplay::ShowAmmo(int rounds) {
    // Stored ahead of the label check, so a panel without this label still reports the count.
    shownAmmo = rounds;
    if (TextLabel* l = ammoText.get()) l->text = std::to_string(rounds);
}
void HudWeaponDisplay::ShowReserve(int rounds) {
    shownReserve = rounds;
    if (TextLabel* l = reserveText.get()) l->text = std::to_string(rounds);
}
