// kit/RangeLog.h — tells the log what happens on a shooting range: hits, deaths, respawns and spawned
// objects. Bound to the events of a target's Health and Respawner in the scene, or put on a spawned
// object's template, where it answers "SetOwner" and "OnSpawn".
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "shooter/DamageHandler.h"

namespace Fieldcraft {

class RangeLog : public Component {
public:
    static void describe(TypeBuilder<RangeLog>& t);

    void Damaged();
    void Died();
    void RespawnStarted();
    void Respawned();
    void SetOwner(Ref<DamageHandler> owner);
    void OnSpawn();

private:
    Ref<DamageHandler> m_owner;
};

}  // namespace Fieldcraft
