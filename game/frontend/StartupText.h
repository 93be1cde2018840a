// game/frontend/StartupText.h — the round start countdown: "Begins at 10 seconds." down to 1, a
// beep on the last five counts, then "FIGHT!" for three seconds, then the label's object goes.
#pragma once
#include <memory>

#include "game/services/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/ui/TextLabel.h"

class StartupText : public Component {
public:
    std::shared_ptr<AudioClip> prepare;     ///< played once at start
    std::shared_ptr<AudioClip> gameBegins;  ///< played with "FIGHT!"
    std::shared_ptr<AudioClip> beep;        ///< played on the counts 5 to 1

    static void describe(TypeBuilder<StartupText>& t);

    Routine StartAnimation();
    void UpdateText(int sec);
    int remainSeconds() const { return m_remainSeconds; }

protected:
    void start() override;

private:
    void play(const std::shared_ptr<AudioClip>& clip);

    Ref<TextLabel> m_text;
    Ref<GlobalSoundManager> m_globalSoundManager;
    int m_remainSeconds = 10;
};
