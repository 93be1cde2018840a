// shooter/HudDamageIndicator.cpp
#include "shooter/HudDamageIndicator.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

// Runs a countdown that keeps the marker image enabled. Show refills it, update drains it and
// hides the image once it runs out, and start hides the image so that nothing shows before a hit.
void HudDamageIndicator::describe(TypeBuilder<HudDamageIndicator>& t) {
    t.name("HudDamageIndicator")
        .field("image", &HudDamageIndicator::image)
        .field("showTime", &HudDamageIndicator::showTime)
        .handler("Show", &HudDamageIndicator::Show);
}
ZS_COMPONENT(HudDamageIndicator);

HudDamageIndicator* HudDamageIndicator::find(World& world) { return world.findComponent<HudDamageIndicator>(); }

void HudDamageIndicator::start() {
    if (Image* i = image.get()) i->enabled = false;
}

void HudDamageIndicator::Show() {
    ++shownCount;
    // Set rather than added, so quick hits restart the flash instead of lengthening it.
    m_left = showTime;
    if (Image* i = image.get()) i->enabled = true;
}

void HudDamageIndicator::update() {
    if (m_left <= 0) return;
    m_left -= world().clock().deltaTime();
    if (m_left <= 0)
        if (Image* i = image.get()) i->enabled = false;
}
