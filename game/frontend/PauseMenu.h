// game/frontend/PauseMenu.h — freezes and resumes the game ("Cancel" toggles) and shows its canvas.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/Canvas.h"

class PauseMenu : public Component {
public:
    bool isPaused = false;
    Ref<Canvas> canvas;  ///< the pause menu's canvas

    static void describe(TypeBuilder<PauseMenu>& t);

    void Pause();
    void Continue();
    /// Quits the application (it does not go back to the home scene).
    void Return();

protected:
    void start() override;
    void update() override;
};
