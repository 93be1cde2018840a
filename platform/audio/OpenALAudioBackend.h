// platform/audio/OpenALAudioBackend.h — voices on a sound device through OpenAL (openal-soft).
//
// One OpenAL buffer per clip (made the first time the clip plays, kept while the backend lives) and
// one OpenAL source per voice. OpenAL's axes are right-handed: positions and directions have their
// z negated on the way in. OpenAL cannot blend between plain and positioned sound, so a voice with a
// spatial blend of 0.5 or more plays positioned and the others play at the listener.
//
// With the effects extension (ALC_EXT_EFX, which OpenAL Soft has) the reverb is one reverb effect
// in one auxiliary slot that every positioned source sends to; without it setReverb does nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/AudioBackend.h"

class OpenALAudioBackend : public AudioBackend {
public:
    /// Opens a device (nullptr: the default one); nullptr with `error` set when none opens.
    static std::unique_ptr<OpenALAudioBackend> open(const char* deviceName, std::string& error);
    ~OpenALAudioBackend() override;

    std::string name() const override;
    void start(const AudioVoiceStart& voice) override;
    void update(std::uint64_t id, const AudioVoiceParams& params) override;
    void stop(std::uint64_t id) override;
    void setListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void setReverb(const AudioReverbParams& reverb) override;

    /// Whether the device has the effects extension (a reverb can be heard).
    bool hasEffects() const { return m_efx != nullptr; }

    /// OpenAL sources currently allocated (one per sounding voice).
    std::size_t sourceCount() const { return m_sources.size(); }

private:
    OpenALAudioBackend() = default;
    struct Source {
        unsigned id = 0;
        bool positioned = false;
        bool sends = false;  ///< sends to the reverb slot now
    };
    struct Efx;  ///< the extension's functions and our effect and slot
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
    void apply(Source& source, const AudioVoiceParams& params);
    void route(Source& source);

    void* m_device = nullptr;   ///< ALCdevice*
    void* m_context = nullptr;  ///< ALCcontext*
    std::string m_deviceName;
    struct Buffer {
        unsigned id = 0;
        std::shared_ptr<const AudioClip> clip;  ///< keeps the address from being reused by another clip
    };
    std::unordered_map<const AudioClip*, Buffer> m_buffers;
    std::unordered_map<std::uint64_t, Source> m_sources;
    std::unique_ptr<Efx> m_efx;
    bool m_reverbOn = false;
    bool m_warnedSources = false;
};
