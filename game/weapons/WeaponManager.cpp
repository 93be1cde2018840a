// game/weapons/WeaponManager.cpp
#include "game/weapons/WeaponManager.h"

#include "game/weapons/WeaponBase.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Keeps two weapon slots and the weapon in hand as pairs of an enum value and an object reference,
// which must change together. start resets the slots and launches Init, which draws the first
// weapon after a short wait. update turns key presses into switchTo calls, which put one weapon
// away and draw the other.
void WeaponManager::describe(TypeBuilder<WeaponManager>& t) {
    t.name("WeaponManager")
        .field("primaryWeapon", &WeaponManager::primaryWeapon)
        .field("secondaryWeapon", &WeaponManager::secondaryWeapon)
        .field("currentWeapon", &WeaponManager::currentWeapon)
        .field("primaryWeaponGO", &WeaponManager::primaryWeaponGO)
        .field("secondaryWeaponGO", &WeaponManager::secondaryWeaponGO)
        .field("currentWeaponGO", &WeaponManager::currentWeaponGO);
}
ZS_COMPONENT(WeaponManager);

void WeaponManager::start() {
    // Whatever the template stored, every level starts with the pistol only.
    currentWeapon = Weapon::Glock;
    primaryWeapon = Weapon::None;
    secondaryWeapon = Weapon::Glock;
    primaryWeaponGO.reset();
    // The enum name doubles as the child's name, so this looks for "Glock"; renaming only one of
    // them breaks the lookup.
    secondaryWeaponGO = object().find(enumName(secondaryWeapon));
    currentWeaponGO = secondaryWeaponGO;
    startRoutine(Init(), "Init");
}

Routine WeaponManager::Init() {
    // A holder without its pistol child is a template error; the Ref reports it as one error line.
    currentWeaponGO->setActive(true);
    co_await waitSeconds(kInitDelay);
    // The reference is read after the wait, so a switch made during it has this draw act on the
    // new weapon.
    if (SceneObject* go = currentWeaponGO.get())
        if (WeaponBase* weapon = go->getComponent<WeaponBase>()) weapon->Draw();
}

void WeaponManager::update() {
    Input& in = world().input();
    if (primaryWeapon != Weapon::None && in.getKeyDown(Key::Alpha1) && currentWeapon != primaryWeapon)
        switchTo(primaryWeapon, primaryWeaponGO);
    else if (secondaryWeapon != Weapon::None && in.getKeyDown(Key::Alpha2) && currentWeapon != secondaryWeapon)
        switchTo(secondaryWeapon, secondaryWeaponGO);
}

void WeaponManager::switchTo(Weapon weapon, const Ref<SceneObject>& go) {
    if (SceneObject* old = currentWeaponGO.get())
        if (WeaponBase* w = old->getComponent<WeaponBase>()) w->Unload();
    currentWeapon = weapon;
    currentWeaponGO = go;
    SceneObject& next = *currentWeaponGO;
    // Draw starts a routine on the weapon, which needs an active object, so activation comes
    // first.
    next.setActive(true);
    if (WeaponBase* w = next.getComponent<WeaponBase>()) w->Draw();
}
