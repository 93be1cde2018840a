// game/enemies/Chase.h — the pursuer of zombies nobody configures (placed in a scene, or dropped
// by the timed drop spawners): it takes the object tagged "Player" as its target every frame, and
// each strike that reaches a health holder flashes the in-game hurt overlay for 2.5 seconds.
//
// The tagged object is looked up once and kept while it is still what the look-up would return
// (alive, active, not being destroyed, still tagged): a scan of every object each frame for every
// zombie is quadratic in a horde. Objects only ever join the world after the ones it has, so the
// first tagged object stays first until it stops qualifying; only an earlier object taking the tag
// later (a level has one player) would be missed until the kept one goes.
#pragma once
#include "game/enemies/Pursuer.h"

class Chase : public Pursuer {
public:
    /// Seconds of scaled time one hurt flash keeps the overlay on.
    static constexpr float kFlashSeconds = 2.5f;

    Ref<SceneObject> imageHurt;  ///< the hurt overlay, "UI/InGameUI/Image", found at start (may be empty)

    static void describe(TypeBuilder<Chase>& t);

    /// Shows the hurt overlay, then hides it 2.5 s later. Flashes are not merged: the first one to
    /// end hides the overlay even while a later one runs. Without an overlay it does nothing.
    Routine flashHurt();

protected:
    void start() override;
    void refreshTarget() override;
    void strikeLanded() override;

private:
    /// What the last look-up found: `target` is taken from it while both still agree.
    Ref<SceneObject> m_found;
};
