// platform/audio/OpenALAudioBackend.h — voices on a sound device through OpenAL (openal-soft).
//
// One OpenAL buffer per clip (made the first time the clip plays, kept while the backend lives) and
// one OpenAL source per voice. OpenAL's axes are right-handed: positions and directions have their
// z negated on the way in. OpenAL cannot blend between plain and positioned sound, so a voice with a
// spatial blend of 0.5 or more plays positioned and the others play at the listener.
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

    /// OpenAL sources currently allocated (one per sounding voice).
    std::size_t sourceCount() const { return m_sources.size(); }

private:
    OpenALAudioBackend() = default;
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
    void apply(unsigned source, const AudioVoiceParams& params);

    void* m_device = nullptr;   ///< ALCdevice*
    void* m_context = nullptr;  ///< ALCcontext*
    std::string m_deviceName;
    struct Buffer {
        unsigned id = 0;
        std::shared_ptr<const AudioClip> clip;  ///< keeps the address from being reused by another clip
    };
    std::unordered_map<const AudioClip*, Buffer> m_buffers;
    std::unordered_map<std::uint64_t, unsigned> m_sources;
    bool m_warnedSources = false;
};
