// game/weapons/WeaponManager.cpp
#include "game/weapons/WeaponManager.h"

#include "game/weapons/WeaponBase.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Holds a primary and a secondary weapon slot and keeps one of them in hand. start resets the
// slots and Init draws the first weapon after a delay; from then on update watches the number keys
// and switchTo makes the change. The enum value and the object reference of each slot must be
// changed together, since the value decides whether to switch and the reference decides what
// appears.
void WeaponManager::describe(TypeBuilder<WeaponManager>& t) {
    t.name("WeaponManager")
        .field("primaryWeapon", &WeaponManager::primaryWeapon)
        .field("secondaryWeapon", &WeaponManager::secondaryWeapon)
        .field("currentWeapon", &WeaponManager::currentWeapon)
        .field("primaryWeaponGO", &WeaponManager::primaryWeaponObject)
        .field("secondaryWeaponGO", &WeaponManager::secondaryWeaponObject)
        .field("currentWeaponGO", &WeaponManager::currentWeaponObject);
}
ZS_COMPONENT(WeaponManager);

void WeaponManager::start() {
    // Whatever the template stored, every level starts with the pistol only.
    currentWeapon = Weapon::Glock;
    primaryWeapon = Weapon::None;
    secondaryWeapon = Weapon::Glock;
    primaryWeaponObject.reset();
    // Found by the enum's name, so the child object must be called exactly that.
    secondaryWeaponObject = object().find(enumName(secondaryWeapon));
    currentWeaponObject = secondaryWeaponObject;
    startRoutine(Init(), "Init");
}

Routine WeaponManager::Init() {
    // A holder without its pistol child is a template error; the Ref reports it as one error line.
    currentWeaponObject->setActive(true);
    co_await waitSeconds(kInitDelay);
    if (SceneObject* go = currentWeaponObject.get())
        if (WeaponBase* weapon = go->getComponent<WeaponBase>()) weapon->Draw();
}

void WeaponManager::update() {
    Input& in = world().input();
    // An empty slot and the weapon already in hand are both ignored, so repeated presses don't
    // replay the draw.
    if (primaryWeapon != Weapon::None && in.getKeyDown(Key::Alpha1) && currentWeapon != primaryWeapon)
        switchTo(primaryWeapon, primaryWeaponObject);
    else if (secondaryWeapon != Weapon::None && in.getKeyDown(Key::Alpha2) && currentWeapon != secondaryWeapon)
        switchTo(secondaryWeapon, secondaryWeaponObject);
}

void WeaponManager::switchTo(Weapon weapon, const Ref<SceneObject>& go) {
    if (SceneObject* old = currentWeaponObject.get())
        if (WeaponBase* w = old->getComponent<WeaponBase>()) w->Unload();
    currentWeapon = weapon;
    currentWeaponObject = go;
    SceneObject& next = *currentWeaponObject;
    // Must come before Draw, which starts a routine and needs an active object.
    next.setActive(true);
    if (WeaponBase* w = next.getComponent<WeaponBase>()) w->Draw();
}
