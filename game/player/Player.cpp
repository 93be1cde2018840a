// game/player/Player.cpp
#include "game/player/Player.h"

#include "game/player/FirstPersonController.h"
#include "game/weapons/WeaponBase.h"
#include "game/weapons/WeaponManager.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ControllerHit.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"

void Player::describe(TypeBuilder<Player>& t) { t.name("Player").field("deadScreen", &Player::deadScreen); }
ZS_COMPONENT(Player);

void Player::start() {
    m_healthManager = object().getComponent<HealthManager>();
    deadScreen = world().findPath("UI/InGameUI/DeadScreen");
}

void Player::update() {
    if (m_healthManager && m_healthManager->IsDead() && !m_isDestroyed) {
        m_isDestroyed = true;
        startRoutine(ShowDeadScreen(), "ShowDeadScreen");
        // Only what is active now: weapons waiting inactive in the holder are left as they are.
        for (Component* c : object().getComponentsInChildren<Component>()) {
            if (auto* weapon = dynamic_cast<WeaponBase*>(c))
                DisableWeapon(*weapon);
            else if (auto* fpc = dynamic_cast<FirstPersonController*>(c))
                DisableController(*fpc);
            // The slot keys would otherwise draw, and so arm, another weapon in the seconds before
            // the home scene loads: a dead player must not fire.
            else if (auto* slots = dynamic_cast<WeaponManager*>(c))
                slots->enabled = false;
        }
    }
    // Asked every frame until the scene is replaced; the scene manager keeps one pending load.
    if (transform().position().y < -10) LoadScene(1);
}

void Player::LoadScene(int sceneIndex) { world().system<SceneManager>().loadScene(sceneIndex); }

void Player::DisableWeapon(WeaponBase& weapon) {
    weapon.stopRoutine(WeaponBase::kDisableFireRoutine);
    weapon.stopRoutine(WeaponBase::kPrepareWeaponRoutine);
    weapon.setIsEnabled(false);
}

void Player::DisableController(FirstPersonController& controller) { controller.enabled = false; }

Routine Player::GoToHomeScene() {
    co_await waitSeconds(3);
    LoadScene(0);
}

Routine Player::ShowDeadScreen() {
    // Without the dead screen or its image the fade shows nothing, but keeps its timing and still
    // leads home: a scene error must not leave a dead player standing in the level.
    Ref<Image> img;
    if (SceneObject* screen = deadScreen.get()) {
        screen->setActive(true);
        img = screen->getComponent<Image>();
    }
    const Color start = img ? img->color : Color::white();
    float alpha = 0;
    // 32-bit float steps: 0, 0.1, ..., 1.0000001; the eleventh addition passes 1.1 and ends the fade.
    do {
        if (Image* i = img.get()) i->color = {start.r, start.g, start.b, alpha};
        co_await waitSeconds(0.1f);
        alpha += 0.1f;
    } while (alpha <= 1.1f);
    world().input().setCursorLockState(CursorLockMode::None);
    world().input().setCursorVisible(true);
    startRoutine(GoToHomeScene(), "GoToHomeScene");
}

void Player::onControllerHit(const ControllerHit& hit) {
    Collider* other = hit.collider.get();
    if (!other || other->object().tag != "BulletCase") return;
    if (auto* body = object().getComponent<CharacterController>())
        world().system<PhysicsWorld>().ignoreCollision(*body, *other);
}
