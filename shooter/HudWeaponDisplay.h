// shooter/HudWeaponDisplay.h — the HUD's weapon panel: the weapon's name, the rounds in the
// magazine and the rounds in reserve.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class TextLabel;
class World;

class HudWeaponDisplay : public Component {
public:
    Ref<TextLabel> nameText;
    Ref<TextLabel> ammoText;
    Ref<TextLabel> reserveText;
    int shownAmmo = 0;
    int shownReserve = 0;

    static void describe(TypeBuilder<HudWeaponDisplay>& t);
    static HudWeaponDisplay* find(World& world);

    void ShowName(const std::string& name);
    void ShowAmmo(int rounds);
    void ShowReserve(int rounds);
};
