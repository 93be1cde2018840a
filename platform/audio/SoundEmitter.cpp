// platform/audio/SoundEmitter.cpp
#include "platform/audio/SoundEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

void SoundEmitter::describe(TypeBuilder<SoundEmitter>& t) {
    t.name("SoundEmitter")
        .field("calls", &SoundEmitter::calls)
        .field("callVolume", &SoundEmitter::callVolume)
        .field("callInterval", &SoundEmitter::callInterval)
        .field("steps", &SoundEmitter::steps)
        .field("stepVolume", &SoundEmitter::stepVolume)
        .field("stride", &SoundEmitter::stride)
        .field("pitchJitter", &SoundEmitter::pitchJitter)
        .field("minDistance", &SoundEmitter::minDistance)
        .field("maxDistance", &SoundEmitter::maxDistance)
        .field("silentWithout", &SoundEmitter::silentWithout);
}
ZS_COMPONENT(SoundEmitter);

namespace {
// SplitMix64: a well-mixed seed from the handle's bits, so neighbouring objects do not groan alike.
std::uint64_t mix64(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void SoundEmitter::onEnable() {
    m_placed = false;
    world().system<AudioSystem>().addEmitter(*this);
}

void SoundEmitter::onDisable() {
    for (auto& s : m_sounding) s = {};
    if (auto* a = world().findSystem<AudioSystem>()) a->removeEmitter(*this);
}

std::uint32_t SoundEmitter::nextRandom() {
    m_random = m_random * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t(mix64(m_random) >> 32);
}

float SoundEmitter::unit() { return float(nextRandom() >> 8) / 16777216.0f; }

void SoundEmitter::begin(std::size_t channel, const std::vector<std::shared_ptr<AudioClip>>& clips, float volume) {
    if (clips.empty()) return;
    const std::size_t pick = std::size_t(nextRandom() % std::uint32_t(clips.size()));
    if (!clips[pick]) return;
    Sounding& s = m_sounding[channel];
    s.clip = clips[pick];
    s.time = 0;
    s.pitch = 1.0f + pitchJitter * (2.0f * unit() - 1.0f);
    s.gain = volume * (0.8f + 0.2f * unit());
    s.fresh = true;
}

bool SoundEmitter::mayMakeSound() {
    if (m_silenced) return false;
    if (silentWithout.empty()) return true;
    for (const auto& c : object().components())
        if (c.get() != this && !c->destroyPending() && c->typeName() == silentWithout) return true;
    m_silenced = true;  // for good: what took the component away (death) is not undone
    return false;
}

void SoundEmitter::advance(double realSeconds, double gameSeconds, std::uint64_t serial) {
    if (!m_seeded) {
        // The object's id within its world's sound (not its handle, whose slot depends on what
        // else the process made before), mixed with its name.
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char ch : object().name) h = (h ^ ch) * 1099511628211ull;
        m_random = mix64(serial ^ mix64(h));
        m_seeded = true;
        // The first call comes anywhere in one interval: a wave that appears at once does not
        // groan in chorus.
        m_untilCall = double(callInterval) * double(unit());
    }
    for (Sounding& s : m_sounding) {
        if (!s.clip) continue;
        if (s.fresh)
            s.fresh = false;
        else
            s.time += realSeconds * std::max(0.0f, s.pitch);
        if (s.time >= double(s.clip->length())) s = {};
    }
    if (!mayMakeSound()) return;

    m_untilCall -= gameSeconds;
    if (m_untilCall <= 0 && !calls.empty()) {
        // A call waits while the creature's own source sounds (its strike, its death), and while
        // its last call still does.
        // (The call stays due and is tried again next frame.)
        const AudioSource* own = object().getComponent<AudioSource>();
        if (!m_sounding[0].clip && !(own && own->isPlaying())) {
            begin(0, calls, callVolume);
            m_untilCall = double(callInterval) * (0.6 + 0.8 * double(unit()));
        }
    }

    const Vec3 p = transform().position();
    if (m_placed && !steps.empty() && stride > 0) {
        const float dx = p.x - m_lastPosition.x, dz = p.z - m_lastPosition.z;
        const float moved = std::sqrt(dx * dx + dz * dz);
        // A jump of several strides in one frame is a teleport (a respawn), not a walk.
        if (moved < 4 * stride) m_walked += moved;
        if (m_walked >= stride) {
            m_walked = std::fmod(m_walked, stride);
            begin(1, steps, stepVolume);
        }
    }
    m_lastPosition = p;
    m_placed = true;
}
