// game/enemies/Chased.h — a marker component with no data and no behaviour; scenes may carry it.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Chased : public Component {
public:
    static void describe(TypeBuilder<Chased>& t);
};
