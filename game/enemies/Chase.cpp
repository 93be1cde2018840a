// game/enemies/Chase.cpp
#include "game/enemies/Chase.h"

#include <string_view>

#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Supplies what is particular to this kind of Pursuer: where its target comes from and what a
// landed strike does. refreshTarget keeps or renews the tagged object, and strikeLanded starts a
// separate flashHurt routine for each strike.
void Chase::describe(TypeBuilder<Chase>& t) {
    t.name("Chase");
    describeShared(t, [](TypeBuilder<Chase>& b) { b.field("imageHurt", &Chase::imageHurt); });
}
ZS_COMPONENT(Chase);

void Chase::start() {
    Pursuer::start();
    imageHurt = world().findPath("UI/InGameUI/Image");
}

void Chase::refreshTarget() {
    static constexpr std::string_view kTag = "Player";
    const SceneObject* kept = m_found.get();
    // Also scanned again when something else wrote `target` since, as the look-up overrides it.
    if (!kept || target.get() != kept || !kept->activeInHierarchy() || kept->destroyPending() ||
        !kept->compareTag(kTag)) {
        m_found = world().findWithTag(kTag);
        target = m_found;
    }
}

void Chase::strikeLanded() { startRoutine(flashHurt(), "flashHurt"); }

Routine Chase::flashHurt() {
    if (SceneObject* overlay = imageHurt.get()) {
        overlay->setActive(true);
        co_await waitSeconds(kFlashSeconds);
        // The overlay is resolved again because it may have been destroyed during the wait; the
        // pointer taken before it must not be used here.
        if (SceneObject* still = imageHurt.get()) still->setActive(false);
    }
}
