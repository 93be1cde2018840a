// How a kill reaches the economy: the shares of a paid kill in their fixed order whoever listened
// first, only to the receivers the kill names and only while they live; and the weapons' counts kept
// for a kill objective that may start after them.
#include <gtest/gtest.h>

#include "game/economy/KillEvents.h"
#include "tests/support/TestWorld.h"

namespace {

struct Ledger {
    TestWorld w;
    KillEvents& events = w.system<KillEvents>();
    std::vector<std::string> paid;

    Component& listener(const char* name, KillEvents::Share share) {
        Component& c = w.create(name).add<Probe>();
        events.listenPaid(c, share, [this, name](const PaidKill& k) {
            paid.push_back(std::string(name) + " " + std::to_string(k.exp) + "/" + std::to_string(k.fund));
        });
        return c;
    }
};

}  // namespace

TEST(KillEvents, SharesArePaidExperienceFundLineWhoeverListenedFirstAndOnlyToTheNamedLiving) {
    Ledger l;
    using S = KillEvents::Share;
    Component& line = l.listener("line", S::RewardLine);
    Component& fund = l.listener("fund", S::Fund);
    l.listener("stranger", S::Experience);
    Component& exp = l.listener("exp", S::Experience);
    l.events.paid({3, 5, {line, fund, exp}});
    EXPECT_EQ(l.paid, (std::vector<std::string>{"exp 3/5", "fund 3/5", "line 3/5"}));

    // A receiver the weapon no longer names, and one that is gone, take nothing; the rest still do.
    l.paid.clear();
    const Ref<Component> gone = fund;  // held as a handle: the component itself is freed below
    l.w.destroy(fund.object());
    l.w.step();
    l.events.paid({4, 6, {line, gone, Ref<Component>()}});
    EXPECT_EQ(l.paid, (std::vector<std::string>{"line 4/6"}));
}

TEST(KillEvents, EachWeaponsLastCountIsKeptAndOthersReadZero) {
    TestWorld w;
    auto& events = w.system<KillEvents>();
    Component& a = w.create("A").add<Probe>();
    Component& b = w.create("B").add<Probe>();
    events.counted({a, 1});
    events.counted({b, 4});
    events.counted({a, 2});
    EXPECT_EQ(events.kills(a), 2);
    EXPECT_EQ(events.kills(b), 4);
    Component& never = w.create("C").add<Probe>();
    EXPECT_EQ(events.kills(never), 0);
}
