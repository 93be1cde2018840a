// game/frontend/MainMenuController.h — the main menu: switches between the main options panel and
// the start-game panel and between the four option sub-panels, plays the menu's transitions,
// starts the main or the bonus game by scene name, and quits.
//
// Every operation is bound to a menu button in the scene. The animator on the same object holds
// the four transition states; they are timelines only (the animator has no property curves), and
// this component turns them into motion after the animators ran: the "buttonTweenAnims" states
// slide the main options and start-game panels in from the left and out again, the "OptTweenAnim"
// states do the same for the option sub-panels from the right. Each group keeps the pose of its
// last state while the other group's state plays.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"

class MainMenuController : public Component {
public:
    /// The animator on this object; taken before the first frame update.
    Ref<Animator> anim;
    /// Must be non-empty for the two game buttons to work; its text is not otherwise used.
    std::string newGameSceneName;
    /// Written to the stored setting "quickSaveSlot" at start.
    int quickSaveSlotId = 0;
    Ref<SceneObject> mainOptionsPanel;
    Ref<SceneObject> startGameOptionsPanel;
    Ref<SceneObject> gamePanel;
    Ref<SceneObject> controlsPanel;
    Ref<SceneObject> gfxPanel;
    Ref<SceneObject> loadGamePanel;

    static void describe(TypeBuilder<MainMenuController>& t);

    void openOptions();
    void openStartGameOptions();
    void openOptions_Game();
    void openOptions_Controls();
    void openOptions_Gfx();
    void openContinue_Load();
    /// Loads "Demogame" (only when newGameSceneName is set).
    void newGame();
    /// Loads "CityScene" (only when newGameSceneName is set).
    void bonusGame();
    /// Plays "buttonTweenAnims_off"; changes no panel.
    void back_options();
    /// Plays "OptTweenAnim_off"; changes no panel.
    void back_options_panels();
    void Quit();
    /// Hooks for button sounds; they do nothing.
    void playHoverClip() {}
    void playClickSound() {}

protected:
    void start() override;
    void lateUpdate() override;

private:
    /// One group of panels moved by one pair of transition states.
    struct Tween {
        Tween(const char* on, const char* off, float dir) : onState(on), offState(off), direction(dir) {}
        const char* onState;
        const char* offState;
        float direction;  ///< −1 slides out to the left, +1 to the right
        bool on = false;  ///< the last state of the group was the "on" one
        float progress = 1;  ///< 0..1 through that state
        std::array<Ref<SceneObject>, 4> panels;
        std::array<Vec2, 4> home{};  ///< each panel's position as the scene placed it
    };

    void play(std::string_view state);
    void loadGame(const char* sceneName);
    void follow(Tween& tween, const std::string& state, float normalizedTime);
    void pose(Tween& tween, float screenWidth);

    Tween m_buttons{"buttonTweenAnims_on", "buttonTweenAnims_off", -1};
    Tween m_options{"OptTweenAnim_on", "OptTweenAnim_off", +1};
};
