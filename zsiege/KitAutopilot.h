// zsiege/KitAutopilot.h — the bot that plays the kit's shooting range (--autopilot on a scene with the
// shooter framework's player) through the framework's input only: it turns with the look axes to
// the nearest target in sight, aims down the sights at long range, fires (pulling the trigger anew
// for single-shot weapons), reloads, strafes and sometimes runs, changes weapons and ammunition.
#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

class World;
class SceneObject;
class ShooterWeapon;

class KitAutopilot {
public:
    /// Degrees per second the bot turns at most.
    float maxTurnRate = 240;
    /// Degrees off the target within which it fires.
    float fireCone = 1.5f;
    /// Metres beyond which it aims down the sights.
    float zoomRange = 12;

    /// Whether the world's scene is one the kit bot plays (it has the framework's weapons manager).
    static bool plays(World& world);
    void beforeFrame(World& world);

    int shots() const { return m_shots; }
    int reloads() const { return m_reloads; }
    int kills() const { return m_kills; }
    std::string summary() const;

private:
    SceneObject* chooseTarget(World& world, Vec3 eye, Vec3& aim);
    Ref<ShooterWeapon> m_weapon;
    int m_lastMagazine = -1;
    bool m_wasReloading = false;
    bool m_triggerDown = false;
    int m_shots = 0;
    int m_reloads = 0;
    int m_kills = 0;
    int m_frames = 0;
    int m_weaponsUsed = 0;
    Ref<SceneObject> m_target;
};
