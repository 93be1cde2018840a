// platform/audio/AudioSystem.cpp
#include "platform/audio/AudioSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioReverb.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/audio/OpenALAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

// Keeps the mixer's own record of three kinds of voice (those of sources, music and emitters) and
// mirrors it into whichever backend is installed, addressing each voice by id. Components call in
// during the frame to start, stop or register things; frameEnd then advances the clocks, drops
// what has finished and sends fresh volumes and positions. Ids come from one counter that begins
// at 1, which leaves 0 free to mean "no voice" in an emitter's channel. Because clip, time and
// fade are held here and not in the backend, the backend can be replaced while sounds play.
AudioSystem::AudioSystem(World& world) : WorldSystem(world), m_backend(std::make_unique<SilentAudioBackend>()) {
    // Room for the voices a busy level sounds at once: a strike or a shot starts one without
    // the heap.
    m_voices.reserve(kVoiceRoom);
}

// The body runs before m_backend is destroyed, so the voices can still be stopped by id here.
AudioSystem::~AudioSystem() {
    for (auto& v : m_voices) m_backend->stop(v.id);
    for (auto& m : m_music) m_backend->stop(m.id);
    for (auto& e : m_emitters)
        for (std::uint64_t id : e.voice)
            if (id) m_backend->stop(id);
}

SilentAudioBackend* AudioSystem::silent() { return dynamic_cast<SilentAudioBackend*>(m_backend.get()); }

// The device is opened before the current backend is touched, so a failure leaves every voice
// where it was.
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
    for (auto& m : m_music) m_backend->stop(m.id);
    // The emitters' voices are handed out afresh at the end of the next frame.
    for (auto& e : m_emitters)
        for (std::uint64_t& id : e.voice) {
            if (id) m_backend->stop(id);
            id = 0;
        }
    // All stops must come before this line: the assignment destroys the old backend, and the new
    // one has not heard of these ids yet. The voices then start again under the same ids, so the
    // records need no change.
    m_backend = std::move(backend);
    m_sentReverb = {};  // the new backend hears of the reverb at the end of the frame
    for (auto& v : m_voices)
        if (AudioSource* s = v.source.get()) m_backend->start(startOf(v, *s));
    for (auto& m : m_music) m_backend->start(musicStart(m));
}

// Only the source's own volume is clamped; the scale and masterVolume multiply afterwards. A
// volume of 1.5 with scale 0.5 and master 0.8 gives 1 × 0.5 × 0.8 = 0.4. Mute sends 0 but leaves
// the voice's clock running, so unmuting picks the clip up further on.
AudioVoiceParams AudioSystem::paramsOf(const Voice& v, const AudioSource& s) const {
    AudioVoiceParams p;
    p.volume = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * v.volumeScale * masterVolume;
    p.pitch = s.pitch;
    // A one-shot ignores the source's loop flag, in step with frameEnd, which ends it at the
    // clip's length.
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
    // One-shots of the same source are left alone, so a source has at most one voice with oneShot
    // false; time and setTime rely on that to find the main voice.
    if (!oneShot) stop(source, /*mainOnly=*/true);
    Voice v{m_nextId++, Ref<AudioSource>(source), clip, volumeScale, 0, oneShot, true};
    // Must precede the push_back, which moves v and leaves its clip and source reference empty.
    m_backend->start(startOf(v, source));
    m_voices.push_back(std::move(v));
    return m_voices.back().id;
}

void AudioSystem::stop(const AudioSource& source, bool mainOnly) {
    auto ends = [&](const Voice& v) { return v.source.get() == &source && (!mainOnly || !v.oneShot); };
    // The backend is told first, while the ids are still in the list; the same test then picks the
    // entries to erase.
    for (auto& v : m_voices)
        if (ends(v)) m_backend->stop(v.id);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), ends), m_voices.end());
}

