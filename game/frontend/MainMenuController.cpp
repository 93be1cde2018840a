// game/frontend/MainMenuController.cpp
#include "game/frontend/MainMenuController.h"

#include <algorithm>

#include "platform/app/AppServices.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

// Runs the main menu: button handlers switch panels on or off and start an animator state, and
// lateUpdate() reads that state back to slide the panels. The animator thus serves as the clock,
// while follow() turns its state name and time into a progress and pose() turns the progress into
// positions. Two groups, m_buttons and m_options, move independently and keep their last progress
// between frames. start() has to record the home positions before the first pose(), since each
// position is worked out from them.
void MainMenuController::describe(TypeBuilder<MainMenuController>& t) {
    t.name("MainMenuController")
        .field("anim", &MainMenuController::anim)
        .field("newGameSceneName", &MainMenuController::newGameSceneName)
        .field("quickSaveSlotID", &MainMenuController::quickSaveSlotId)
        .field("MainOptionsPanel", &MainMenuController::mainOptionsPanel)
        .field("StartGameOptionsPanel", &MainMenuController::startGameOptionsPanel)
        .field("GamePanel", &MainMenuController::gamePanel)
        .field("ControlsPanel", &MainMenuController::controlsPanel)
        .field("GfxPanel", &MainMenuController::gfxPanel)
        .field("LoadGamePanel", &MainMenuController::loadGamePanel)
        .handler("openOptions", &MainMenuController::openOptions)
        .handler("openStartGameOptions", &MainMenuController::openStartGameOptions)
        .handler("openOptions_Game", &MainMenuController::openOptions_Game)
        .handler("openOptions_Controls", &MainMenuController::openOptions_Controls)
        .handler("openOptions_Gfx", &MainMenuController::openOptions_Gfx)
        .handler("openContinue_Load", &MainMenuController::openContinue_Load)
        .handler("newGame", &MainMenuController::newGame)
        .handler("bonusGame", &MainMenuController::bonusGame)
        .handler("back_options", &MainMenuController::back_options)
        .handler("back_options_panels", &MainMenuController::back_options_panels)
        .handler("Quit", &MainMenuController::Quit)
        .handler("playHoverClip", &MainMenuController::playHoverClip)
        .handler("playClickSound", &MainMenuController::playClickSound);
}
ZS_COMPONENT(MainMenuController);

void MainMenuController::start() {
    anim = object().getComponent<Animator>();
    // Written through only when it changes: the menu is entered after every death.
    StoredSettings& settings = world().system<AppServices>().storedSettings();
    // The fallback is deliberately one off the wanted id, so getting it back counts as a
    // difference and leads to a write: for slot 3 the fallback is 4, which is not 3.
    if (!settings.hasKey("quickSaveSlot") || settings.getInt("quickSaveSlot", quickSaveSlotId + 1) != quickSaveSlotId) {
        settings.setInt("quickSaveSlot", quickSaveSlotId);
        settings.save();
    }

    // The null entries fill the places this group does not need; the loops here and in pose() skip
    // them.
    m_buttons.panels = {mainOptionsPanel, startGameOptionsPanel, nullptr, nullptr};
    m_options.panels = {gamePanel, controlsPanel, gfxPanel, loadGamePanel};
    // Homes are stored under the same index as their panel, and pose() relies on that pairing.
    // They must be read before any slide has moved the rectangles, or a shifted place would become
    // the resting one.
    for (Tween* t : {&m_buttons, &m_options})
        for (std::size_t i = 0; i < t->panels.size(); ++i)
            if (SceneObject* p = t->panels[i].get())
                if (auto* r = p->getComponent<UiRect>()) t->home[i] = r->position;
}

void MainMenuController::play(std::string_view state) { anim->play(state); }

void MainMenuController::openOptions() {
    // Both panels belong to one group and slide by the same amount, so the active flags alone
    // decide which of them appears.
    mainOptionsPanel->setActive(true);
    startGameOptionsPanel->setActive(false);
    play("buttonTweenAnims_on");
}

