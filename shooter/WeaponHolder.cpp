// shooter/WeaponHolder.cpp
#include "shooter/WeaponHolder.h"

#include <fmt/format.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "shooter/HudWeaponDisplay.h"
#include "shooter/IWeaponView.h"
#include "shooter/ShooterInput.h"
#include "shooter/ShooterWeapon.h"

// Drives the player's weapons: each frame update reads the input, and the weapon in hand is fired,
// reloaded or exchanged. A change runs as a routine over several frames, with m_changing blocking
// a second change and making busy() true meanwhile. ShooterWeapon calls back through
// ChangeFromEmptyWeapon when it runs dry, and this takes the same route as a key press.
void WeaponHolder::describe(TypeBuilder<WeaponHolder>& t) {
    t.name("WeaponsManager")
        .field("weapons", &WeaponHolder::weapons)
        .field("currentIndex", &WeaponHolder::currentIndex)
        .field("ironsightMode", &WeaponHolder::ironsightMode)
        .field("switchSFX", &WeaponHolder::switchSFX);
}
ZS_COMPONENT(WeaponHolder);

WeaponHolder* WeaponHolder::find(World& world) { return world.findComponent<WeaponHolder>(); }

ShooterWeapon* WeaponHolder::current() const {
    // An index outside the list gives nullptr, and so does a slot whose handle is empty; callers
    // check for both at once.
    if (currentIndex < 0 || currentIndex >= int(weapons.size())) return nullptr;
    return weapons[std::size_t(currentIndex)].get();
}

IWeaponView* WeaponHolder::viewOf(ShooterWeapon* w) const { return w ? w->weaponView() : nullptr; }

bool WeaponHolder::busy() const {
    ShooterWeapon* w = current();
    // Having no weapon counts as busy, so callers need no separate test before acting on false.
    if (m_changing || !w) return true;
    if (w->isReloadingNow()) return true;
    const IWeaponView* v = viewOf(w);
    return v && v->viewBusy();
}

void WeaponHolder::start() {
    // Only the slot in hand stays active: with currentIndex 1 of three, slots 0 and 2 are switched
    // off.
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (ShooterWeapon* w = weapons[i].get()) w->object().setActive(int(i) == currentIndex);
    if (ShooterWeapon* w = current())
        if (IWeaponView* v = viewOf(w)) v->DropinAnimation();
    RefreshWeaponHud();
}

void WeaponHolder::update() {
    World& w = world();
    ShooterWeapon* weapon = current();
    if (!weapon) return;
    const bool reloading = weapon->isReloadingNow();
    // Comparing with the last frame's value logs each start and finish once, not on every frame of
    // a reload.
    if (reloading != m_wasReloading) {
        Log::debug(fmt::format("Reload: {} {} ({} in the magazine, {} in reserve)", weapon->weaponName,
                               reloading ? "started" : "finished", weapon->magazineCount(), weapon->reserveCount()));
        m_wasReloading = reloading;
    }
    const int slot = ShooterInput::weaponSlotPressed(w, int(weapons.size()));
    // Slot keys are read before the busy test, so a change can be asked for during a reload or a
    // zoom.
    if (slot >= 0) ChangeWeapon(slot);
    // A release must also count while the weapon is busy; otherwise a weapon outside automatic
    // mode would refuse the next trigger pull.
    if (ShooterInput::fireReleased(w)) weapon->singleShotReady = true;
    if (busy()) return;
    if (ShooterInput::switchAmmoPressed(w) && weapon->SwitchProjectileType()) {
        if (AudioSource* a = weapon->m_Audio.get()) a->playOneShot(switchSFX);
    }
    if (ShooterInput::reloadPressed(w)) weapon->StartReloading();
    // Asked again because the reload request just above may have made the weapon busy in this same
    // frame.
    if (ShooterInput::fireHeld(w) && !busy()) weapon->StartShooting();
}

void WeaponHolder::ChangeWeapon(int slot) {
    if (m_changing || slot == currentIndex || slot < 0 || slot >= int(weapons.size()) || !weapons[std::size_t(slot)])
        return;
    startRoutine(changeRoutine(slot));
}

Routine WeaponHolder::changeRoutine(int slot) {
    // Set before the first wait, so further requests are refused while the old weapon is being
    // lowered.
    m_changing = true;
    ShooterWeapon* old = current();
    if (IWeaponView* v = viewOf(old)) {
        // A view that cannot finish (switched off with its object) must not hold the hands for
        // ever: after a few seconds the change goes on without it.
        int frames = 0;
        v->unzoomActive();
        while (v->viewBusy() && viewOf(current()) == v && ++frames < 300) co_await nextFrame();
        // The frame counter carries on from the unzoom, so 600 bounds both waits together: an
        // unzoom of 10 frames leaves at most 589 for the lowering. Either wait also ends if the
        // view in hand is no longer this one.
        v->DropoutAnimation();
        while (v->viewBusy() && viewOf(current()) == v && ++frames < 600) co_await nextFrame();
    }
    // Looked up again, since the weapon may have gone during the waits and the earlier pointer
    // would then be stale.
    if (ShooterWeapon* o = current()) o->object().setActive(false);
    currentIndex = slot;
    ShooterWeapon* now = current();
    if (now) {
        now->object().setActive(true);
        Log::debug(fmt::format("Weapon: changed to {}", now->weaponName));
        if (IWeaponView* v = viewOf(now)) v->DropinAnimation();
    }
    m_changing = false;
    RefreshWeaponHud();
}

void WeaponHolder::ChangeFromEmptyWeapon() {
    ShooterWeapon* w = current();
    // A weapon with reserve stays in hand, because it can still be reloaded.
    if (m_changing || !w || w->hasReserve()) return;
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        ShooterWeapon* other = weapons[i].get();
        if (!other || int(i) == currentIndex) continue;
        // An empty magazine with reserve still qualifies. If slot 0 has nothing and slot 2 has
        // only reserve, slot 2 is chosen; if none qualifies, the weapon in hand stays.
        if (other->checkAmmo() || other->hasReserve()) {
            ChangeWeapon(int(i));
            return;
        }
    }
}

void WeaponHolder::RefreshWeaponHud() {
    HudWeaponDisplay* hud = HudWeaponDisplay::find(world());
    ShooterWeapon* w = current();
    if (!hud || !w) return;
    hud->ShowName(w->weaponName);
    hud->ShowAmmo(w->magazineCount());
    hud->ShowReserve(w->reserveCount());
}

void WeaponHolder::onDisable() {
    for (auto& r : weapons)
        if (ShooterWeapon* w = r.get())
            if (IWeaponView* v = viewOf(w)) {
                v->resetAll();
                break;
            }
}
