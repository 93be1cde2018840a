// game/enemies/Follower.h — a simple follower: once it has seen its player inside its sight sphere
// (its own trigger sphere collider) and within its field of view, with nothing in between, it
// walks after him every frame. It never strikes.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/SphereCollider.h"

class Follower : public Component {
public:
    float fieldOfViewAngle = 110;  ///< full width of the sight cone, degrees
    bool playerInSight = false;    ///< whether it heads for `player`
    Ref<SceneObject> player;       ///< the one object it looks for and follows
    Ref<NavAgent> nav;             ///< own navigation agent, taken at start
    Ref<SphereCollider> col;       ///< own sight sphere, taken at start; its radius is the sight range

    static void describe(TypeBuilder<Follower>& t);

protected:
    void start() override;
    void update() override;
    void onTriggerStay(Collider& other) override;
};
