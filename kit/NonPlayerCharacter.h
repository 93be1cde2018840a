// kit/NonPlayerCharacter.h — the shooter framework's non-player character: a Health that counts as
// an NPC (the damage indicator's "only characters" setting marks hits on it).
#pragma once
#include "kit/Health.h"

namespace Fieldcraft {

class NonPlayerCharacter : public Health {
public:
    static void describe(TypeBuilder<NonPlayerCharacter>& t);
    bool isNPC() const override { return true; }
};

}  // namespace Fieldcraft
