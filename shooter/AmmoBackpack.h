// shooter/AmmoBackpack.h — the rounds a character carries beside its magazines, one reserve
// per ammunition kind (by index).
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class AmmoBackpack : public Component {
public:
    std::vector<int> ammo{120};  ///< rounds per reserve

    static void describe(TypeBuilder<AmmoBackpack>& t);

    /// Fewer than one round (also for an index it does not have).
    bool isEmpty(int index) const { return count(index) < 1; }
    int count(int index) const;
    /// Sets a reserve, growing the list for a new index; a negative index is ignored.
    void setCount(int index, int rounds);
    /// A pickup of ammunition fills the first reserve.
    void OnPickup(Ref<class Pickup> pickup);
};
