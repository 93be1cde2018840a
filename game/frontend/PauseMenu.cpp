// game/frontend/PauseMenu.cpp
#include "game/frontend/PauseMenu.h"

#include "platform/app/AppServices.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Keeps the time scale, the canvas, the cursor lock and isPaused in step: Pause and Continue set
// all four together, and update picks between them on "Cancel" by reading isPaused.
void PauseMenu::describe(TypeBuilder<PauseMenu>& t) {
    t.name("PauseMenu")
        .field("isPaused", &PauseMenu::isPaused)
        .field("UI", &PauseMenu::canvas)
        .handler("Pause", &PauseMenu::Pause)
        .handler("Continue", &PauseMenu::Continue)
        .handler("Return", &PauseMenu::Return);
}
ZS_COMPONENT(PauseMenu);

// canvas must be assigned before this runs, since it is used here without a check.
void PauseMenu::start() { canvas->enabled = false; }

void PauseMenu::update() {
    // Runs while paused too: the frame goes on with a time scale of 0.
    if (world().input().getButtonDown("Cancel")) {
        if (isPaused)
            Continue();
        else
            Pause();
    }
}

void PauseMenu::Pause() {
    world().setTimeScale(0);
    canvas->enabled = true;
    world().input().setCursorLockState(CursorLockMode::Locked);
    isPaused = true;
}

void PauseMenu::Continue() {
    // The scale goes back to 1, not to whatever it was before Pause.
    world().setTimeScale(1);
    canvas->enabled = false;
    world().input().setCursorLockState(CursorLockMode::None);
    isPaused = false;
}

void PauseMenu::Return() { world().system<AppServices>().quit(); }
