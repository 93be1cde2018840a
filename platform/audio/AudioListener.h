// platform/audio/AudioListener.h — the ears of the scene, on the camera: positioned voices are heard
// from its object's position and orientation. The listener enabled last is the one that hears.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class AudioListener : public Component {
public:
    static void describe(TypeBuilder<AudioListener>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};
