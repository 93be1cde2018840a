// shooter/WeaponHolder.h — the shooter framework's weapon holder ("WeaponsManager" in scene files):
// the weapons a player carries, which one is in hand, and the input that fires, reloads, switches
// ammunition and changes weapons (lowering the old one out of view and raising the new one). The
// weapon in hand is busy while it reloads, while its view zooms and while a change is under way:
// then it is not fired.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class ShooterWeapon;
class IWeaponView;

/// How the zoom input works: held (press), each press toggles (click), or a press toggles and a
/// release after a completed zoom-in also unzooms (mixed).
enum class IronsightMode : std::uint8_t { Press = 0, Click = 1, Mixed = 2 };
ZS_ENUM_NAMES(IronsightMode, {IronsightMode::Press, "Press"}, {IronsightMode::Click, "Click"},
              {IronsightMode::Mixed, "Mixed"});

class WeaponHolder : public Component {
public:
    std::vector<Ref<ShooterWeapon>> weapons;  ///< carried weapons, by slot
    int currentIndex = 0;                     ///< the slot in hand
    IronsightMode ironsightMode = IronsightMode::Press;
    std::shared_ptr<AudioClip> switchSFX;     ///< played when the ammunition type changes

    static void describe(TypeBuilder<WeaponHolder>& t);

    /// The first manager of the world (the player's), or nullptr.
    static WeaponHolder* find(World& world);

    ShooterWeapon* current() const;
    /// Reloading, zooming or changing.
    bool busy() const;
    bool changing() const { return m_changing; }
    /// Lowers the weapon in hand and raises the one in `slot`; nothing during a change.
    void ChangeWeapon(int slot);
    /// Called by a weapon that found itself empty: when its reserve is empty too and no change is
    /// under way, changes to the first other weapon that can still shoot.
    void ChangeFromEmptyWeapon();
    /// The weapon panel of the HUD: name, magazine and reserve of the weapon in hand.
    void RefreshWeaponHud();

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    IWeaponView* viewOf(ShooterWeapon* w) const;
    Routine changeRoutine(int slot);
    bool m_changing = false;
    bool m_wasReloading = false;
};
