// kit/utils/EmptyComponent.cpp
#include "kit/utils/EmptyComponent.h"

#include "platform/core/TypeRegistry.h"

namespace Fieldcraft::Utils {

// Registers the component under its name alone, as it has no fields or handlers.
void EmptyComponent::describe(TypeBuilder<EmptyComponent>& t) { t.name("EmptyComponent"); }
ZS_COMPONENT(EmptyComponent);

}  // namespace Fieldcraft::Utils