// A voice counts as playing until frameEnd or stop removes it, even if its clip is due to end this
// frame.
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
            // On a 4 s clip, 9 becomes 4 and -1 becomes 0. A voice placed at the very end is
            // finished by the next frameEnd, or wrapped round to the start if it loops.
            v.time = std::clamp(double(seconds), 0.0, double(v.clip->length()));
            // Backends start voices at an offset, not seek them: restart it where it now stands.
            m_backend->stop(v.id);
            if (AudioSource* s = v.source.get()) m_backend->start(startOf(v, *s));
        }
}

// ---- music ----

namespace {
// Clips without a path match by pointer alone; otherwise any two unnamed clips would pass for the
// same track.
bool sameTrack(const std::shared_ptr<AudioClip>& a, const std::shared_ptr<AudioClip>& b) {
    // A scene load may load the asset anew: the same file is the same track.
    return a == b || (a && b && !a->path.empty() && a->path == b->path);
}
}  // namespace

void AudioSystem::requestMusic(MusicPlayer& player) {
    if (!player.clip) return;
    // One track at a time: whatever another player asked for gives way.
    for (auto& m : m_music)
        if (m.owner.get() != &player) m.owner.reset();
    // The match may be a track that is already fading out. It gets an owner again and its fade
    // climbs from where it stands: from 0.4 it is back at 1 after 0.3 s, with its time untouched.
    for (auto& m : m_music)
        if (sameTrack(m.clip, player.clip)) {
            m.owner = Ref<MusicPlayer>(player);
            m.playerVolume = player.volume;
            return;
        }
    // The fade begins at 0, so the track starts silent and advanceMusic brings it up.
    Music m{m_nextId++, Ref<MusicPlayer>(player), player.clip, player.volume, 0, 0, true};
    m_backend->start(musicStart(m));
    m_music.push_back(std::move(m));
}

// Nothing is stopped here. The track stays in m_music without an owner, and advanceMusic lowers it
// and finally removes it.
void AudioSystem::releaseMusic(const MusicPlayer& player) {
    for (auto& m : m_music)
        if (m.owner.get() == &player) m.owner.reset();
}

AudioVoiceParams AudioSystem::musicParams(const Music& m) const {
    AudioVoiceParams p;
    // masterVolume is left out on purpose of the header's rule that it does not touch music. A
    // player volume of 0.8, musicVolume 0.5 and a fade half done give 0.8 × 0.5 × 0.5 = 0.2.
    p.volume = std::clamp(m.playerVolume, 0.0f, 1.0f) * std::clamp(musicVolume, 0.0f, 1.0f) * m.fade;
    p.loop = true;
    return p;
}

AudioVoiceStart AudioSystem::musicStart(const Music& m) const {
    AudioVoiceStart start;
    start.id = m.id;
    start.clip = m.clip;
    start.params = musicParams(m);
    start.offset = float(m.time);
    // A track that is fading out has no owner, so a backend change during the fade starts it with
    // a null object.
    const MusicPlayer* owner = m.owner.get();
    start.object = owner ? &owner->object() : nullptr;
    start.worldTime = world().clock().time();
    return start;
}

// Compacts the list in place while advancing it: out trails i, and a track that has faded away is
// skipped without raising out, so later tracks move down over it. The clip is dereferenced
// unchecked because requestMusic admits no player without one.
void AudioSystem::advanceMusic(double dt) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_music.size(); ++i) {
        Music& m = m_music[i];
        if (m.fresh) {
            m.fresh = false;
        } else {
            m.time += dt;
            const double length = m.clip->length();
            // The remainder keeps the overshoot: a 180 s track at 180.5 s goes on from 0.5 s. The
            // length test keeps fmod from dividing by zero.
            if (length > 0 && m.time >= length) m.time = std::fmod(m.time, length);
        }
        // An owner that is still there but inactive counts as gone. While it is active its volume
        // is copied each frame, so the last value remains for the fade-out.
        if (const MusicPlayer* owner = m.owner.get(); owner && owner->isActiveAndEnabled()) {
            m.playerVolume = owner->volume;
            m.fade = std::min(1.0f, m.fade + float(dt) / kMusicFadeIn);
        } else {
            m.owner.reset();
            // A full fade takes kMusicFadeOut seconds: with dt 0.15 each frame takes off 0.1. A
            // track caught halfway through its fade-in falls from there and is gone sooner.
            m.fade -= float(dt) / kMusicFadeOut;
            if (m.fade <= 0) {
                m_backend->stop(m.id);
                continue;
            }
        }
        // Comes before the move below, after which m no longer holds the track.
        m_backend->update(m.id, musicParams(m));
        if (out != i) m_music[out] = std::move(m);
        ++out;
    }
    m_music.resize(out);
}

