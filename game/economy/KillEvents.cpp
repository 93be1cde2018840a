// game/economy/KillEvents.cpp
#include "game/economy/KillEvents.h"

#include <algorithm>

void KillEvents::listenPaid(Component& listener, Share share, std::function<void(const PaidKill&)> take) {
    const auto at = std::upper_bound(m_paid.begin(), m_paid.end(), share,
                                     [](Share s, const PaidListener& l) { return s < l.share; });
    m_paid.insert(at, PaidListener{Ref<Component>(listener), share, std::move(take)});
}

void KillEvents::listenCounted(Component& listener, std::function<void(const KillCount&)> hear) {
    m_counted.push_back(CountListener{Ref<Component>(listener), std::move(hear)});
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
    std::erase_if(m_counted, [](const CountListener& l) { return !l.owner; });
    const std::vector<CountListener> listeners = m_counted;
    for (const CountListener& l : listeners)
        if (l.owner) l.hear(count);
}
