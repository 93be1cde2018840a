// platform/audio/AudioSystem.h — the mixer: every sounding voice of the world's audio sources, the
// listener, and the backend the voices go to.
//
// Voices keep their own time, advanced at the end of each frame by the frame's real (unscaled)
// duration times the voice's pitch: sound goes on while the game is paused, as players expect, and
// a headless run hears exactly what a windowed run would. A voice that does not loop ends when its
// time reaches its clip's length. A voice started during a frame gets its first share of time at the
// end of the next frame.
//
// Two kinds of voice besides the sources': the music (MusicPlayer: one looping track, faded in and
// out, kept across a scene load when the next scene asks for the same track) and the sound
// emitters' (SoundEmitter: creatures' calls and footsteps). Emitters can be thousands; each frame
// only the nearest sounding ones within their hearing distance get a voice, at most
// emitterVoiceLimit, and the rest sound nowhere until they are among the nearest.
//
// The silent backend is the default; the windowed application calls useOpenAL().
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"

class AudioClip;
class AudioListener;
class AudioReverb;
class AudioSource;
class MusicPlayer;
class SilentAudioBackend;
class SoundEmitter;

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

    /// Multiplies every voice's volume (the listener's volume) except the music's.
    float masterVolume = 1;
    /// Multiplies the music's volume (the player's master × music volume).
    float musicVolume = 1;
    /// The most voices the sound emitters get at once; the nearest sounding emitters win.
    std::size_t emitterVoiceLimit = 16;
    /// Seconds a track takes to fade in when it starts, and to fade out when no player wants it.
    static constexpr float kMusicFadeIn = 0.5f, kMusicFadeOut = 1.5f;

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

    // ---- used by MusicPlayer ----
    /// The player's track becomes the music (the one already playing it, if any, goes on).
    void requestMusic(MusicPlayer& player);
    /// The player no longer asks for music: its track fades out unless another player takes it
    /// up before the end of the frame.
    void releaseMusic(const MusicPlayer& player);

    // ---- used by SoundEmitter ----
    void addEmitter(SoundEmitter& emitter);
    void removeEmitter(const SoundEmitter& emitter);

    // ---- used by AudioReverb ----
    /// The reverb enabled last is the one heard.
    void setReverb(AudioReverb& reverb);
    void clearReverb(const AudioReverb& reverb);
    /// What the backend was last told.
    const AudioReverbParams& reverb() const { return m_sentReverb; }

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

    /// A music track that sounds (the current one, or one fading out).
    struct MusicInfo {
        std::string clip;
        float time = 0;         ///< seconds into the track
        float volume = 0;       ///< gain sent to the backend (fades included)
        bool current = false;   ///< a player asks for it (else it is fading out)
    };
    std::vector<MusicInfo> music() const;

    /// An emitter's channel that has a voice this frame.
    struct EmitterVoiceInfo {
        std::string clip;
        const SoundEmitter* emitter = nullptr;
        float distance = 0;  ///< metres from the listener
        float volume = 0;    ///< gain sent to the backend
    };
    std::vector<EmitterVoiceInfo> emitterVoices() const;
    std::size_t emitterCount() const { return m_emitters.size(); }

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
    struct Music {
        std::uint64_t id;
        Ref<MusicPlayer> owner;  ///< empty: fading out
        std::shared_ptr<AudioClip> clip;
        float playerVolume = 1;  ///< the owner's volume, kept while it fades out
        float fade = 0;          ///< 0..1
        double time = 0;
        bool fresh = true;
    };
    struct Emitter {
        Ref<SoundEmitter> emitter;
        std::uint64_t serial = 0;  ///< its id in this mixer: the n-th emitter added
        std::array<std::uint64_t, 2> voice{};  ///< backend voice of each channel; 0: none
        std::array<const AudioClip*, 2> voicedClip{};  ///< what that voice plays
        std::array<float, 2> volume{};
        float distance = 0;
    };
    AudioVoiceParams paramsOf(const Voice& v, const AudioSource& s) const;
    AudioVoiceStart startOf(const Voice& v, const AudioSource& s) const;
    AudioVoiceStart musicStart(const Music& m) const;
    AudioVoiceParams musicParams(const Music& m) const;
    AudioVoiceParams emitterParams(const SoundEmitter& e, std::size_t channel, float volume) const;
    AudioVoiceStart emitterStart(const SoundEmitter& e, std::size_t channel, std::uint64_t id, float volume) const;
    void setBackend(std::unique_ptr<AudioBackend> backend);
    void advanceMusic(double dt);
    void advanceEmitters(double dt, Vec3 listener);

    static constexpr std::size_t kVoiceRoom = 256;
    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Voice> m_voices;
    std::vector<Music> m_music;
    std::vector<Emitter> m_emitters;
    struct Candidate {
        float key;  ///< squared distance, shortened for a channel that already has a voice
        std::uint32_t emitter;
        std::uint32_t channel;
    };
    std::vector<Candidate> m_candidates;  ///< kept between frames for its capacity
    std::uint64_t m_nextId = 1;
    std::uint64_t m_nextEmitter = 1;
    Ref<AudioListener> m_listener;
    Ref<AudioReverb> m_reverb;
    AudioReverbParams m_sentReverb;
};
