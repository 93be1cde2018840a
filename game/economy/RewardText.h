// game/economy/RewardText.h — the short-lived line that sums what the last kills paid ("EXP +6" over
// "Fund +10 $"); it clears 5 seconds after the last kill.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/time/Routine.h"
#include "platform/ui/TextLabel.h"

class RewardText : public Component {
public:
    /// "UI/InGameUI/Info/RewardText", found at start.
    Ref<TextLabel> rewardText;
    int accumulatedExp = 0;   ///< experience paid since the line last cleared
    int accumulatedFund = 0;  ///< money paid since the line last cleared

    /// Seconds of scaled time the line stays after the last kill.
    static constexpr float kShowSeconds = 5;

    static void describe(TypeBuilder<RewardText>& t);

    /// Adds one kill's pay to the line and restarts its clear-out.
    void Show(int exp, int fund);
    /// The clear-out (not started): waits kShowSeconds, then empties the line and the sums.
    Routine Hide();

protected:
    /// Listens for the kills that pay it (KillEvents).
    void awake() override;
    void start() override;

private:
    RoutineHandle m_hideRoutine;
};
