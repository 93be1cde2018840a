// game/economy/KillCounterScript.cpp
#include "game/economy/KillCounterScript.h"

#include <fmt/format.h>

#include "game/economy/BoxPicker.h"
#include "game/economy/KillEvents.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Counts the player's kills and opens the way to the next scene once there are enough. start
// resolves the four weapons below the player object, which must have been handed over by then.
// update sums their kills from KillEvents each frame, refreshes the label and, from the target on,
// switches on the message, lights, helicopter and scene changer.
void KillCounterScript::describe(TypeBuilder<KillCounterScript>& t) {
    t.name("KillCounterScript")
        .field("player", &KillCounterScript::player)
        .field("fPSCharacter", &KillCounterScript::firstPersonCharacter)
        .field("weaponHolder", &KillCounterScript::weaponHolder)
        .field("glockGO", &KillCounterScript::glockObject)
        .field("mp5kGO", &KillCounterScript::mp5kObject)
        .field("m870GO", &KillCounterScript::m870Object)
        .field("akmGO", &KillCounterScript::akmObject)
        .field("wbGLOCK", &KillCounterScript::glockWeapon)
        .field("wbMP5K", &KillCounterScript::mp5kWeapon)
        .field("wbM870", &KillCounterScript::m870Weapon)
        .field("wbAKM", &KillCounterScript::akmWeapon)
        .field("totalKills", &KillCounterScript::totalKills)
        .field("killsToMake", &KillCounterScript::killsToMake)
        .field("sceneChanger", &KillCounterScript::sceneChanger)
        .field("nextSceneMessage", &KillCounterScript::nextSceneMessage)
        .field("guideLight1", &KillCounterScript::guideLight1)
        .field("guideLight2", &KillCounterScript::guideLight2)
        .field("guideLight3", &KillCounterScript::guideLight3)
        .field("helicopter", &KillCounterScript::helicopter)
        .field("boxPicker", &KillCounterScript::boxPicker)
        .field("_scoreText", &KillCounterScript::scoreText);
}
ZS_COMPONENT(KillCounterScript);

namespace {
// An empty parent gives nullptr, so one missing object in the path empties the lookups below it
// without a check at each step.
SceneObject* childOf(const Ref<SceneObject>& parent, const char* name) { return parent ? parent->find(name) : nullptr; }
// By its registered name: the weapons sit above the economy.
Component* weaponOf(SceneObject* o) { return o ? findComponentByTypeName(*o, "WeaponBase") : nullptr; }
}  // namespace

void KillCounterScript::start() {
    if (!player) {
        Log::error(fmt::format("{}: no player was handed over; kills cannot be counted", logName()));
    } else {
        // Order matters: each lookup starts from the object found just before it. Values the scene
        // gave these fields are overwritten, with nothing when the name is not found.
        firstPersonCharacter = childOf(player, "FirstPersonCharacter");
        weaponHolder = childOf(firstPersonCharacter, "WeaponHolder");
        glockObject = childOf(weaponHolder, "Glock");
        mp5kObject = childOf(weaponHolder, "MP5K");
        m870Object = childOf(weaponHolder, "M870");
        akmObject = childOf(weaponHolder, "AKM");
        // The component, not the weapon object, is kept because KillEvents counts kills per
        // component.
        glockWeapon = weaponOf(glockObject.get());
        mp5kWeapon = weaponOf(mp5kObject.get());
        m870Weapon = weaponOf(m870Object.get());
        akmWeapon = weaponOf(akmObject.get());
        // One line covers any number of missing weapons. Those that were found are still counted,
        // since update skips only the empty ones.
        if (!glockWeapon || !mp5kWeapon || !m870Weapon || !akmWeapon)
            Log::error(fmt::format("{}: the player lacks some of FirstPersonCharacter/WeaponHolder/"
                                   "Glock, MP5K, M870, AKM; their kills are not counted",
                                   logName()));
    }
    // Drops any count stored in the scene; killsToMake is kept as the scene set it.
    totalKills = 0;
    Log::debug(fmt::format("KILL TO MAKE IS: {}", killsToMake));
    boxPicker = object().getComponent<BoxPicker>();
}

void KillCounterScript::update() {
    // Once the player is gone the count stays where his weapons left it.
    if (player) {
        const KillEvents& events = world().system<KillEvents>();
        // Rebuilt from zero each frame instead of added to the old total, so a kill is not counted
        // twice. Weapons with 3, 0, 2 and 1 kills give 6.
        int sum = 0;
        for (const Ref<Component>* wb : {&glockWeapon, &mp5kWeapon, &m870Weapon, &akmWeapon})
            if (const Component* w = wb->get()) sum += events.kills(*w);
        totalKills = sum;
    }
    if (TextLabel* l = scoreText.get()) l->text = fmt::format("Kills: {}", totalKills);
    // The target itself is enough: with killsToMake at 10, a total of 9 returns here and 10 goes
    // on. A target of 0 is met in the first update.
    if (totalKills < killsToMake) return;

    // Switched on again every frame once open; activating an active object changes nothing.
    if (SceneObject* m = nextSceneMessage.get()) m->setActive(true);
    // All or nothing: with fewer than three lights set, neither the lights nor the helicopter are
    // switched on here. The message and the scene changer do not depend on them.
    if (guideLight1 && guideLight2 && guideLight3) {
        guideLight1->setActive(true);
        guideLight2->setActive(true);
        guideLight3->setActive(true);
        if (SceneObject* h = helicopter.get()) {
            h->setActive(true);
        } else if (!m_reportedHelicopter) {
            // This branch is reached every frame once the target is met, so the flag limits the
            // error to one line.
            m_reportedHelicopter = true;
            Log::error(fmt::format("{}: three guide lights are set but no helicopter", logName()));
        }
    }
    // Outside the lights block, so a scene without lights or helicopter can still move on.
    if (SceneObject* s = sceneChanger.get()) s->setActive(true);
}
