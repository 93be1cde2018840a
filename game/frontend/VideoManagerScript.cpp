// game/frontend/VideoManagerScript.cpp
#include "game/frontend/VideoManagerScript.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Gui.h"

// Runs the intro on two routines started together: ShowIntro waits out the video and loads the
// next scene, while ShowPrompt raises the skip message after five seconds. update counts the
// message time down and handles the skip, and onGui draws while m_displayMessage is set.
void VideoManagerScript::describe(TypeBuilder<VideoManagerScript>& t) {
    t.name("videoManagerScript")
        .field("videoCam", &VideoManagerScript::videoCam)
        .field("sceneToJumpIndex", &VideoManagerScript::sceneToJumpIndex)
        .field("videoDuration", &VideoManagerScript::videoDuration)
        .field("message", &VideoManagerScript::message);
}
ZS_COMPONENT(VideoManagerScript);

void VideoManagerScript::start() {
    // Without videoCam neither routine starts, so the scene changes only through "Enter" in
    // update.
    if (videoCam) {
        startRoutine(ShowIntro(), "ShowIntro");
        startRoutine(ShowPrompt(), "ShowPrompt");
    }
    world().input().setCursorLockState(CursorLockMode::None);
    world().input().setCursorVisible(true);
}

Routine VideoManagerScript::ShowIntro() {
    Log::debug(fmt::format("{}", world().clock().time()));
    co_await waitSeconds(float(videoDuration));
    Log::debug(fmt::format("{}", world().clock().time()));
    LoadScene(sceneToJumpIndex);
}

Routine VideoManagerScript::ShowPrompt() {
    Log::debug(fmt::format("{}", world().clock().time()));
    co_await waitSeconds(5);
    m_displayMessage = true;
    // update has been counting this timer down since the start, so it must be refilled along with
    // the flag; otherwise the next update would clear the message at once.
    m_displayTime = 5;
}

void VideoManagerScript::update() {
    m_displayTime -= world().clock().deltaTime();
    if (m_displayTime <= 0) m_displayMessage = false;
    if (world().input().getButtonDown("Enter")) {
        Log::debug("Enter");
        LoadScene(sceneToJumpIndex);
    }
}

void VideoManagerScript::LoadScene(int sceneIndex) { world().system<SceneManager>().loadScene(sceneIndex); }

void VideoManagerScript::onGui(Gui& gui) {
    if (!m_displayMessage) return;
    gui.label({float(gui.screenWidth() / 2), float(gui.screenHeight() / 2), 200, 200}, message);
}
