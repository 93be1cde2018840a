// platform/audio/OpenALAudioBackend.cpp
#include "platform/audio/OpenALAudioBackend.h"

#include <al.h>
#include <alc.h>
#include <efx.h>
#include <fmt/format.h>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace {
// Plays the mixer's voices on an OpenAL device, holding one OpenAL source per voice id and one
// buffer per clip, shared by that clip's voices. start makes a source and apply sets its
// properties; update applies them again, and stop deletes the source. OpenAL calls act on the
// process's current context, so the public calls that touch the device make this backend's own
// current first. Positions and directions have z negated on the way out, because OpenAL's axes are
// right-handed. Reverb is one effect slot, to which route connects the positioned sources.
ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL's current context is one per process; another backend (a second world) may have taken it.
void makeCurrent(void* context) {
    if (alcGetCurrentContext() != ctx(context)) alcMakeContextCurrent(ctx(context));
}
template <class F>
F proc(const char* name) {
    return reinterpret_cast<F>(alGetProcAddress(name));
}
}  // namespace

struct OpenALAudioBackend::Efx {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    ALuint effect = 0;
    ALuint slot = 0;  ///< 0 until the first reverb is asked for

    /// The extension's functions, or nullptr when the device lacks it.
    static std::unique_ptr<Efx> load(ALCdevice* device) {
        // Needs the device's context to be current, which open sees to before calling this: the
        // function lookups below go through it.
        if (!alcIsExtensionPresent(device, ALC_EXT_EFX_NAME)) return nullptr;
        auto e = std::make_unique<Efx>();
        e->genEffects = proc<LPALGENEFFECTS>("alGenEffects");
        e->deleteEffects = proc<LPALDELETEEFFECTS>("alDeleteEffects");
        e->effecti = proc<LPALEFFECTI>("alEffecti");
        e->effectf = proc<LPALEFFECTF>("alEffectf");
        e->genSlots = proc<LPALGENAUXILIARYEFFECTSLOTS>("alGenAuxiliaryEffectSlots");
        e->deleteSlots = proc<LPALDELETEAUXILIARYEFFECTSLOTS>("alDeleteAuxiliaryEffectSlots");
        e->sloti = proc<LPALAUXILIARYEFFECTSLOTI>("alAuxiliaryEffectSloti");
        // One missing function makes the whole set unusable; the backend then has no Efx and plays
        // dry.
        if (!e->genEffects || !e->deleteEffects || !e->effecti || !e->effectf || !e->genSlots || !e->deleteSlots ||
            !e->sloti)
            return nullptr;
        return e;
    }
};

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::open(const char* deviceName, std::string& error) {
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device) {
        error = deviceName ? fmt::format("the sound device '{}' does not open", deviceName)
                           : std::string("no sound device opens");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Each failure from here undoes what was opened before it, context first and then device.
    if (!context || !alcMakeContextCurrent(context)) {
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
    // Gain is minDistance / distance, with the distance held between minDistance and maxDistance:
    // for a minimum of 1 m, a sound 4 m away plays at 1/4.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    b->m_efx = Efx::load(device);
    return b;
}

OpenALAudioBackend::~OpenALAudioBackend() {
    if (!m_context) return;
    makeCurrent(m_context);
    // Sources go first, because OpenAL refuses to delete a buffer or an effect slot that a source
    // still uses.
    for (auto& [id, source] : m_sources) {
        alSourceStop(source.id);
        alDeleteSources(1, &source.id);
    }
    if (m_efx && m_efx->slot) {
        m_efx->deleteSlots(1, &m_efx->slot);
        m_efx->deleteEffects(1, &m_efx->effect);
    }
    for (auto& [clip, buffer] : m_buffers) alDeleteBuffers(1, &buffer.id);
    // A context should not be current when it is destroyed, and the device can close only once its
    // contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx(m_context));
    alcCloseDevice(dev(m_device));
}

std::string OpenALAudioBackend::name() const { return fmt::format("OpenAL ({})", m_deviceName); }

unsigned OpenALAudioBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = m_buffers.find(clip.get()); it != m_buffers.end()) return it->second.id;
    ALuint buffer = 0;
    // OpenAL holds on to an error until it is read. Reading it here keeps an older one from being
    // blamed on the calls below.
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    // OpenAL positions mono buffers only; a stereo clip sounds the same wherever its source
    // stands.
    const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip->samples.data(), ALsizei(clip->samples.size() * sizeof(std::int16_t)),
                 clip->frequency);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        // A failure is not cached: start drops this sound, and the next voice of the clip tries
        // again.
        return 0;
    }
    m_buffers[clip.get()] = {buffer, clip};
    return buffer;
}

