// game/economy/LevelSystem.cpp
#include "game/economy/LevelSystem.h"

#include <fmt/format.h>

#include "game/economy/KillEvents.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"

// Turns paid kills into experience and levels and puts the result on screen. Waking subscribes to
// KillEvents, so a kill that names this component runs GiveExp, which settles the level-ups in
// CheckLevelUp and ends in UpdateUI. The numbers live in the fields and each refresh writes them
// out whole, so a missing label or bar loses nothing but its display.
void LevelSystem::describe(TypeBuilder<LevelSystem>& t) {
    t.name("LevelSystem")
        .field("level", &LevelSystem::level)
        .field("exp", &LevelSystem::exp)
        .field("requireExp", &LevelSystem::requireExp)
        .field("levelText", &LevelSystem::levelText)
        .field("expText", &LevelSystem::expText)
        .field("expSlider", &LevelSystem::expSlider);
}
ZS_COMPONENT(LevelSystem);

void LevelSystem::awake() {
    world().system<KillEvents>().listenPaid(*this, KillEvents::Share::Experience,
                                            [this](const PaidKill& kill) { GiveExp(kill.exp); });
}

namespace {
// A missing object and a missing component end the same way: one warning and an empty Ref, which
// UpdateUI tests before each write.
template <class T>
Ref<T> lookUp(const LevelSystem& owner, const char* path) {
    SceneObject* o = owner.world().findPath(path);
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) Log::warning(fmt::format("{}: nothing to show the level on at {}", owner.logName(), path));
    return Ref<T>(c);
}
}  // namespace

void LevelSystem::start() {
    levelText = lookUp<TextLabel>(*this, "UI/InGameUI/CharacterStatus/LevelText");
    expText = lookUp<TextLabel>(*this, "UI/InGameUI/CharacterStatus/ExpText");
    expSlider = lookUp<Slider>(*this, "UI/InGameUI/CharacterStatus/ExpText/Slider");
    UpdateUI();
}

void LevelSystem::GiveExp(int amount) {
    exp = addSat(exp, amount);
    CheckLevelUp();
}

void LevelSystem::CheckLevelUp() {
    // A loop rather than one call per level: a single large gift may raise many levels. It ends:
    // requireExp grows by 30 a step (saturating), so it soon exceeds what is left of exp.
    while (exp >= requireExp) {
        // The old threshold is paid before it grows. From level 1 with 0 / 30, a gift of 100
        // leaves 70 / 60, then 10 / 90 at level 3, where the loop stops.
        exp = subSat(exp, requireExp);
        requireExp = addSat(requireExp, 30);
        level = addSat(level, 1);
    }
    UpdateUI();
}

void LevelSystem::UpdateUI() {
    if (TextLabel* l = levelText.get()) l->text = fmt::format("Level: {}", level);
    if (TextLabel* l = expText.get()) l->text = fmt::format("Exp: {} / {}", exp, requireExp);
    // Both sides are cast because integer division would give 0 for any exp from 0 up to
    // requireExp.
    if (Slider* s = expSlider.get()) s->setValue(float(exp) / float(requireExp));
}
