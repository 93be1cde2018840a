// game/economy/BoxPicker.cpp
#include "game/economy/BoxPicker.h"

#include <fmt/format.h>

#include "game/economy/KillCounterScript.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

// Counts trigger entries by objects tagged "Player" and acts on the count in two places. The entry
// itself refreshes the label and destroys the light, while the per-frame openGate call watches
// scoreValue for the gate.
void BoxPicker::describe(TypeBuilder<BoxPicker>& t) {
    t.name("BoxPicker")
        .field("box", &BoxPicker::box)
        .field("score", &BoxPicker::score)
        .field("scoreValue", &BoxPicker::scoreValue)
        .field("audioSource", &BoxPicker::audioSource)
        .field("keySound", &BoxPicker::keySound)
        .field("gate", &BoxPicker::gate)
        .field("lightBox", &BoxPicker::lightBox)
        .field("killCounterScript", &BoxPicker::killCounterScript);
}
ZS_COMPONENT(BoxPicker);

void BoxPicker::start() { killCounterScript = object().getComponent<KillCounterScript>(); }

void BoxPicker::setScore() {
    if (TextLabel* l = score.get()) l->text = fmt::format("Boxes: {}", scoreValue);
}

void BoxPicker::openGate() {
    if (scoreValue != 1) return;
    if (SceneObject* g = gate.get()) world().destroy(*g);
}

void BoxPicker::onTriggerEnter(Collider& other) {
    if (other.object().tag != "Player") return;
    // The count must rise before the label is written, or the label would lag by one: the first
    // entry makes it 1 and then shows "Boxes: 1".
    AddScore();
    setScore();
    if (SceneObject* l = lightBox.get()) world().destroy(*l);
}
