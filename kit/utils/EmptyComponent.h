// kit/utils/EmptyComponent.h — a component with no fields and no behaviour: it only carries timed
// routines on the host objects of delayed and repeated actions.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

namespace Fieldcraft::Utils {

class EmptyComponent : public Component {
public:
    static void describe(TypeBuilder<EmptyComponent>& t);
};

}  // namespace Fieldcraft::Utils