std::vector<AudioSystem::MusicInfo> AudioSystem::music() const {
    std::vector<MusicInfo> out;
    for (auto& m : m_music)
        out.push_back({m.clip ? m.clip->path : std::string(), float(m.time), musicParams(m).volume, bool(m.owner.get())});
    return out;
}

// ---- emitters ----

void AudioSystem::addEmitter(SoundEmitter& emitter) {
    for (auto& e : m_emitters)
        if (e.emitter.get() == &emitter) return;
    Emitter e;
    e.emitter = Ref<SoundEmitter>(emitter);
    // Counted up and not reused after a removal, unlike the index in m_emitters, which shifts.
    e.serial = m_nextEmitter++;
    m_emitters.push_back(e);
    // Every channel of every emitter may be a candidate for a voice: room for them now, when an
    // emitter joins, rather than in the frame that first hears them all.
    m_candidates.reserve(m_emitters.capacity() * SoundEmitter::kChannels);
}

void AudioSystem::removeEmitter(const SoundEmitter& emitter) {
    for (std::size_t i = 0; i < m_emitters.size(); ++i) {
        if (m_emitters[i].emitter.get() != &emitter) continue;
        for (std::uint64_t id : m_emitters[i].voice)
            if (id) m_backend->stop(id);
        // Later emitters move down one place. Candidate indexes do not suffer, as advanceEmitters
        // rebuilds them on each call.
        m_emitters.erase(m_emitters.begin() + std::ptrdiff_t(i));
        return;
    }
}

AudioVoiceParams AudioSystem::emitterParams(const SoundEmitter& e, std::size_t channel, float volume) const {
    AudioVoiceParams p;
    // The volume arrives finished, with gain, masterVolume and edge fade already multiplied in by
    // advanceEmitters.
    p.volume = volume;
    p.pitch = e.sounding()[channel].pitch;
    p.spatialBlend = 1;
    p.position = e.transform().position();
    p.minDistance = e.minDistance;
    p.maxDistance = e.maxDistance;
    return p;
}

AudioVoiceStart AudioSystem::emitterStart(const SoundEmitter& e, std::size_t channel, std::uint64_t id,
                                          float volume) const {
    AudioVoiceStart start;
    start.id = id;
    start.clip = e.sounding()[channel].clip;
    start.params = emitterParams(e, channel, volume);
    // An emitter that comes among the nearest halfway through a sound joins it at that point, not
    // from the clip's start.
    start.offset = float(e.sounding()[channel].time);
    start.oneShot = true;
    start.object = &e.object();
    start.worldTime = world().clock().time();
    return start;
}

