// platform/audio/SilentAudioBackend.cpp
#include "platform/audio/SilentAudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/core/SceneObject.h"

namespace {
// The object's path from its root ("A/B/C"), written into a buffer that keeps its capacity.
void writePath(std::string& out, const SceneObject* o) {
    out.clear();
    if (!o) return;
    std::size_t length = 0;
    // The first walk only measures, adding one for the slash before each object that has a parent:
    // "A/B/C" gives 1 + 2 + 2 = 5.
    for (const SceneObject* p = o; p; p = p->parent()) length += p->name.size() + (p->parent() ? 1 : 0);
    out.resize(length);
    // The walk runs from the object up to its root, so the text is filled from the back: C at 4, a
    // slash at 3, B at 2, and so on down to 0.
    std::size_t end = length;
    for (const SceneObject* p = o; p; p = p->parent()) {
        end -= p->name.size();
        out.replace(end, p->name.size(), p->name);
        if (p->parent()) out[--end] = '/';
    }
}
}  // namespace

void SilentAudioBackend::start(const AudioVoiceStart& v) {
    Entry* e;
    if (m_journal.size() < kJournalLimit) {
        e = &m_journal.emplace_back();
    } else {
        // Once full, the journal is a ring and m_journalNext marks the oldest entry, which is
        // overwritten. The reused entry still holds old values, so each field is set below.
        e = &m_journal[m_journalNext];
        m_journalNext = (m_journalNext + 1) % kJournalLimit;
    }
    if (v.clip)
        e->clip.assign(v.clip->path);
    else
        e->clip.clear();
    e->volume = v.params.volume;
    e->pitch = v.params.pitch;
    e->time = v.worldTime;
    writePath(e->object, v.object);
    e->oneShot = v.oneShot;
    e->loop = v.params.loop;
    m_active.push_back({v.id, v.clip, v.params});
}

std::vector<SilentAudioBackend::Entry> SilentAudioBackend::journal() const {
    std::vector<Entry> out;
    out.reserve(m_journal.size());
    // Reads from oldest to newest: with 4 entries and m_journalNext at 1 the order is 1, 2, 3, 0.
    // Until the ring fills, the start is 0.
    for (std::size_t i = 0; i < m_journal.size(); ++i) out.push_back(m_journal[(m_journalNext + i) % m_journal.size()]);
    return out;
}

void SilentAudioBackend::clearJournal() {
    m_journal.clear();
    // A refilled journal is written from the front, so a leftover start position would give
    // journal() the wrong order.
    m_journalNext = 0;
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
    for (auto& a : m_active) out.push_back(a.clip ? a.clip->path : std::string());
    return out;
}
