// kit/Respawner.h — brings a dead body back after a random time. The countdown runs on a timer host
// object ("respawTimerOf-<body>") because the body itself is switched off meanwhile.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "shooter/ShooterEvent.h"

namespace Fieldcraft {

enum class SpawnMode : std::uint8_t { StartPosition = 0, SamePosition = 1 };
}  // namespace Fieldcraft
ZS_ENUM_NAMES(Fieldcraft::SpawnMode, {Fieldcraft::SpawnMode::StartPosition, "StartPosition"},
              {Fieldcraft::SpawnMode::SamePosition, "SamePosition"});
namespace Fieldcraft {

class Respawner : public Component {
public:
    SpawnMode spawnMode = SpawnMode::StartPosition;  ///< where the body comes back
    float minRespawnTime = 15;       ///< seconds, shortest countdown
    float maxRespawnTime = 20;       ///< seconds, longest countdown
    std::shared_ptr<AudioClip> spawnSFX;  ///< played where the body comes back; may be empty
    bool smoothScale = false;        ///< grow the body back in
    float scaleSpeed = 5;            ///< growth, scale units per second
    ShooterEvent RespawnStarted;     ///< the countdown starts
    ShooterEvent RespawnEnded;       ///< the body is back
    Ref<Transform> m_Transform;      ///< the body's transform (set at creation)
    Vec3 nativePosition;             ///< the body's position at creation
    Quat nativeRotation;             ///< the body's rotation at creation
    float progress = 1;              ///< countdown progress 0..1, for the interface
    int seconds = 0;                 ///< whole seconds left, for the interface

    static void describe(TypeBuilder<Respawner>& t);

    /// A dead body: destroyed after `delay` when it has no Respawner, else counted down and brought back.
    static void StartRespawn(SceneObject& bodyObj, float delay);
    /// The countdown, run on the timer host object `timerGO`.
    static Routine StartPawn(Ref<Respawner> respawner, Ref<SceneObject> timerGO, float delay);

    static constexpr const char* kTimerPrefix = "respawTimerOf-";

protected:
    void awake() override;
};

}  // namespace Fieldcraft
