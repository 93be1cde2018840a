// game/frontend/OpenLink.h — the store link button: opens the store page of the deployment settings.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class OpenLink : public Component {
public:
    static void describe(TypeBuilder<OpenLink>& t);
    /// Opens the store address (an http or https address only; see AppServices::openUrl).
    void Openchannel();
};
