// Money, experience and the reward line: labels from the first frame, the level-up arithmetic,
// saturation instead of wrapping, and the reward line's sums and clear-out.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <climits>

#include "game/GameTypes.h"
#include "game/economy/FundSystem.h"
#include "game/economy/LevelSystem.h"
#include "game/economy/RewardText.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestWorld.h"

namespace {

// Builds the named interface objects and a player with the three economy components, then lets the
// tests call those components and read back the label texts. Nothing hands the widgets to the
// components, so they have to find them in the scene, and the object names and nesting made here
// matter. The constructor ends with one frame, after which the labels hold their starting values.
// Time-dependent tests move the clock with simulate, and the last test leaves the interface out to
// check that the values count without it.
struct Hud {
    TestWorld w;
    TextLabel* fundText;
    TextLabel* levelText;
    TextLabel* expText;
    Slider* slider;
    TextLabel* rewardText;
    FundSystem* funds;
    LevelSystem* levels;
    RewardText* reward;

    TextLabel& label(SceneObject& parent, const char* name) { return w.create(name, &parent).add<TextLabel>(); }

    Hud() {
        registerGameTypes(TypeRegistry::instance());
        auto& game = w.create("InGameUI", &w.create("UI"));
        auto& status = w.create("CharacterStatus", &game);
        fundText = &label(status, "FundText");
        levelText = &label(status, "LevelText");
        expText = &label(status, "ExpText");
        // The slider hangs below ExpText, not beside it under CharacterStatus.
        slider = &w.create("Slider", &expText->object()).add<Slider>();
        rewardText = &label(w.create("Info", &game), "RewardText");
        // A marker text, so that the first test can tell whether start-up writes to the reward
        // line.
        rewardText->text = "from the scene";
        auto& player = w.create("Player");
        funds = &player.add<FundSystem>();
        levels = &player.add<LevelSystem>();
        reward = &player.add<RewardText>();
        w.step();
    }
};

}  // namespace

TEST(Economy, LabelsReadTheDefaultsFromTheFirstFrameAndTheRewardLineKeepsTheScenesText) {
    Hud h;
    EXPECT_EQ(h.fundText->text, "Fund: 0 $");
    EXPECT_EQ(h.levelText->text, "Level: 1");
    EXPECT_EQ(h.expText->text, "Exp: 0 / 30");
    EXPECT_EQ(h.slider->value(), 0.0f);
    EXPECT_EQ(h.rewardText->text, "from the scene");
}

// Each level costs 30 times its number and the remainder carries over. A gift of 95 pays 30 for
// level 2 and 60 for level 3, which leaves 5 of the next 90. A gift of 300 is exactly 30 + 60 + 90
// + 120, so it ends on level 5 with nothing left. Reaching the requirement exactly is enough, as
// 30 shows against 29. A negative gift takes no level away: the label shows -10 while the slider
// stays at 0.
TEST(LevelSystem, LevelUpsFollowThirtyTimesTheLevel) {
    struct Case {
        int gift;
        int level, exp, requireExp;
        const char* label;
        float slider;
    };
    for (const Case c : {Case{30, 2, 0, 60, "Exp: 0 / 60", 0}, Case{95, 3, 5, 90, "Exp: 5 / 90", 5.0f / 90},
                         Case{29, 1, 29, 30, "Exp: 29 / 30", 29.0f / 30}, Case{300, 5, 0, 150, "Exp: 0 / 150", 0},
                         Case{-10, 1, -10, 30, "Exp: -10 / 30", 0}}) {
        // A new Hud for each case, because experience would otherwise add up from one case to the
        // next.
        Hud h;
        h.levels->GiveExp(c.gift);
        EXPECT_EQ(h.levels->GetLevel(), c.level) << c.gift;
        EXPECT_EQ(h.levels->exp, c.exp) << c.gift;
        EXPECT_EQ(h.levels->requireExp, c.requireExp) << c.gift;
        EXPECT_EQ(h.expText->text, c.label);
        EXPECT_EQ(h.levelText->text, fmt::format("Level: {}", c.level));
        EXPECT_NEAR(h.slider->value(), c.slider, 1e-6f) << c.gift;
    }
}

TEST(LevelSystem, ManySmallGiftsReachTheSameLevelsAsOneBigOne) {
    // Total experience 15 L (L − 1) reaches level L.
    Hud h;
    // 180 is 15 * 4 * 3, the exact cost of level 4, so no experience is left over and the next
    // level asks for 30 * 4 = 120.
    for (int i = 0; i < 60; ++i) h.levels->GiveExp(3);  // 180 in all
    EXPECT_EQ(h.levels->GetLevel(), 4);
    EXPECT_EQ(h.levels->exp, 0);
    EXPECT_EQ(h.expText->text, "Exp: 0 / 120");
}

