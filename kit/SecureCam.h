// kit/SecureCam.h — a security camera of a level: it knows the player character and a weapon of his
// from its start, can be blown up (its model goes, an explosion is left) and comes back whole when
// the respawner brings its body back.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/scene/Template.h"

class ShooterWeapon;

namespace Fieldcraft {

class PlayerCharacter;

class SecureCam : public Component {
public:
    TemplateRef explosion;       ///< left where it blew up; may be empty
    Ref<SceneObject> model;      ///< hidden while blown up; may be empty
    Ref<PlayerCharacter> player; ///< found at start
    Ref<ShooterWeapon> weapon;   ///< the player's weapon found at start (the first one)
    bool blownUp = false;

    static void describe(TypeBuilder<SecureCam>& t);

    void BlowUp();
    void OnRespawn();

protected:
    void start() override;
};

}  // namespace Fieldcraft
