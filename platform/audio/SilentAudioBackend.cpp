// platform/audio/SilentAudioBackend.cpp
#include "platform/audio/SilentAudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"

void SilentAudioBackend::start(const AudioVoiceStart& v) {
    const std::string clip = v.clip ? v.clip->path : std::string();
    m_journal.push_back({clip, v.params.volume, v.params.pitch, v.worldTime, v.objectPath, v.oneShot, v.params.loop});
    m_active.push_back({v.id, clip, v.params});
}

void SilentAudioBackend::update(std::uint64_t id, const AudioVoiceParams& params) {
    for (auto& a : m_active)
        if (a.id == id) a.params = params;
}

void SilentAudioBackend::stop(std::uint64_t id) {
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [id](const Active& a) { return a.id == id; }),
                   m_active.end());
}

void SilentAudioBackend::setListener(Vec3 position, Vec3, Vec3) { m_listener = position; }

std::vector<std::string> SilentAudioBackend::sounding() const {
    std::vector<std::string> out;
    for (auto& a : m_active) out.push_back(a.clip);
    return out;
}
