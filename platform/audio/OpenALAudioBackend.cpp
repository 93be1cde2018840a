// platform/audio/OpenALAudioBackend.cpp
#include "platform/audio/OpenALAudioBackend.h"

#include <al.h>
#include <alc.h>
#include <fmt/format.h>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace {
// Plays voices through OpenAL, with a map from voice id to OpenAL source and another from clip to
// shared buffer. Each public call first makes this backend's context current, since OpenAL calls
// act on whichever context that is. start() builds a source from a cached buffer, update()
// reapplies its settings and stop() deletes it. A voice that could not be started has no entry,
// and later calls with its id do nothing.
ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL's current context is one per process; another backend (a second world) may have taken it.
void makeCurrent(void* context) {
    if (alcGetCurrentContext() != ctx(context)) alcMakeContextCurrent(ctx(context));
}
}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::open(const char* deviceName, std::string& error) {
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device) {
        error = deviceName ? fmt::format("the sound device '{}' does not open", deviceName)
                           : std::string("no sound device opens");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // The context may exist and still have failed to become current; it has to go before its
        // device can be closed.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the sound device opened but gave no OpenAL context";
        return nullptr;
    }
    std::unique_ptr<OpenALAudioBackend> b(new OpenALAudioBackend());
    b->m_device = device;
    b->m_context = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    b->m_deviceName = name ? name : "?";
    // Gain falls as minDistance over distance, held between the two limits: with minDistance 1, a
    // source 4 metres away plays at a quarter of its gain.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    return b;
}

OpenALAudioBackend::~OpenALAudioBackend() {
    if (!m_context) return;
    makeCurrent(m_context);
    // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
    // uses.
    for (auto& [id, source] : m_sources) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    for (auto& [clip, buffer] : m_buffers) alDeleteBuffers(1, &buffer.id);
    // A context must not be current when it is destroyed, and the device closes only after its
    // context is gone. Another backend takes the current context back on its next call.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx(m_context));
    alcCloseDevice(dev(m_device));
}

std::string OpenALAudioBackend::name() const { return fmt::format("OpenAL ({})", m_deviceName); }

unsigned OpenALAudioBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = m_buffers.find(clip.get()); it != m_buffers.end()) return it->second.id;
    ALuint buffer = 0;
    // Clears any older error, so that the check below speaks of alGenBuffers alone.
    alGetError();
    alGenBuffers(1, &buffer);
    // 0 tells start() to drop the sound. Failures are not cached, so the next start of the clip
    // tries again.
    if (alGetError() != AL_NO_ERROR) return 0;
    const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400 bytes.
    alBufferData(buffer, format, clip->samples.data(), ALsizei(clip->samples.size() * sizeof(std::int16_t)),
                 clip->frequency);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    m_buffers[clip.get()] = {buffer, clip};
    return buffer;
}

void OpenALAudioBackend::apply(unsigned source, const AudioVoiceParams& p) {
    alSourcef(source, AL_GAIN, p.volume);
    alSourcef(source, AL_PITCH, p.pitch > 0 ? p.pitch : 0.0001f);  // OpenAL refuses a pitch of 0
    alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (p.spatialBlend >= 0.5f) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        alSourcef(source, AL_REFERENCE_DISTANCE, p.minDistance);
        alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
    } else {
        // A position of zero relative to the listener moves with it, so distance has no effect.
        // Both branches set the mode, as update() may carry a voice across the threshold.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
}

void OpenALAudioBackend::start(const AudioVoiceStart& v) {
    makeCurrent(m_context);
    if (!v.clip || v.clip->samples.empty()) return;
    const unsigned buffer = bufferFor(v.clip);
    if (!buffer) return;
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // The device has run out of voices: this sound is dropped, the game goes on.
        if (!m_warnedSources) Log::warning("audio: the sound device has no free voice; some sounds are not heard");
        m_warnedSources = true;
        return;
    }
    alSourcei(source, AL_BUFFER, ALint(buffer));
    // Settings and offset are in place before playing, so the first moment is not heard at the
    // wrong volume or from the wrong spot. The offset needs the buffer attached first.
    apply(source, v.params);
    if (v.offset > 0) alSourcef(source, AL_SEC_OFFSET, v.offset);
    alSourcePlay(source);
    m_sources[v.id] = source;
}

void OpenALAudioBackend::update(std::uint64_t id, const AudioVoiceParams& params) {
    makeCurrent(m_context);
    if (auto it = m_sources.find(id); it != m_sources.end()) apply(it->second, params);
}

void OpenALAudioBackend::stop(std::uint64_t id) {
    makeCurrent(m_context);
    auto it = m_sources.find(id);
    if (it == m_sources.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    m_sources.erase(it);
}

void OpenALAudioBackend::setListener(Vec3 position, Vec3 forward, Vec3 up) {
    makeCurrent(m_context);
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    // OpenAL takes six numbers, the forward vector and then the up vector.
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}
