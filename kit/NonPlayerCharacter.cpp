// kit/NonPlayerCharacter.cpp
#include "kit/NonPlayerCharacter.h"

#include "platform/core/TypeRegistry.h"

namespace Fieldcraft {

// Registers the type on top of Health, adding no fields or handlers of its own.
void NonPlayerCharacter::describe(TypeBuilder<NonPlayerCharacter>& t) { t.name("NonPlayerCharacter").base<Health>(); }
ZS_COMPONENT(NonPlayerCharacter);

}  // namespace Fieldcraft
