// kit/PlayerHud.h — the player's own panel of the HUD: his health as "Health current / max", and,
// while he is dead, the dead screen with the respawner's countdown, so a death and the respawn
// that follows are seen and not only logged. The body and its cameras are switched off while it
// waits; a stand-in camera then shows the range from where his eyes last were.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Camera;
class SceneObject;
class TextLabel;
class Transform;

namespace Fieldcraft {

class Health;
class Respawner;

class PlayerHud : public Component {
public:
    Ref<Health> health;          ///< the player's health; nothing is shown without it
    Ref<Respawner> respawner;    ///< counts the way back; may be empty (no countdown shown)
    Ref<TextLabel> healthText;   ///< may be empty
    Ref<SceneObject> deadScreen; ///< active while the player is dead; may be empty
    Ref<TextLabel> deadText;     ///< on the dead screen; may be empty
    Ref<Camera> deathCamera;     ///< switched on, at `eye`, while the player is dead; may be empty
    Ref<Transform> eye;          ///< the player's view, copied to `deathCamera` at death; may be empty

    static void describe(TypeBuilder<PlayerHud>& t);

protected:
    void start() override;
    void lateUpdate() override;

private:
    int m_shownHealth = -1;
    int m_shownMax = -1;
    int m_shownSeconds = -1;
    bool m_shownDead = false;
};

}  // namespace Fieldcraft