TEST(LevelSystem, AHugeGiftRaisesManyLevelsWithoutWrapping) {
    Hud h;
    h.levels->GiveExp(INT_MAX);
    // L comes to 11965: reaching it costs 15 * 11965 * 11964 = 2147238900, which leaves 244747 of
    // INT_MAX, less than the 358950 the next level needs.
    const int L = h.levels->GetLevel();
    EXPECT_GT(L, 10000);
    EXPECT_EQ(h.levels->requireExp, 30 * L);
    // What the levels cost (15 L (L − 1) in all) plus what is left is everything given.
    EXPECT_EQ(15LL * L * (L - 1) + h.levels->exp, INT_MAX);
    // A second one saturates what is carried over instead of wrapping it negative.
    h.levels->GiveExp(INT_MAX);
    // The exact sum no longer holds after saturation, so only the invariants are checked: the
    // level rises, exp stays from 0 up to but not including requireExp, and requireExp is still 30
    // times the level.
    EXPECT_GT(h.levels->GetLevel(), L);
    EXPECT_GE(h.levels->exp, 0);
    EXPECT_LT(h.levels->exp, h.levels->requireExp);
    EXPECT_EQ(h.levels->requireExp, 30 * h.levels->GetLevel());
}

TEST(FundSystem, AddsTakesAndAlwaysRefreshesTheLabel) {
    Hud h;
    h.funds->AddFund(125);
    EXPECT_EQ(h.fundText->text, "Fund: 125 $");
    // Overwritten by hand so that a refresh shows even though adding 0 leaves the fund unchanged.
    h.fundText->text = "stale";
    h.funds->AddFund(0);
    EXPECT_EQ(h.fundText->text, "Fund: 125 $");
    h.funds->TakeFund(200);  // the shop checks the balance first; this does not
    EXPECT_EQ(h.funds->GetFund(), -75);
    EXPECT_EQ(h.fundText->text, "Fund: -75 $");
    // The first addition starts from -75 and still fits in an int; the second would overflow and
    // has to stop at INT_MAX.
    h.funds->AddFund(INT_MAX);
    h.funds->AddFund(INT_MAX);
    EXPECT_EQ(h.funds->GetFund(), INT_MAX);
    // Only 5 above the lowest int, so taking INT_MAX has to stop at INT_MIN.
    h.funds->fund = INT_MIN + 5;
    h.funds->TakeFund(INT_MAX);
    EXPECT_EQ(h.funds->GetFund(), INT_MIN);
}

TEST(RewardText, KillsWithinFiveSecondsAddUpAndTheLineClearsFiveSecondsAfterTheLast) {
    Hud h;
    h.reward->Show(3, 5);
    EXPECT_EQ(h.rewardText->text, "EXP +3\nFund +5 $");
    h.w.simulate(4);
    // The second kill comes at 4 s and moves the clear-out from 5 s to 9 s. The line therefore
    // still stands at 8.9 s and is empty at 9.1 s.
    h.reward->Show(3, 5);
    EXPECT_EQ(h.rewardText->text, "EXP +6\nFund +10 $");
    h.w.simulate(4.9f);  // 8.9 s after the first: the first kill's clear-out was replaced
    EXPECT_EQ(h.rewardText->text, "EXP +6\nFund +10 $");
    h.w.simulate(0.2f);
    EXPECT_EQ(h.rewardText->text, "");
    EXPECT_EQ(h.reward->accumulatedExp, 0);
    EXPECT_EQ(h.reward->accumulatedFund, 0);
    // The sums went back to zero with the text, so this kill starts again from 3 and 5 instead of
    // 9 and 15.
    h.reward->Show(3, 5);
    EXPECT_EQ(h.rewardText->text, "EXP +3\nFund +5 $");
}

TEST(RewardText, APauseHoldsTheLineUntilPlayResumes) {
    Hud h;
    h.reward->Show(4, 6);
    h.w.simulate(2);
    h.w.setTimeScale(0);
    // The 30 s at time scale 0 do not count towards the five. Play time is 2 s before the pause
    // and 2.9 s after it, 4.9 s in all, and the last 0.2 s passes the limit.
    h.w.simulate(30);
    EXPECT_EQ(h.rewardText->text, "EXP +4\nFund +6 $");
    h.w.setTimeScale(1);
    h.w.simulate(2.9f);
    EXPECT_EQ(h.rewardText->text, "EXP +4\nFund +6 $");
    h.w.simulate(0.2f);
    EXPECT_EQ(h.rewardText->text, "");
}

TEST(Economy, MissingLabelsAreOneWarningEachAndTheValuesStillCount) {
    TestWorld w;
    registerGameTypes(TypeRegistry::instance());
    LogCapture log;
    auto& player = w.create("Player");
    auto& funds = player.add<FundSystem>();
    auto& levels = player.add<LevelSystem>();
    auto& reward = player.add<RewardText>();
    w.step();
    // One warning for each widget that Hud would have made: four labels and the slider.
    EXPECT_EQ(log.count(LogLevel::Warning), 5);
    funds.AddFund(5);
    levels.GiveExp(40);
    reward.Show(1, 1);
    // Longer than the five seconds of the reward line, so the sum must return to 0 even with no
    // label to clear.
    w.simulate(6);
    EXPECT_EQ(funds.GetFund(), 5);
    EXPECT_EQ(levels.GetLevel(), 2);
    EXPECT_EQ(reward.accumulatedExp, 0);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}
