// platform/audio/AudioSource.h — plays audio clips from its object: one main voice (play/stop) and
// any number of overlapping one-shot voices (playOneShot). The voices live in the AudioSystem; a
// source that is disabled, switched off with its object or destroyed falls silent at once.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;  ///< what play() plays; none: play() does nothing
    float volume = 1;                 ///< linear gain 0..1
    float pitch = 1;                  ///< play-rate multiplier: 2 plays twice as fast (and ends in half the time)
    bool loop = false;                ///< the main voice starts over at the clip's end
    float spatialBlend = 0;           ///< 0: heard the same everywhere; 1: positioned at the object
    bool playOnAwake = true;          ///< plays `clip` each time the source is enabled
    bool mute = false;                ///< keeps playing, heard at volume 0
    float minDistance = 1;            ///< metres within which a positioned source is at full volume
    float maxDistance = 500;          ///< metres beyond which it gets no quieter

    static void describe(TypeBuilder<AudioSource>& t);

    /// Plays `clip` from its start on the main voice (restarting it if it played).
    void play();
    /// Plays a clip once on a voice of its own, overlapping whatever plays, at volume × volumeScale.
    /// An empty clip plays nothing.
    void playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    /// Silences the main voice and every one-shot voice.
    void stop();
    /// Whether the main voice or any one-shot voice sounds.
    bool isPlaying() const;
    /// Seconds into the clip of the main voice; 0 when it is not playing.
    float time() const;
    void setTime(float seconds);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    bool mayPlay(const char* what);
    bool m_warnedInactive = false;
};
