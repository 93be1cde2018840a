// game/player/Player.h — the player root's life: death (stop weapons and movement, fade in the
// dead screen, go home), the fall out of the level, and ignoring ejected bullet cases.
#pragma once
#include "game/services/HealthManager.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class FirstPersonController;
class WeaponBase;

class Player : public Component {
public:
    Ref<SceneObject> deadScreen;  ///< "UI/InGameUI/DeadScreen", looked up at start

    static void describe(TypeBuilder<Player>& t);

    /// Waits 3 s of scaled time, then loads the home scene (build index 0).
    Routine GoToHomeScene();
    void LoadScene(int sceneIndex);
    /// Disables the weapon for good: also ends a dry-pull pause or a draw under way, either of
    /// which would otherwise enable it again after death.
    void DisableWeapon(WeaponBase& weapon);
    void DisableController(FirstPersonController& controller);
    /// The dead-screen fade (not started).
    Routine ShowDeadScreen();

    bool isDestroyed() const { return m_isDestroyed; }

protected:
    void start() override;
    void update() override;
    void onControllerHit(const ControllerHit& hit) override;

private:
    Ref<HealthManager> m_healthManager;
    bool m_isDestroyed = false;
};
