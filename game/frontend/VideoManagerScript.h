// game/frontend/VideoManagerScript.h — times the intro: after its length, or at once on "Enter",
// loads the next scene; shows "Press 'Enter' to skip" from 5 s to 10 s.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class VideoManagerScript : public Component {
public:
    Ref<SceneObject> videoCam;  ///< the object that shows the intro; the timing runs only if set
    int sceneToJumpIndex = 0;   ///< build index loaded after the intro or on skip
    int videoDuration = 0;      ///< whole seconds of scaled time
    std::string message = "Press 'Enter' to skip";

    static void describe(TypeBuilder<VideoManagerScript>& t);

    void LoadScene(int sceneIndex);
    Routine ShowIntro();
    Routine ShowPrompt();
    bool displayMessage() const { return m_displayMessage; }

protected:
    void start() override;
    void update() override;
    void onGui(Gui& gui) override;

private:
    float m_displayTime = 3;
    bool m_displayMessage = false;
};
