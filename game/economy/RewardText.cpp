// game/economy/RewardText.cpp
#include "game/economy/RewardText.h"

#include <fmt/format.h>

#include "game/economy/KillEvents.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"

namespace {
// Sums the pay of kills that follow each other closely and shows the totals on one label.
// KillEvents calls Show for each kill naming this component; Show adds to the sums and replaces
// the running Hide routine, which later empties both. The handle to that routine links the two, so
// there is one pending clear at most.
constexpr const char* kRewardTextPath = "UI/InGameUI/Info/RewardText";
}

void RewardText::describe(TypeBuilder<RewardText>& t) {
    t.name("RewardText")
        .field("rewardText", &RewardText::rewardText)
        .field("accumulatedExp", &RewardText::accumulatedExp)
        .field("accumulatedFund", &RewardText::accumulatedFund);
}
ZS_COMPONENT(RewardText);

void RewardText::awake() {
    world().system<KillEvents>().listenPaid(*this, KillEvents::Share::RewardLine,
                                            [this](const PaidKill& kill) { Show(kill.exp, kill.fund); });
}

void RewardText::start() {
    SceneObject* label = world().findPath(kRewardTextPath);
    rewardText = label ? label->getComponent<TextLabel>() : nullptr;
    if (!rewardText) Log::warning(fmt::format("{}: no reward label at {}", logName(), kRewardTextPath));
}

void RewardText::Show(int exp, int fund) {
    // Without this stop, the clear-out of an earlier kill would cut the line short: kills at 0 s
    // and 4 s must clear it at 9 s, not at 5 s.
    if (m_hideRoutine) stopRoutine(m_hideRoutine);
    accumulatedExp = addSat(accumulatedExp, exp);
    accumulatedFund = addSat(accumulatedFund, fund);
    if (TextLabel* l = rewardText.get())
        l->text = fmt::format("EXP +{}\nFund +{} $", accumulatedExp, accumulatedFund);
    m_hideRoutine = startRoutine(Hide(), "Hide");
}

Routine RewardText::Hide() {
    co_await waitSeconds(kShowSeconds);
    if (TextLabel* l = rewardText.get()) l->text.clear();
    accumulatedExp = 0;
    accumulatedFund = 0;
    // The routine is about to end, so its handle is dropped and the next Show has nothing to stop.
    m_hideRoutine = {};
}
