// kit/Debris.h — a group of loose pieces with rigid bodies: when it becomes active it crashes, throws
// its pieces apart, and after `lifetime` seconds lets them drop through the world and goes away.
#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Collider;

namespace Fieldcraft {

class Debris : public Component {
public:
    float lifetime = 7;     ///< seconds from activation until the pieces lose their colliders
    float radius = 4;       ///< metres of the explosion push
    float force = 2;        ///< strength of the push, before × 1.75 and ÷ mass
    float upwards = 5;      ///< upward lift of the push, used ÷ 15
    std::shared_ptr<AudioClip> crashSound;  ///< played once on activation; may be empty

    static void describe(TypeBuilder<Debris>& t);

    /// Counts `lifetime`, disables the colliders and destroys the group 0.75 s later.
    Routine RemoveDebris(std::vector<Ref<Collider>> colliders);

protected:
    void onEnable() override;

private:
    Routine throwPieces();
};

}  // namespace Fieldcraft
