// game/economy/BoxPicker.h — a box pickup: every time the player walks into its trigger volume the
// box count rises and shows, the box's light object goes and, at the first pickup, the gate opens.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/TextLabel.h"

class KillCounterScript;

class BoxPicker : public Component {
public:
    float box = 0;                     ///< kept from the scene; nothing reads it
    Ref<TextLabel> score;              ///< the box label ("Boxes: 1")
    int scoreValue = 0;                ///< pickups so far; every new entry counts
    Ref<AudioSource> audioSource;      ///< kept from the scene; a pickup makes no sound
    std::shared_ptr<AudioClip> keySound;  ///< kept from the scene; a pickup makes no sound
    Ref<SceneObject> gate;             ///< destroyed at the first pickup
    Ref<SceneObject> lightBox;         ///< destroyed at each pickup (the first one removes it)
    Ref<KillCounterScript> killCounterScript;  ///< the kill counter on this object, if any (taken at start)

    static void describe(TypeBuilder<BoxPicker>& t);

    /// "Boxes: " and the count.
    void setScore();
    /// One more pickup; the label is not refreshed.
    void AddScore() { ++scoreValue; }
    /// Destroys the gate while the count is exactly 1 (a gate already gone is left alone).
    void openGate();

protected:
    void start() override;
    void update() override { openGate(); }
    void onTriggerEnter(Collider& other) override;
};
