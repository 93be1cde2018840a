// game/frontend/OpenLink.cpp
#include "game/frontend/OpenLink.h"

#include "platform/app/AppServices.h"
#include "platform/app/DeploymentSettings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Turns a button press into a request to AppServices, which both holds the deployment settings
// with the store address and opens it.
void OpenLink::describe(TypeBuilder<OpenLink>& t) { t.name("OpenLink").handler("Openchannel", &OpenLink::Openchannel); }
ZS_COMPONENT(OpenLink);

void OpenLink::Openchannel() {
    auto& services = world().system<AppServices>();
    services.openUrl(services.deployment().storeUrl());
}