// Works in passes: advance each emitter and collect its sounding channels within earshot, keep the
// nearest emitterVoiceLimit of them, work out their volumes, then start, update or stop backend
// voices to match. dt is real time and gameDt is the world clock's deltaTime; both are handed to
// the emitter.
void AudioSystem::advanceEmitters(double dt, Vec3 listener) {
    const double gameDt = world().clock().deltaTime();
    m_candidates.clear();
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_emitters.size(); ++i) {
        Emitter& en = m_emitters[i];
        SoundEmitter* e = en.emitter.get();
        if (!e) {  // gone without its onDisable (cannot happen through its own hooks; kept for safety)
            for (std::uint64_t id : en.voice)
                if (id) m_backend->stop(id);
            continue;
        }
        if (out != i) m_emitters[out] = en;
        Emitter& kept = m_emitters[out++];
        // Runs before the distance test, so emitters out of earshot keep their sounds' time as
        // well.
        e->advance(dt, gameDt, kept.serial);
        kept.distance = distance(e->transform().position(), listener);
        if (kept.distance >= e->maxDistance) continue;
        for (std::uint32_t ch = 0; ch < SoundEmitter::kChannels; ++ch) {
            const SoundEmitter::Sounding& s = e->sounding()[ch];
            if (!s.clip) continue;
            float key = kept.distance * kept.distance;
            // A sound that has its voice keeps it against one a little nearer: two emitters at
            // about the same distance do not trade the voice back and forth, cutting both.
            if (kept.voice[ch] && kept.voicedClip[ch] == s.clip.get() && !s.fresh) key *= 0.64f;
            // The index is the place after compaction, which stays valid through the resize below.
            m_candidates.push_back({key, std::uint32_t(out - 1), ch});
        }
    }
    m_emitters.resize(out);

    const auto nearer = [](const Candidate& a, const Candidate& b) {
        if (a.key != b.key) return a.key < b.key;
        // Equal keys are settled by emitter and channel, so the choice does not depend on how
        // nth_element shuffles them.
        return a.emitter != b.emitter ? a.emitter < b.emitter : a.channel < b.channel;
    };
    if (m_candidates.size() > emitterVoiceLimit) {
        // With 40 candidates and a limit of 16, this moves the 16 nearest to the front in no
        // particular order, which is enough here and cheaper than a full sort.
        std::nth_element(m_candidates.begin(), m_candidates.begin() + std::ptrdiff_t(emitterVoiceLimit),
                         m_candidates.end(), nearer);
        m_candidates.resize(emitterVoiceLimit);
    }
    // Zero marks a channel that won no voice; the last loop reads it that way.
    for (Emitter& en : m_emitters) en.volume = {0, 0};
    for (const Candidate& c : m_candidates) {
        Emitter& en = m_emitters[c.emitter];
        const SoundEmitter& e = *en.emitter.get();
        // The last fifth of the hearing distance fades to nothing, so a voice is never cut off
        // at full level when its emitter walks out of earshot.
        const float edge = std::clamp((e.maxDistance - en.distance) / (0.2f * std::max(e.maxDistance, 1e-3f)), 0.0f, 1.0f);
        // The tiny floor keeps a chosen channel above the zero mark. With masterVolume at 0 its
        // voice plays on unheard instead of being stopped.
        en.volume[c.channel] = std::max(1e-6f, e.sounding()[c.channel].gain * masterVolume * edge);
    }
    for (Emitter& en : m_emitters) {
        const SoundEmitter& e = *en.emitter.get();
        for (std::size_t ch = 0; ch < SoundEmitter::kChannels; ++ch) {
            const SoundEmitter::Sounding& s = e.sounding()[ch];
            std::uint64_t& id = en.voice[ch];
            const bool wanted = en.volume[ch] > 0;
            // A voice ends when its channel lost its place, plays another clip or began its sound
            // anew. Clearing the id lets the code below start the replacement in the same pass.
            if (id && (!wanted || en.voicedClip[ch] != s.clip.get() || s.fresh)) {
                m_backend->stop(id);
                id = 0;
            }
            if (!wanted) continue;
            if (!id) {
                id = m_nextId++;
                en.voicedClip[ch] = s.clip.get();
                m_backend->start(emitterStart(e, ch, id, en.volume[ch]));
            } else {
                m_backend->update(id, emitterParams(e, ch, en.volume[ch]));
            }
        }
    }
}

