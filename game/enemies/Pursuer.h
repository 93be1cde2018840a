// game/enemies/Pursuer.h — what the two zombie pursuers, Chasing and Chase, share: steering after a
// target across the navigation mesh (every frame within 20 units, every 2 to 5 seconds beyond),
// striking it when it is within 2 units and 60 degrees of straight ahead, the 1.4-second recovery
// after each strike, and the death handling (death sound, agent removed, body gone 5 s later).
//
// The subclasses differ only in where the target comes from and in what a landed strike does
// besides the damage; they list these fields in their own descriptions, in the same order.
#pragma once
#include <memory>

#include "game/services/HealthManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/navigation/NavAgent.h"
#include "platform/time/Routine.h"

class Pursuer : public Component {
public:
    /// Within this distance (units) the destination follows the target every frame.
    static constexpr float kNearRange = 20.0f;
    /// A strike reaches this far (units, straight line between the two origins).
    static constexpr float kStrikeRange = 2.0f;
    /// A strike reaches this far off straight ahead (degrees; exactly this still strikes).
    static constexpr float kStrikeCone = 60.0f;
    /// Seconds of scaled time a zombie stands still after each strike.
    static constexpr float kRecoverySeconds = 1.4f;
    /// Seconds of scaled time between noticing death and removing the body.
    static constexpr float kRemovalSeconds = 5.0f;

    Ref<Component> networkManager;       ///< the level bootstrap on "GameManager" (may be empty)
    Ref<Animator> animator;              ///< own animator, taken at start
    Ref<HealthManager> healthManager;    ///< own health holder, taken at start
    Ref<NavAgent> agent;                 ///< own navigation agent, taken at start; empty once dead
    Ref<AudioSource> audioSource;        ///< own audio source, taken at start
    Ref<SceneObject> target;             ///< what is pursued and struck; empty: the zombie stays idle
    float damage = 15;                   ///< health taken from the target by one strike
    bool isAttacking = false;            ///< from a strike until its recovery ends
    bool shouldChase = true;             ///< false during a recovery and for good once dead
    bool isInLateUpdate = false;         ///< a slow destination refresh is waiting
    bool shouldUpdate = true;            ///< false once found dead: the update then does nothing
    std::shared_ptr<AudioClip> attackSound;  ///< played once at each strike (none: silent)
    std::shared_ptr<AudioClip> deathSound;   ///< played once when death is noticed (none: silent)
    RoutineHandle distanceRefresh;       ///< the waiting slow refresh, if any
    float origSpeed = 0;                 ///< agent speed before the current strike, m/s

    /// Straight-line distance (units) from the target to this zombie; 0 without a target.
    float GetActualDistanceFromTarget() const;
    /// Straight-line distance between two points, units.
    static float GetDistanceFrom(Vec3 src, Vec3 dist);

    /// Refresh period (seconds) of a target `distance` units away that is beyond the near range:
    /// 2 up to 40 units, 3 up to 60, 4 up to 80, else 5.
    static float refreshPeriod(float distance);

    Pursuer() { declareSplitUpdate(); }

protected:
    void start() override;
    /// The geometry of this frame's decision (distances, the strike cone), from what it reads.
    void prepareUpdate() override;
    void update() override;

    /// Where the target comes from: called each frame before anything else looks at it.
    virtual void refreshTarget() {}
    /// A strike reached a health holder on the target.
    virtual void strikeLanded() {}

    /// Lists the shared fields for a subclass's description; `extra` adds the subclass's own
    /// fields after `deathSound`, where they sit in the subclass's declared order.
    template <class T, class Extra>
    static void describeShared(TypeBuilder<T>& t, Extra&& extra);

private:
    /// What prepareUpdate() read and worked out; update() uses it while the inputs are unchanged.
    struct Sight {
        const SceneObject* goal = nullptr;
        Vec3 at;       ///< the target's position
        Vec3 own;      ///< this zombie's position
        Vec3 forward;  ///< this zombie's heading, when `aimed`
        float distance = 0;
        float offAxis = 0;  ///< degrees between the heading and the target, when `aimed`
        bool aimed = false;
    };
    Sight m_sight;
    /// The distance to `goal` as things stand now, worked out again only when they have changed.
    float distanceTo(const SceneObject& goal);
    /// The same for the angle off straight ahead (and the distance).
    const Sight& aimAt(const SceneObject& goal);

    /// Sets the destination to where the target is now, then keeps far pursuit from asking again
    /// for `duration` seconds of scaled time.
    Routine LateDistanceUpdate(float duration);
    void CheckAttack();
    Routine ResetAttacking();
    Routine removeBody();
    void die();
};

template <class T, class Extra>
void Pursuer::describeShared(TypeBuilder<T>& t, Extra&& extra) {
    t.field("networkManager", &Pursuer::networkManager)
        .field("animator", &Pursuer::animator)
        .field("healthManager", &Pursuer::healthManager)
        .field("agent", &Pursuer::agent)
        .field("audioSource", &Pursuer::audioSource)
        .field("target", &Pursuer::target)
        .field("damage", &Pursuer::damage)
        .field("isAttacking", &Pursuer::isAttacking)
        .field("shouldChase", &Pursuer::shouldChase)
        .field("isInLateUpdate", &Pursuer::isInLateUpdate)
        .field("shouldUpdate", &Pursuer::shouldUpdate)
        .field("attackSound", &Pursuer::attackSound)
        .field("deathSound", &Pursuer::deathSound);
    extra(t);
    t.field("origSpeed", &Pursuer::origSpeed);
}