void MainMenuController::openStartGameOptions() {
    mainOptionsPanel->setActive(false);
    startGameOptionsPanel->setActive(true);
    play("buttonTweenAnims_on");
}

void MainMenuController::openOptions_Game() {
    // All four flags are set, so the result does not depend on which panel was open before.
    gamePanel->setActive(true);
    controlsPanel->setActive(false);
    gfxPanel->setActive(false);
    loadGamePanel->setActive(false);
    play("OptTweenAnim_on");
}

void MainMenuController::openOptions_Controls() {
    gamePanel->setActive(false);
    controlsPanel->setActive(true);
    gfxPanel->setActive(false);
    loadGamePanel->setActive(false);
    play("OptTweenAnim_on");
}

void MainMenuController::openOptions_Gfx() {
    gamePanel->setActive(false);
    controlsPanel->setActive(false);
    gfxPanel->setActive(true);
    loadGamePanel->setActive(false);
    play("OptTweenAnim_on");
}

void MainMenuController::openContinue_Load() {
    gamePanel->setActive(false);
    controlsPanel->setActive(false);
    gfxPanel->setActive(false);
    loadGamePanel->setActive(true);
    play("OptTweenAnim_on");
}

void MainMenuController::loadGame(const char* sceneName) {
    if (newGameSceneName.empty()) {
        Log::debug(
            "Please write a scene name in the 'newGameSceneName' field of the Main Menu Script and don't forget to add "
            "that scene in the Build Settings!");
        return;
    }
    // The field only has to be set: which scene each button starts is fixed.
    world().system<SceneManager>().loadScene(sceneName);
}

void MainMenuController::newGame() { loadGame("Demogame"); }
void MainMenuController::bonusGame() { loadGame("CityScene"); }
// Going back only starts the slide out. The panel stays active while it leaves, and its flag
// changes only when another open handler sets it.
void MainMenuController::back_options() { play("buttonTweenAnims_off"); }
void MainMenuController::back_options_panels() { play("OptTweenAnim_off"); }
void MainMenuController::Quit() { world().system<AppServices>().quit(); }

void MainMenuController::lateUpdate() {
    // Without an animator the panels stay where the scene put them; the operations that play a
    // state report the missing animator.
    Animator* a = anim.get();
    if (!a) return;
    // One reading of state and time serves both groups; each picks out its own state names and
    // ignores the rest.
    const std::string& state = a->currentStateName();
    const float t = a->normalizedTime();
    follow(m_buttons, state, t);
    follow(m_options, state, t);
    // The width is read anew on each call, so the slide distance follows a change of window size.
    const float width = float(world().system<UiSystem>().screenWidth());
    pose(m_buttons, width);
    pose(m_options, width);
}

void MainMenuController::follow(Tween& tween, const std::string& state, float normalizedTime) {
    // A state of the other group leaves this one as it was: opening an options panel does not
    // disturb the buttons already in place.
    if (state != tween.onState && state != tween.offState) return;
    tween.on = state == tween.onState;
    // The time can run past 1 once a state has finished or loops. Unclamped, the easing in pose()
    // would turn back: at 1.5 it gives 2.25 * 0 = 0, as if the slide had not begun.
    tween.progress = std::clamp(normalizedTime, 0.0f, 1.0f);
}

void MainMenuController::pose(Tween& tween, float screenWidth) {
    const float p = tween.progress;
    // Eases in and out, with zero slope at both ends. At p = 0.25 it gives 0.0625 * 2.5 = 0.15625,
    // so a group coming in is still 0.84375 of a width away, 1620 units on a 1920-wide screen.
    const float eased = p * p * (3 - 2 * p);
    // Out by a whole screen width: nothing of a panel that is away shows or takes a click.
    const float away = tween.on ? 1 - eased : eased;
    // Each position is computed from the stored home rather than the current place, so repeated
    // frames add up no error and y stays at its home value.
    for (std::size_t i = 0; i < tween.panels.size(); ++i)
        if (SceneObject* panel = tween.panels[i].get())
            if (auto* r = panel->getComponent<UiRect>())
                r->position = {tween.home[i].x + tween.direction * away * screenWidth, tween.home[i].y};
}
