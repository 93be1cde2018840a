// kit/RangeShooter.h — a shooting-range driver that needs no player: it fires hit rays at its targets
// in turn (body and head alternately), empties a magazine, reloads, and waits for the targets that
// are down to come back. Hits go through the damage-handler base, as any weapon's do.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "shooter/DamageHandler.h"

namespace Fieldcraft {

class RangeShooter : public Component {
public:
    std::vector<Ref<SceneObject>> targets;  ///< shot at in turn while active
    Ref<DamageHandler> owner;       ///< recorded as the owner of every hit (the range's player)
    float fireInterval = 0.5f;      ///< seconds between shots
    int magazine = 6;               ///< rounds before a reload
    float reloadTime = 1.5f;        ///< seconds of a reload
    float damage = 20;              ///< raw damage of a hit
    float range = 100;              ///< metres a ray reaches
    int shots = 0, hits = 0, reloads = 0;

    static void describe(TypeBuilder<RangeShooter>& t);

protected:
    void start() override { m_left = magazine; }
    void update() override;

private:
    SceneObject* nextTarget();
    void fire(SceneObject& target);
    float m_wait = 1;  ///< seconds to the next shot (a short pause at the start)
    int m_left = 0;
    bool m_reloading = false;
    std::size_t m_next = 0;
};

}  // namespace Fieldcraft