void OpenALAudioBackend::route(Source& s) {
    const bool send = m_reverbOn && s.positioned;
    // apply calls this for each update, so an unchanged connection returns without touching the
    // device.
    if (send == s.sends || !m_efx) return;
    alSource3i(s.id, AL_AUXILIARY_SEND_FILTER, send ? ALint(m_efx->slot) : AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
    s.sends = send;
}

void OpenALAudioBackend::apply(Source& s, const AudioVoiceParams& p) {
    const ALuint source = s.id;
    alSourcef(source, AL_GAIN, p.volume);
    alSourcef(source, AL_PITCH, p.pitch > 0 ? p.pitch : 0.0001f);  // OpenAL refuses a pitch of 0
    alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // The blend is a switch here, not a mix: 0.4 plays flat, 0.5 is fully positioned.
    if (p.spatialBlend >= 0.5f) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        alSourcef(source, AL_REFERENCE_DISTANCE, p.minDistance);
        alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
    } else {
        // A source at zero relative to the listener moves along with it, so it has no direction
        // and no loss by distance.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
    // Must be set before route, which reads it to decide on the reverb.
    s.positioned = p.spatialBlend >= 0.5f;
    route(s);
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
    Source& s = m_sources[v.id];
    // A new source has no send yet; starting from false lets route connect it if the reverb is on.
    s = {source, false, false};
    apply(s, v.params);
    // Set before playing, so the sound begins at the offset instead of jumping to it.
    if (v.offset > 0) alSourcef(source, AL_SEC_OFFSET, v.offset);
    alSourcePlay(source);
}

void OpenALAudioBackend::update(std::uint64_t id, const AudioVoiceParams& params) {
    makeCurrent(m_context);
    // An unknown id is ignored. That is needed: the mixer goes on updating and stopping voices
    // whose start was dropped here.
    if (auto it = m_sources.find(id); it != m_sources.end()) apply(it->second, params);
}

void OpenALAudioBackend::stop(std::uint64_t id) {
    makeCurrent(m_context);
    auto it = m_sources.find(id);
    if (it == m_sources.end()) return;
    alSourceStop(it->second.id);
    alDeleteSources(1, &it->second.id);
    m_sources.erase(it);
}

void OpenALAudioBackend::setListener(Vec3 position, Vec3 forward, Vec3 up) {
    makeCurrent(m_context);
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    // Forward comes first, then up. The mixer's default forward (0, 0, 1) becomes (0, 0, -1),
    // which is OpenAL's own.
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenALAudioBackend::setReverb(const AudioReverbParams& r) {
    if (!m_efx) return;
    makeCurrent(m_context);
    if (r.on) {
        Efx& e = *m_efx;
        // Effect and slot are made on the first request and kept when the reverb goes off, ready
        // for the next one.
        if (!e.slot) {
            alGetError();
            e.genEffects(1, &e.effect);
            e.genSlots(1, &e.slot);
            e.effecti(e.effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
            if (alGetError() != AL_NO_ERROR) {
                // A device that lists the extension but cannot make the effect plays dry.
                Log::warning("audio: the sound device cannot make a reverb; sounds play dry");
                if (e.slot) e.deleteSlots(1, &e.slot);
                if (e.effect) e.deleteEffects(1, &e.effect);
                // Without Efx, later calls return at the top, so the warning is not repeated.
                m_efx.reset();
                return;
            }
        }
        e.effectf(e.effect, AL_REVERB_DECAY_TIME, r.decayTime);
        e.effectf(e.effect, AL_REVERB_DECAY_HFRATIO, r.highDecayRatio);
        e.effectf(e.effect, AL_REVERB_GAIN, r.wet);
        // A slot copies its effect when it is attached: changed settings are attached anew.
        e.sloti(e.slot, AL_EFFECTSLOT_EFFECT, ALint(e.effect));
    }
    // The flag is set before the loop because route reads it; voices already sounding are
    // connected or cut off at once.
    m_reverbOn = r.on;
    for (auto& [id, source] : m_sources) route(source);
}
