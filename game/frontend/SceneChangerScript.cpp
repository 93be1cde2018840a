// game/frontend/SceneChangerScript.cpp
#include "game/frontend/SceneChangerScript.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Gui.h"

void SceneChangerScript::describe(TypeBuilder<SceneChangerScript>& t) {
    t.name("SceneChangerScript")
        .field("index", &SceneChangerScript::index)
        .field("pointLight", &SceneChangerScript::pointLight)
        .field("minTime", &SceneChangerScript::minTime)
        .field("maxTime", &SceneChangerScript::maxTime)
        .field("timeToWait", &SceneChangerScript::timeToWait);
}
ZS_COMPONENT(SceneChangerScript);

const char* SceneChangerScript::hintFor(int index) {
    switch (index) {
        case 1: return "Go to the door! You have to escape";
        case 2: return "Look for the helicopter now, you must go!";
        default: return "";
    }
}

void SceneChangerScript::onEnable() {
    m_executedTime = world().clock().time();
    m_hintRunning = true;
}

void SceneChangerScript::start() {
    m_executedTime = world().clock().time();
    m_hintRunning = true;
    m_timer = world().random().range(minTime, maxTime);
    if (Light* l = pointLight.get()) l->enabled = true;
}

void SceneChangerScript::update() {
    // The timer is never reset: after the delay the light flips on every frame.
    m_timer -= world().clock().deltaTime();
    if (m_timer <= 0)
        if (Light* l = pointLight.get()) l->enabled = !l->enabled;
    m_showText = m_hintDue;
    // A flag of its own marks the hint period: a time of 0 is a real time for a changer switched on
    // as the scene starts, not "no period".
    if (m_hintRunning && world().clock().time() - m_executedTime > timeToWait) {
        m_hintRunning = false;
        m_executedTime = 0;
        m_hintDue = false;
    }
}

void SceneChangerScript::onTriggerEnter(Collider& other) {
    if (other.object().tag == "Player") LoadScene(index);
}

void SceneChangerScript::LoadScene(int sceneIndex) { world().system<SceneManager>().loadScene(sceneIndex); }

void SceneChangerScript::onGui(Gui& gui) {
    gui.contentColor = {1, 0, 0, 1};
    GuiStyle style = gui.skinLabelStyle();
    style.fontSize = 25;
    if (!m_showText) return;
    const Rect r{float(gui.screenWidth() / 2 - 100), float(gui.screenHeight() - 100), 200, 100};
    gui.label(r, hintFor(index), style);
}
