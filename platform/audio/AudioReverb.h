// platform/audio/AudioReverb.h — the space a scene's sounds ring in: while it is enabled, every
// positioned voice (zombies, their strikes, impacts) gets a short reverb on a sound device that
// has OpenAL's effects extension (EFX); the music and the interface stay dry, and without the
// extension, or headless, nothing changes. A walled yard or a street between buildings wants one.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class AudioReverb : public Component {
public:
    float decayTime = 1;          ///< seconds the tail takes to fall by 60 dB (0.1..20)
    float wet = 0.3f;             ///< level of the reverb against the dry sound (0..1)
    float highDecayRatio = 0.5f;  ///< the highs' decay against the lows' (0.1..2): below 1, soft walls

    static void describe(TypeBuilder<AudioReverb>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};
