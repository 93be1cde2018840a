// game/frontend/SceneChangerScript.h — a level's exit: a trigger zone that loads the scene of its
// build index when the player walks in, with a red hint for its first seconds and a flickering light.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/render/Light.h"

class SceneChangerScript : public Component {
public:
    int index = 0;          ///< build index to load; also picks the hint text
    Ref<Light> pointLight;  ///< the exit light that flickers (may be empty)
    float minTime = 1;      ///< seconds, lower bound of the flicker delay
    float maxTime = 3.2f;   ///< seconds, upper bound of the flicker delay
    float timeToWait = 5;   ///< seconds the hint stays

    static void describe(TypeBuilder<SceneChangerScript>& t);

    void LoadScene(int sceneIndex);
    /// The hint for a build index ("" for indices without one).
    static const char* hintFor(int index);
    bool showText() const { return m_showText; }

protected:
    void onEnable() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onGui(Gui& gui) override;

private:
    float m_timer = 0;
    bool m_showText = false;
    bool m_hintDue = true;
    float m_executedTime = 0;
    bool m_hintRunning = false;
};
