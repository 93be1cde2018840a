// game/frontend/FrontendTypes.cpp
#include "game/frontend/FrontendTypes.h"

#include "game/frontend/ControlsHelper.h"
#include "game/frontend/MainMenuController.h"
#include "game/frontend/Minimap.h"
#include "game/frontend/OpenLink.h"
#include "game/frontend/PauseMenu.h"
#include "game/frontend/SceneChangerScript.h"
#include "game/frontend/StartupText.h"
#include "game/frontend/VideoManagerScript.h"
#include "platform/core/TypeRegistry.h"

// Puts the front end's component types into the given registry through one chain of add() calls; a
// further component needs its header included above and its own link in this chain.
void registerFrontendTypes(TypeRegistry& r) {
    r.add<StartupText>()
        .add<SceneChangerScript>()
        .add<VideoManagerScript>()
        .add<PauseMenu>()
        .add<OpenLink>()
        .add<ControlsHelper>()
        .add<Minimap>()
        .add<MainMenuController>();
}
