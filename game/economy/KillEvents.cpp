// game/economy/KillEvents.cpp
#include "game/economy/KillEvents.h"

#include <algorithm>

void KillEvents::listenPaid(Component& listener, Share share, std::function<void(const PaidKill&)> take) {
    const auto at = std::upper_bound(m_paid.begin(), m_paid.end(), share,
                                     [](Share s, const PaidListener& l) { return s < l.share; });
    m_paid.insert(at, PaidListener{Ref<Component>(listener), share, std::move(take)});
}

void KillEvents::paid(const PaidKill& kill) {
    // A listener whose component is gone is dropped: it has nobody left to pay.
    std::erase_if(m_paid, [](const PaidListener& l) { return !l.owner; });
    // Over a copy: a share taken may add or remove listeners, which then count from the next kill.
    // Kills are rare beside frames, so the copy costs nothing that shows.
    const std::vector<PaidListener> listeners = m_paid;
    for (const PaidListener& l : listeners) {
        Component* owner = l.owner.get();
        if (!owner) continue;
        const bool named = std::any_of(kill.payees.begin(), kill.payees.end(),
                                       [owner](const Ref<Component>& p) { return p.get() == owner; });
        if (named) l.take(kill);
    }
}

void KillEvents::counted(const KillCount& count) {
    // A weapon that is gone has no count left to read.
    std::erase_if(m_counts, [](const KillCount& c) { return !c.weapon; });
    for (KillCount& c : m_counts)
        if (c.weapon == count.weapon) {
            c.kills = count.kills;
            return;
        }
    m_counts.push_back(count);
}

int KillEvents::kills(const Component& weapon) const {
    for (const KillCount& c : m_counts)
        if (c.weapon.get() == &weapon) return c.kills;
    return 0;
}