std::vector<AudioSystem::EmitterVoiceInfo> AudioSystem::emitterVoices() const {
    std::vector<EmitterVoiceInfo> out;
    for (const Emitter& en : m_emitters) {
        const SoundEmitter* e = en.emitter.get();
        if (!e) continue;
        for (std::size_t ch = 0; ch < SoundEmitter::kChannels; ++ch)
            if (en.voice[ch]) {
                const auto& clip = e->sounding()[ch].clip;
                out.push_back({clip ? clip->path : std::string(), e, en.distance, en.volume[ch]});
            }
    }
    return out;
}

// ---- reverb ----

void AudioSystem::setReverb(AudioReverb& reverb) { m_reverb = Ref<AudioReverb>(reverb); }

void AudioSystem::clearReverb(const AudioReverb& reverb) {
    // Disabling a reverb that has since been replaced must not switch off its successor.
    if (m_reverb.get() == &reverb) m_reverb.reset();
}

// ---- listener ----

void AudioSystem::setListener(AudioListener& l) {
    AudioListener* old = m_listener.get();
    // Warns only when the former listener is still active; a handover from a disabled one, or
    // setting the same one again, is silent.
    if (old && old != &l && old->isActiveAndEnabled())
        Log::warning(
            fmt::format("audio: two audio listeners: {} hears now, {} no longer", l.logName(), old->logName()));
    m_listener = Ref<AudioListener>(l);
}

void AudioSystem::clearListener(const AudioListener& l) {
    if (m_listener.get() == &l) m_listener.reset();
}

AudioListener* AudioSystem::listener() const { return m_listener.get(); }

std::vector<AudioSystem::VoiceInfo> AudioSystem::playing() const {
    std::vector<VoiceInfo> out;
    for (auto& v : m_voices) {
        const AudioSource* s = v.source.get();
        if (!s) continue;
        // Worked out from the source as it is now, so a volume changed since the last frameEnd
        // shows here before the backend hears of it.
        const AudioVoiceParams p = paramsOf(v, *s);
        out.push_back({v.clip ? v.clip->path : std::string(), s->object().path(), float(v.time), p.volume, p.pitch,
                       p.loop, v.oneShot});
    }
    return out;
}

// The listener is settled before the emitters, whose distances are measured from the same ears
// position.
void AudioSystem::frameEnd() {
    AudioReverbParams room;
    if (const AudioReverb* r = m_reverb.get(); r && r->isActiveAndEnabled())
        room = {true, std::clamp(r->decayTime, 0.1f, 20.0f), std::clamp(r->wet, 0.0f, 1.0f),
                std::clamp(r->highDecayRatio, 0.1f, 2.0f)};
    // Compared after clamping, so a decayTime going from 30 to 50 sends nothing: both are 20. With
    // no active reverb, room keeps its default values.
    if (!(room == m_sentReverb)) {
        m_backend->setReverb(room);
        m_sentReverb = room;
    }
    Vec3 ears{0, 0, 0};
    if (AudioListener* l = m_listener.get()) {
        const Transform& t = l->transform();
        ears = t.position();
        m_backend->setListener(ears, t.forward(), t.up());
    } else {
        // Without a listener, sounds are heard from the world's origin, facing +z; ears is the
        // origin too, so emitter distances agree.
        m_backend->setListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    }
    const double dt = world().clock().unscaledDeltaTime();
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
                // At pitch 2 a 0.016 s frame advances the clip by 0.032 s. A negative pitch counts
                // as 0 and holds the time still.
                v.time += dt * std::max(0.0, double(s->pitch));
            }
            const double length = v.clip->length();
            if (v.time >= length) {
                // A loop keeps its overshoot: a 2 s clip at 2.03 s goes on from 0.03 s. A clip of
                // zero length ends at once even when looping, as it has nothing to wrap to.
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
        m_backend->update(v.id, paramsOf(v, *s));
        if (out != i) m_voices[out] = std::move(v);
        ++out;
    }
    // Shrinking a vector keeps its capacity, so the room reserved in the constructor lasts.
    m_voices.resize(out);
    advanceMusic(dt);
    advanceEmitters(dt, ears);
}
