// game/economy/KillEvents.h — how a kill reaches the economy. The weapon that made it raises the
// kill here and the economy listens: the experience, the fund and the reward line each take their
// share of what the zombie paid, always in that order whoever started listening first; and each
// weapon's count is kept here for the kill objective, which may start after the weapons told it.
// The weapons sit above the economy and raise; the economy never looks at a weapon.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"

/// What a zombie paid for its death, and who of the economy the weapon that killed it pays.
struct PaidKill {
    std::int32_t exp = 0;   ///< experience paid
    std::int32_t fund = 0;  ///< money paid
    /// The receivers the weapon names; a listener the kill does not name takes no share of it.
    std::vector<Ref<Component>> payees;
};

/// A weapon's kill count, told after each kill it makes.
struct KillCount {
    Ref<Component> weapon;  ///< the weapon component that counted
    int kills = 0;          ///< its kills so far, this one included
};

class KillEvents : public WorldSystem {
public:
    /// The shares of a paid kill, in the order they are paid.
    enum class Share { Experience, Fund, RewardLine };

    using WorldSystem::WorldSystem;

    /// `listener` takes its share of every paid kill that names it, for as long as it lives
    /// (enabled or not: a receiver switched off still keeps the books).
    void listenPaid(Component& listener, Share share, std::function<void(const PaidKill&)> take);

    /// Pays the named listeners in share order, then, within a share, in the order they listened.
    void paid(const PaidKill& kill);
    /// Keeps the weapon's new count.
    void counted(const KillCount& count);
    /// The last count `weapon` told (0 if it never did).
    int kills(const Component& weapon) const;

private:
    struct PaidListener {
        Ref<Component> owner;
        Share share;
        std::function<void(const PaidKill&)> take;
    };
    std::vector<PaidListener> m_paid;  ///< sorted by share, stable
    std::vector<KillCount> m_counts;   ///< one per weapon that counted
};
