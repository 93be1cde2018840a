// kit/Respawner.cpp
#include "kit/Respawner.h"

#include "kit/utils/ComponentExtensions.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "shooter/ShooterAudio.h"

namespace Fieldcraft {

// Takes a dead body out of play and returns it after a random wait, or destroys it if it has no
// Respawner. StartRespawn makes that choice and starts StartPawn on a separate host, which
// publishes progress and seconds on the component as it counts. The pose recorded in awake is
// where a StartPosition body returns. Frames, events and messages can all destroy the body, so the
// routine checks its handle after each of them before going on.
void Respawner::describe(TypeBuilder<Respawner>& t) {
    t.name("Respawner")
        .field("spawnMode", &Respawner::spawnMode)
        .field("minRespawnTime", &Respawner::minRespawnTime)
        .field("maxRespawnTime", &Respawner::maxRespawnTime)
        .field("spawnSFX", &Respawner::spawnSFX)
        .field("smoothScale", &Respawner::smoothScale)
        .field("scaleSpeed", &Respawner::scaleSpeed)
        .field("RespawnStarted", &Respawner::RespawnStarted)
        .field("RespawnEnded", &Respawner::RespawnEnded);
}
ZS_COMPONENT(Respawner);

void Respawner::awake() {
    m_Transform = Ref<Transform>(transform());
    nativePosition = transform().position();
    nativeRotation = transform().rotation();
}

void Respawner::StartRespawn(SceneObject& bodyObj, float delay) {
    Respawner* r = bodyObj.getComponent<Respawner>();
    if (!r) {
        bodyObj.world().destroy(bodyObj, delay);
        return;
    }
    Utils::EmptyComponent& host =
        Utils::ComponentExtensions::SpawnEmptyHostObject(bodyObj.world(), kTimerPrefix + bodyObj.name);
    // Body and host are passed as handles because either can be destroyed while the routine is
    // suspended; a plain reference would then dangle.
    host.startRoutine(StartPawn(Ref<Respawner>(r), Ref<SceneObject>(host.object()), delay));
}

Routine Respawner::StartPawn(Ref<Respawner> respawner, Ref<SceneObject> timerGO, float delay) {
    // Taken once from the host, so the clean-up below can still reach the world when the body no
    // longer exists.
    World& world = timerGO->world();
    // A body destroyed while it waits ends the countdown, and its timer host goes with it.
    auto bodyGone = [&] {
        if (respawner) return false;
        if (SceneObject* t = timerGO.get()) world.destroy(*t);
        return true;
    };
    if (delay > 0) {
        co_await waitSeconds(delay);
        if (bodyGone()) co_return;
    }
    // Raised before the body is switched off, so its handlers still find it active.
    respawner->RespawnStarted.invoke(*respawner);
    if (bodyGone()) co_return;
    respawner->object().setActive(false);

    const float length = world.random().range(respawner->minRespawnTime, respawner->maxRespawnTime);
    float elapsed = 0;
    // With a length of 15, the start gives seconds 15 and progress 0; at 12 seconds elapsed they
    // are 3 and 0.8. A length of zero skips the loop, and with it the division.
    while (elapsed < length) {
        respawner->seconds = roundToInt(length - elapsed);
        respawner->progress = elapsed / length;
        co_await nextFrame();
        if (bodyGone()) co_return;
        elapsed += world.clock().deltaTime();
    }
    respawner->progress = 1;
    respawner->seconds = 0;
    SceneObject& body = respawner->object();
    body.setActive(true);
    // Done before OnRespawn is sent, so handlers already see the final pose. SamePosition leaves
    // the transform as it was.
    if (respawner->spawnMode == SpawnMode::StartPosition)
        body.transform().setPositionAndRotation(respawner->nativePosition, respawner->nativeRotation);
    body.sendMessage("OnRespawn");
    if (bodyGone()) co_return;
    respawner->RespawnEnded.invoke(*respawner);
    if (bodyGone()) co_return;

    if (respawner->smoothScale) {
        const Vec3 normal = respawner->transform().localScale();
        float factor = 0.1f;
        // The factor grows before it is applied: at scaleSpeed 5 and 0.02 seconds a frame it goes
        // 0.2, 0.3 and so on, for about nine frames. The last step can pass 1, which is why the
        // exact scale is set again after the loop.
        while (factor < 1) {
            factor += world.clock().smoothDeltaTime() * respawner->scaleSpeed;
            respawner->transform().setLocalScale(normal * factor);
            co_await nextFrame();
            if (bodyGone()) co_return;
        }
        respawner->transform().setLocalScale(normal);
    }

    SceneObject* host = timerGO.get();
    if (!host) co_return;
    if (!respawner->spawnSFX) {
        world.destroy(*host);
    } else if (SceneObject* sound = ShooterAudio::playClipAtPoint(world, respawner->spawnSFX,
                                                                  respawner->transform().position())) {
        // The host goes away with the sound once it has played.
        host->setParent(sound, true);
    }
}

}  // namespace Fieldcraft
