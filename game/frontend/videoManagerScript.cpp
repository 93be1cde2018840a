// game/frontend/videoManagerScript.cpp
#include "game/frontend/videoManagerScript.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Gui.h"

// Runs two routines side by side, one that loads the next scene after the intro's length and one
// that turns on the skip prompt. The update method takes the prompt down again and handles the
// early skip, and onGui draws the prompt while its flag is set.
void videoManagerScript::describe(TypeBuilder<videoManagerScript>& t) {
    t.name("videoManagerScript")
        .field("videoCam", &videoManagerScript::videoCam)
        .field("sceneToJumpIndex", &videoManagerScript::sceneToJumpIndex)
        .field("videoDuration", &videoManagerScript::videoDuration)
        .field("message", &videoManagerScript::message);
}
ZS_COMPONENT(videoManagerScript);

void videoManagerScript::start() {
    // Without a videoCam neither routine runs, so the scene changes only on "Enter", which update
    // reads in either case.
    if (videoCam) {
        startRoutine(ShowIntro(), "ShowIntro");
        startRoutine(ShowPrompt(), "ShowPrompt");
    }
    world().input().setCursorLockState(CursorLockMode::None);
    world().input().setCursorVisible(true);
}

Routine videoManagerScript::ShowIntro() {
    Log::debug(fmt::format("{}", world().clock().time()));
    co_await waitSeconds(float(videoDuration));
    Log::debug(fmt::format("{}", world().clock().time()));
    LoadScene(sceneToJumpIndex);
}

Routine videoManagerScript::ShowPrompt() {
    Log::debug(fmt::format("{}", world().clock().time()));
    co_await waitSeconds(5);
    m_displayMessage = true;
    // Must be set along with the flag: the counter has been falling since the start, from 3 to
    // about -2 by now, and update would clear the flag on its next run.
    m_displayTime = 5;
}

void videoManagerScript::update() {
    m_displayTime -= world().clock().deltaTime();
    if (m_displayTime <= 0) m_displayMessage = false;
    if (world().input().getButtonDown("Enter")) {
        Log::debug("Enter");
        LoadScene(sceneToJumpIndex);
    }
}

void videoManagerScript::LoadScene(int sceneIndex) { world().system<SceneManager>().loadScene(sceneIndex); }

void videoManagerScript::onGui(Gui& gui) {
    if (!m_displayMessage) return;
    gui.label({float(gui.screenWidth() / 2), float(gui.screenHeight() / 2), 200, 200}, message);
}
