// shooter/ShooterAudio.h — the framework's one-shot sound: play a clip once at a point
// through a temporary object that removes itself when the clip has played.
#pragma once
#include <memory>

#include "platform/math/Vec.h"

class AudioClip;
class SceneObject;
class World;

struct ShooterAudio {
    /// Name of the temporary sound objects.
    static constexpr const char* kObjectName = "One shot audio";
    /// Plays `clip` at `position` (positioned sound) and returns the object that plays it, which is
    /// destroyed after the clip's length; nullptr, playing nothing, when there is no clip.
    static SceneObject* playClipAtPoint(World& world, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                                        float volume = 1.0f);
};
