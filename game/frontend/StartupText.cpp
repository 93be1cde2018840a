// game/frontend/StartupText.cpp
#include "game/frontend/StartupText.h"

#include <fmt/format.h>

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Runs a countdown as a routine that start launches after finding the sound player and the label.
// The routine writes the label, plays the cues, and ends by destroying its own object.
void StartupText::describe(TypeBuilder<StartupText>& t) {
    t.name("StartupText")
        .field("prepare", &StartupText::prepare)
        .field("gameBegins", &StartupText::gameBegins)
        .field("beep", &StartupText::beep);
}
ZS_COMPONENT(StartupText);

void StartupText::start() {
    // Must come before play(prepare), which stays silent while this reference is empty.
    m_globalSoundManager = GlobalSoundManager::Get(world());
    play(prepare);
    m_text = object().getComponent<TextLabel>();
    m_remainSeconds = 10;
    startRoutine(StartAnimation(), "StartAnimation");
}

void StartupText::play(const std::shared_ptr<AudioClip>& clip) {
    // Without the scene-wide sound player the countdown still runs, silent.
    if (GlobalSoundManager* g = m_globalSoundManager.get()) g->Play(clip);
}

void StartupText::UpdateText(int sec) { m_text->text = fmt::format("Prepare to fight...\nBegins at {} seconds.", sec); }

Routine StartupText::StartAnimation() {
    // Ten passes of one second, then three seconds of "FIGHT!", put the destroy 13 seconds after
    // the start.
    for (int i = m_remainSeconds; i > 0; --i) {
        if (i <= 5) play(beep);
        UpdateText(i);
        co_await waitSeconds(1);
    }
    m_text->text = "FIGHT!";
    play(gameBegins);
    co_await waitSeconds(3);
    world().destroy(object());
}
