// game/economy/FundSystem.cpp
#include "game/economy/FundSystem.h"

#include <fmt/format.h>

#include "game/economy/KillEvents.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"

namespace {
// Keeps the player's money and mirrors it in a label. awake subscribes to paid kills, whose fund
// share goes to AddFund; start finds the label at this path and shows the first balance. AddFund
// and TakeFund both end in UpdateUI, so the text follows their changes.
constexpr const char* kFundTextPath = "UI/InGameUI/CharacterStatus/FundText";
}

void FundSystem::describe(TypeBuilder<FundSystem>& t) {
    t.name("FundSystem").field("fund", &FundSystem::fund).field("fundText", &FundSystem::fundText);
}
ZS_COMPONENT(FundSystem);

void FundSystem::awake() {
    world().system<KillEvents>().listenPaid(*this, KillEvents::Share::Fund,
                                            [this](const PaidKill& kill) { AddFund(kill.fund); });
}

void FundSystem::start() {
    SceneObject* label = world().findPath(kFundTextPath);
    fundText = label ? label->getComponent<TextLabel>() : nullptr;
    if (!fundText) Log::warning(fmt::format("{}: no fund label at {}", logName(), kFundTextPath));
    UpdateUI();
}

void FundSystem::AddFund(int amount) {
    // Saturating: 2147483640 plus 25 stays at 2147483647 instead of turning negative.
    fund = addSat(fund, amount);
    UpdateUI();
}

void FundSystem::TakeFund(int amount) {
    fund = subSat(fund, amount);
    UpdateUI();
}

// Without a label the balance still changes; only the text is skipped.
void FundSystem::UpdateUI() {
    if (TextLabel* label = fundText.get()) label->text = fmt::format("Fund: {} $", fund);
}
