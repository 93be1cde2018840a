// zsiege/KitAutopilot.cpp
#include "zsiege/KitAutopilot.h"

#include <fmt/format.h>

#include <cmath>

#include "kit/Health.h"
#include "kit/PlayerCharacter.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "shooter/PlayerCamera.h"
#include "shooter/ShooterInput.h"
#include "shooter/ShooterWeapon.h"
#include "shooter/WeaponHolder.h"

namespace {
// Degrees in one radian, 180 / pi.
constexpr float kDeg = 57.29578f;
}

bool KitAutopilot::plays(World& world) { return WeaponHolder::find(world) != nullptr; }

std::string KitAutopilot::summary() const {
    return fmt::format("kit autopilot: shots={} reloads={} kills={} weapons={}", m_shots, m_reloads, m_kills,
                       m_weaponsUsed);
}

// Picks the nearest living target in plain sight. `aim` is written only together with a result, so
// it means nothing when nullptr is returned.
SceneObject* KitAutopilot::chooseTarget(World& world, Vec3 eye, Vec3& aim) {
    SceneObject* best = nullptr;
    float bestDistance = 1e30f;
    for (Fieldcraft::Health* h : world.findComponents<Fieldcraft::Health>()) {
        // The player is a Health too and has to be left out, or the bot would consider itself.
        if (dynamic_cast<Fieldcraft::PlayerCharacter*>(h) || !h->isAlive()) continue;
        SceneObject& o = h->object();
        // Heads of the dummies and gunners, the middle of everything else.
        SceneObject* head = o.find("Head");
        // The aim point changes every 90 frames: the head for frames 0 to 89, the object's own
        // position for 90 to 179, and so on. Objects without a "Head" always use their position.
        const Vec3 point = head && (m_frames / 90) % 2 == 0 ? head->transform().position() : o.transform().position();
        const Vec3 to = point - eye;
        const float d = to.magnitude();
        // The cheap distance test spares a ray for anything farther than the best so far, and
        // keeps the division below away from zero.
        if (d < 0.5f || d >= bestDistance) continue;
        // The ray skips layers 2 and 8 and runs one unit past the point, so a surface just behind
        // it is still hit.
        auto hit = Physics::raycast(world, eye, to / d, d + 1, ~((1 << 8) | (1 << 2)));
        // Comparing roots lets a hit on any part of the target count, while a wall in between
        // belongs to another root.
        if (!hit || !hit->collider || hit->collider->object().root() != o.root()) continue;
        best = &o;
        bestDistance = d;
        aim = point;
    }
    return best;
}

void KitAutopilot::beforeFrame(World& world) {
    Input& in = world.input();
    ++m_frames;
    WeaponHolder* manager = WeaponHolder::find(world);
    PlayerCamera* cam = PlayerCamera::find(world);
    ShooterWeapon* weapon = manager ? manager->current() : nullptr;
    // Without a usable weapon or camera every input is let go, so that no button from an earlier
    // frame stays pressed.
    if (!manager || !cam || !weapon || !manager->isActiveAndEnabled()) {
        in.releaseAll();
        m_triggerDown = false;
        return;
    }
    if (weapon != m_weapon.get()) {
        m_weapon = Ref<ShooterWeapon>(weapon);
        // Forgetting the old count keeps the difference between two weapons' magazines from
        // passing for shots.
        m_lastMagazine = -1;
        ++m_weaponsUsed;
    }
    const int magazine = weapon->magazineCount();
    // Shots are read from the falling count: 30 to 27 adds 3. A rise is a reload and adds nothing.
    if (m_lastMagazine >= 0 && magazine < m_lastMagazine) m_shots += m_lastMagazine - magazine;
    m_lastMagazine = magazine;
    const bool reloading = weapon->isReloadingNow();
    if (reloading && !m_wasReloading) ++m_reloads;
    m_wasReloading = reloading;
    // The target of an earlier frame is checked before a new one is chosen, since chooseTarget()
    // skips the dead and the kill would be missed. The reset keeps it from being counted twice.
    if (SceneObject* t = m_target.get())
        if (auto* h = t->getComponent<Fieldcraft::Health>(); h && !h->isAlive()) {
            ++m_kills;
            m_target.reset();
        }

    // Move: strafe left and right in turns of three seconds, running now and then.
    const int phase = (m_frames / 180) % 4;
    in.setAxis(ShooterInput::kMoveX, phase == 0 ? 0.6f : phase == 2 ? -0.6f : 0.0f);
    in.setAxis(ShooterInput::kMoveY, 0);
    in.setButton(ShooterInput::kRun, phase == 1 && (m_frames / 720) % 2 == 1);

    // Now and then another weapon or another kind of ammunition.
    if (m_frames % 1200 == 600) in.tapButton("Weapon" + std::to_string((m_frames / 1200) % 3 + 1));
    if (m_frames % 900 == 450) in.tapButton(ShooterInput::kSwitchAmmo);

    const Transform& eye = cam->transform();
    Vec3 aim;
    SceneObject* target = chooseTarget(world, eye.position(), aim);
    // With nothing in sight the old target is kept, so its death is still noticed.
    if (target && target != m_target.get()) m_target = Ref<SceneObject>(target);
    float yawError = 0, pitchError = 0;
    if (target) {
        const Vec3 f = eye.forward();
        const Vec3 d = (aim - eye.position()).normalized();
        yawError = deltaAngle(std::atan2(f.x, f.z) * kDeg, std::atan2(d.x, d.z) * kDeg);
        // Positive pitch looks down.
        pitchError = -std::asin(clamp(d.y, -1.0f, 1.0f)) * kDeg + std::asin(clamp(f.y, -1.0f, 1.0f)) * kDeg;
    }
    // The most degrees to turn in this frame; a rate of 300 and a frame of 1/60 second would give
    // 5.
    const float step = maxTurnRate * world.frameTime;
    // A zero or negative sensitivity is replaced by 1, as it divides the axis value below.
    const float sens = cam->sensitivity > 0 ? cam->sensitivity : 1;
    const float pitchSens = cam->pitchDegreesPerUnit() > 0 ? cam->pitchDegreesPerUnit() : 1;
    in.setAxis(ShooterInput::kLookX, clamp(yawError, -step, step) / sens);
    in.setAxis(ShooterInput::kLookY, -clamp(pitchError, -step, step) / pitchSens);

    const float distance = target ? (aim - eye.position()).magnitude() : 0;
    in.setButton(ShooterInput::kZoom, target && distance > zoomRange && weapon->weaponName == "Rifle");
    const bool onTarget = target && std::abs(yawError) < fireCone && std::abs(pitchError) < fireCone;
    // Single-shot weapons fire once per pull: let go every other frame.
    const bool automatic = weapon->firingMode == FiringMode::Automatic;
    const bool pull = onTarget && (automatic || !m_triggerDown);
    in.setButton(ShooterInput::kFire, pull);
    m_triggerDown = pull;
    // Reloads only between targets and at three rounds or fewer: 3 * 3 is below 10, 4 * 3 is not.
    // The 64-bit product cannot overflow.
    if (!target && !reloading && std::int64_t(weapon->magazineCount()) * 3 < 10 && weapon->hasReserve())
        in.tapButton(ShooterInput::kReload);
}
