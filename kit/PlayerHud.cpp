// kit/PlayerHud.cpp
#include "kit/PlayerHud.h"

#include <fmt/format.h>

#include "kit/Health.h"
#include "kit/Respawner.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"

namespace Fieldcraft {

void PlayerHud::describe(TypeBuilder<PlayerHud>& t) {
    t.name("PlayerHud")
        .field("health", &PlayerHud::health)
        .field("respawner", &PlayerHud::respawner)
        .field("healthText", &PlayerHud::healthText)
        .field("deadScreen", &PlayerHud::deadScreen)
        .field("deadText", &PlayerHud::deadText)
        .field("deathCamera", &PlayerHud::deathCamera)
        .field("eye", &PlayerHud::eye);
}
ZS_COMPONENT(PlayerHud);

void PlayerHud::start() {
    if (SceneObject* s = deadScreen.get()) s->setActive(false);
    if (Camera* c = deathCamera.get()) c->enabled = false;
    lateUpdate();
}

// After every update, so the panel shows this frame's health (hits land in updates and physics
// steps). Texts change only when the numbers do.
void PlayerHud::lateUpdate() {
    const Health* h = health.get();
    if (!h) return;
    // Both shown values begin at -1, so the first pass writes the label for any health that is not
    // negative.
    if (h->currentHealth != m_shownHealth || h->maxHealth != m_shownMax) {
        m_shownHealth = h->currentHealth;
        m_shownMax = h->maxHealth;
        if (TextLabel* l = healthText.get()) l->text = fmt::format("Health {} / {}", m_shownHealth, m_shownMax);
    }
    const bool dead = !h->isAlive();
    if (dead != m_shownDead) {
        m_shownDead = dead;
        // A countdown never shows -1, so the text below is written afresh at each death, even when
        // the seconds equal those shown last time.
        m_shownSeconds = -1;
        if (SceneObject* s = deadScreen.get()) s->setActive(dead);
        if (Camera* c = deathCamera.get()) {
            // Copied once, at the moment of death; without an eye the camera is still switched on,
            // from its own pose.
            if (const Transform* e = eye.get(); e && dead) {
                c->transform().setPosition(e->position());
                c->transform().setRotation(e->rotation());
            }
            c->enabled = dead;
        }
    }
    if (!dead) return;
    // The respawner's whole seconds left; 0 before its countdown starts and once it is over.
    const int seconds = respawner ? respawner->seconds : 0;
    if (seconds == m_shownSeconds) return;
    m_shownSeconds = seconds;
    if (TextLabel* l = deadText.get())
        l->text = seconds > 0 ? fmt::format("YOU ARE DEAD\nBack in {}", seconds) : std::string("YOU ARE DEAD");
}

}  // namespace Fieldcraft
