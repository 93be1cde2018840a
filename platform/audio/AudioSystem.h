// platform/audio/AudioSystem.h — the mixer: every sounding voice of the world's audio sources, the
// listener, and the backend the voices go to.
//
// Voices keep their own time, advanced at the end of each frame by the frame's real (unscaled)
// duration times the voice's pitch: sound goes on while the game is paused, as players expect, and
// a headless run hears exactly what a windowed run would. A voice that does not loop ends when its
// time reaches its clip's length. A voice started during a frame gets its first share of time at the
// end of the next frame.
//
// The silent backend is the default; the windowed application calls useOpenAL().
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"

class AudioClip;
class AudioListener;
class AudioSource;
class SilentAudioBackend;

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    /// Sends the voices to a sound device through OpenAL. When no device opens it writes one
    /// warning line, keeps the silent backend and returns false.
    bool useOpenAL(const char* deviceName = nullptr);
    /// Back to the silent backend (a fresh journal).
    void useSilent();
    AudioBackend& backend() { return *m_backend; }
    /// The silent backend, or nullptr while a device plays.
    SilentAudioBackend* silent();

    /// Multiplies every voice's volume (the listener's volume).
    float masterVolume = 1;

    // ---- used by AudioSource ----
    /// Starts a voice of `clip` on `source`: the source's main voice (replacing the one it had)
    /// or a one-shot voice that overlaps the others. Returns the voice id.
    std::uint64_t start(AudioSource& source, const std::shared_ptr<AudioClip>& clip, float volumeScale, bool oneShot);
    /// Stops every voice of a source (its main voice only when `mainOnly`).
    void stop(const AudioSource& source, bool mainOnly = false);
    bool isPlaying(const AudioSource& source) const;
    /// Seconds into the clip of the source's main voice; 0 when it has none.
    float time(const AudioSource& source) const;
    void setTime(const AudioSource& source, float seconds);

    // ---- used by AudioListener ----
    void setListener(AudioListener& listener);
    void clearListener(const AudioListener& listener);
    AudioListener* listener() const;

    /// A sounding voice, as tests and debug views see it.
    struct VoiceInfo {
        std::string clip;    ///< the clip's asset path
        std::string object;  ///< path of the source's object
        float time = 0;      ///< seconds into the clip
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool oneShot = false;
    };
    std::vector<VoiceInfo> playing() const;
    std::size_t voiceCount() const { return m_voices.size(); }

    /// Advances the voices, ends the finished ones, and passes volumes and positions on.
    void frameEnd() override;

private:
    struct Voice {
        std::uint64_t id;
        Ref<AudioSource> source;
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        double time = 0;  ///< seconds of clip time
        bool oneShot = false;
        bool fresh = true;  ///< started this frame: no time yet
    };
    AudioVoiceParams paramsOf(const Voice& v, const AudioSource& s) const;
    AudioVoiceStart startOf(const Voice& v, const AudioSource& s) const;
    void setBackend(std::unique_ptr<AudioBackend> backend);

    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Voice> m_voices;
    std::uint64_t m_nextId = 1;
    Ref<AudioListener> m_listener;
};
