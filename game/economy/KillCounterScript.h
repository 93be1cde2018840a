// game/economy/KillCounterScript.h — a level's kill objective: adds up the kills of the player's
// four firearms, shows them on the kill label and, once the level's target is met, switches on
// what the level prepared for its exit (message, guide lights with the helicopter, scene changer).
// The weapons tell their counts to KillEvents, where this reads them; it never looks into a weapon.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/TextLabel.h"

class BoxPicker;

class KillCounterScript : public Component {
public:
    Ref<SceneObject> player;                ///< the player's root object; written by the level bootstrap
    Ref<SceneObject> firstPersonCharacter;  ///< "FirstPersonCharacter" of player, found at start
    Ref<SceneObject> weaponHolder;          ///< "WeaponHolder" of firstPersonCharacter, found at start
    /// The four weapon objects, found at start.
    Ref<SceneObject> glockObject, mp5kObject, m870Object, akmObject;
    /// Their WeaponBase components, found at start.
    Ref<Component> glockWeapon, mp5kWeapon, m870Weapon, akmWeapon;
    int totalKills = 0;                 ///< kills so far (0 at start)
    int killsToMake = 0;                ///< the level's target; 0 opens the exit on the first frame
    Ref<SceneObject> sceneChanger;      ///< the exit trigger zone (optional, inactive in the scene)
    Ref<SceneObject> nextSceneMessage;  ///< a message object (optional, inactive in the scene)
    Ref<SceneObject> guideLight1, guideLight2, guideLight3;  ///< optional; only used all three together
    Ref<SceneObject> helicopter;        ///< switched on with the three guide lights
    Ref<BoxPicker> boxPicker;           ///< the BoxPicker on this object, if any (taken at start)
    Ref<TextLabel> scoreText;           ///< the kill label ("Kills: 3")

    static void describe(TypeBuilder<KillCounterScript>& t);

    /// Whether the target has been met (the exit objects are on).
    bool targetMet() const { return totalKills >= killsToMake; }

protected:
    void start() override;
    void update() override;

private:
    bool m_reportedHelicopter = false;
};
