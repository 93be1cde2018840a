// platform/audio/AudioSystem.cpp
#include "platform/audio/AudioSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenALAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

// Keeps one list of voices and mirrors each on the current backend under the same id. A start or
// stop reaches the backend at once, while changes to a source's volume, pitch or position are read
// again in frameEnd and passed on as an update. The voice's own clock, not the backend, decides
// when it ends, which is why voices can move to another backend midway. Voices refer to their
// source through a Ref, so each use checks that it still exists.
AudioSystem::AudioSystem(World& world) : WorldSystem(world), m_backend(std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    for (auto& v : m_voices) m_backend->stop(v.id);
}

SilentAudioBackend* AudioSystem::silent() { return dynamic_cast<SilentAudioBackend*>(m_backend.get()); }

bool AudioSystem::useOpenAL(const char* deviceName) {
    std::string error;
    auto device = OpenALAudioBackend::open(deviceName, error);
    if (!device) {
        Log::warning(fmt::format("audio: {}; sound is off", error));
        return false;
    }
    Log::debug(fmt::format("audio: playing on {}", device->name()));
    setBackend(std::move(device));
    return true;
}

void AudioSystem::useSilent() { setBackend(std::make_unique<SilentAudioBackend>()); }

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    // What sounds goes on sounding, from where it has got to, on the new backend.
    for (auto& v : m_voices) m_backend->stop(v.id);
    // Assigning destroys the old backend, so its voices are stopped first. Ids stay the same, so
    // later updates and stops still find the restarted voices.
    m_backend = std::move(backend);
    for (auto& v : m_voices)
        if (AudioSource* s = v.source.get()) m_backend->start(startOf(v, *s));
}

AudioVoiceParams AudioSystem::paramsOf(const Voice& v, const AudioSource& s) const {
    AudioVoiceParams p;
    // Only the source's volume is clamped: volume 1.5 counts as 1, and with a scale of 0.5 and a
    // master volume of 0.8 the result is 0.4. A scale or master above 1 can push it past 1.
    p.volume = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * v.volumeScale * masterVolume;
    p.pitch = s.pitch;
    // A one-shot ignores the source's loop flag; otherwise it would repeat until the whole source
    // was stopped.
    p.loop = !v.oneShot && s.loop;
    p.spatialBlend = s.spatialBlend;
    p.position = s.transform().position();
    p.minDistance = s.minDistance;
    p.maxDistance = s.maxDistance;
    return p;
}

AudioVoiceStart AudioSystem::startOf(const Voice& v, const AudioSource& s) const {
    AudioVoiceStart start;
    start.id = v.id;
    start.clip = v.clip;
    start.params = paramsOf(v, s);
    start.offset = float(v.time);
    start.oneShot = v.oneShot;
    start.object = &s.object();
    start.worldTime = world().clock().time();
    return start;
}

std::uint64_t AudioSystem::start(AudioSource& source, const std::shared_ptr<AudioClip>& clip, float volumeScale,
                                 bool oneShot) {
    // Ending the old main voice here keeps at most one per source, which time() and setTime() rely
    // on.
    if (!oneShot) stop(source, /*mainOnly=*/true);
    Voice v{m_nextId++, Ref<AudioSource>(source), clip, volumeScale, 0, oneShot, true};
    m_backend->start(startOf(v, source));
    m_voices.push_back(std::move(v));
    return m_voices.back().id;
}

void AudioSystem::stop(const AudioSource& source, bool mainOnly) {
    auto ends = [&](const Voice& v) { return v.source.get() == &source && (!mainOnly || !v.oneShot); };
    // The backend must hear of each id before the erase below forgets it.
    for (auto& v : m_voices)
        if (ends(v)) m_backend->stop(v.id);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), ends), m_voices.end());
}

bool AudioSystem::isPlaying(const AudioSource& source) const {
    return std::any_of(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.source.get() == &source; });
}

float AudioSystem::time(const AudioSource& source) const {
    for (auto& v : m_voices)
        if (!v.oneShot && v.source.get() == &source) return float(v.time);
    return 0;
}

void AudioSystem::setTime(const AudioSource& source, float seconds) {
    for (auto& v : m_voices)
        if (!v.oneShot && v.source.get() == &source && v.clip) {
            // On a 3 second clip, 5 becomes 3 and -1 becomes 0. A voice put at the very end
            // finishes at the next frameEnd unless it loops.
            v.time = std::clamp(double(seconds), 0.0, double(v.clip->length()));
            // Backends start voices at an offset, not seek them: restart it where it now stands.
            m_backend->stop(v.id);
            if (AudioSource* s = v.source.get()) m_backend->start(startOf(v, *s));
        }
}

void AudioSystem::setListener(AudioListener& l) {
    AudioListener* old = m_listener.get();
    // Enabling the same listener again, or replacing one that is already inactive, is no conflict
    // and gives no warning.
    if (old && old != &l && old->isActiveAndEnabled())
        Log::warning(
            fmt::format("audio: two audio listeners: {} hears now, {} no longer", l.logName(), old->logName()));
    m_listener = Ref<AudioListener>(l);
}

void AudioSystem::clearListener(const AudioListener& l) {
    // A listener that was replaced earlier may be disabled later; it must not remove its
    // successor.
    if (m_listener.get() == &l) m_listener.reset();
}

AudioListener* AudioSystem::listener() const { return m_listener.get(); }

std::vector<AudioSystem::VoiceInfo> AudioSystem::playing() const {
    std::vector<VoiceInfo> out;
    for (auto& v : m_voices) {
        const AudioSource* s = v.source.get();
        if (!s) continue;
        const AudioVoiceParams p = paramsOf(v, *s);
        out.push_back({v.clip ? v.clip->path : std::string(), s->object().path(), float(v.time), p.volume, p.pitch,
                       p.loop, v.oneShot});
    }
    return out;
}

void AudioSystem::frameEnd() {
    if (AudioListener* l = m_listener.get()) {
        const Transform& t = l->transform();
        m_backend->setListener(t.position(), t.forward(), t.up());
    } else {
        // With no listener, positioned voices are heard from the origin, facing along +z.
        m_backend->setListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    }
    const double dt = world().clock().unscaledDeltaTime();
    // Survivors are packed to the front in place, keeping their order: if the second of three
    // voices ends, the third moves to slot 1 and the list shrinks to 2.
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
        Voice& v = m_voices[i];
        AudioSource* s = v.source.get();  // empty: the source went without stopping (cannot happen
                                          // through the component's own hooks; kept for safety)
        bool ended = !s || !v.clip;
        if (!ended) {
            if (v.fresh) {
                v.fresh = false;
            } else {
                // A negative pitch counts as 0, so time never runs backwards; such a voice stands
                // still and does not end by itself.
                v.time += dt * std::max(0.0, double(s->pitch));
            }
            const double length = v.clip->length();
            if (v.time >= length) {
                // fmod keeps the overshoot: a 2 second loop at 2.5 goes on at 0.5, even if one
                // frame spans several rounds. An empty clip has length 0 and ends here, as fmod by
                // 0 gives no number.
                if (!v.oneShot && s->loop && length > 0)
                    v.time = std::fmod(v.time, length);
                else
                    ended = true;
            }
        }
        if (ended) {
            m_backend->stop(v.id);
            continue;
        }
        // Must come before the move below, which empties v.
        m_backend->update(v.id, paramsOf(v, *s));
        if (out != i) m_voices[out] = std::move(v);
        ++out;
    }
    m_voices.resize(out);
}
