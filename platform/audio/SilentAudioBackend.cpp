// platform/audio/SilentAudioBackend.cpp
#include "platform/audio/SilentAudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/core/SceneObject.h"

namespace {
// The object's path from its root ("A/B/C"), written into a buffer that keeps its capacity.
void writePath(std::string& out, const SceneObject* o) {
    // Clearing keeps the capacity, so a path that fits in it is written without allocating. A null
    // object leaves the text empty.
    out.clear();
    if (!o) return;
    std::size_t length = 0;
    // Parents are reached from the leaf upwards, so the length is summed first and the names are
    // then filled in from the back. For B under A that is 2 + 1 = 3: B goes to index 2, the slash
    // to 1 and A to 0.
    for (const SceneObject* p = o; p; p = p->parent()) length += p->name.size() + (p->parent() ? 1 : 0);
    out.resize(length);
    std::size_t end = length;
    for (const SceneObject* p = o; p; p = p->parent()) {
        end -= p->name.size();
        out.replace(end, p->name.size(), p->name);
        if (p->parent()) out[--end] = '/';
    }
}
}  // namespace

SilentAudioBackend::SilentAudioBackend() {
    m_journal.reserve(kJournalLimit);
    m_active.reserve(kActiveRoom);
    m_pathBuffer.reserve(256);
}

std::uint32_t SilentAudioBackend::textNumber(std::string_view text) {
    if (text.empty()) return 0;
    if (auto it = m_textNumbers.find(text); it != m_textNumbers.end()) return it->second;
    // The number is the index the text is about to take in m_texts, so the size must be read
    // before the append.
    const auto n = std::uint32_t(m_texts.size());
    m_texts.emplace_back(text);
    m_textNumbers.emplace(m_texts.back(), n);
    return n;
}

void SilentAudioBackend::start(const AudioVoiceStart& v) {
    Record* r;
    if (m_journal.size() < kJournalLimit) {
        r = &m_journal.emplace_back();
    } else {
        // Once full, m_journalNext points at the oldest record. The reused slot still holds old
        // values, so every field of Record has to be assigned below.
        r = &m_journal[m_journalNext];
        m_journalNext = (m_journalNext + 1) % kJournalLimit;
    }
    r->clip = v.clip ? textNumber(v.clip->path) : 0;
    writePath(m_pathBuffer, v.object);
    r->object = textNumber(m_pathBuffer);
    r->volume = v.params.volume;
    r->pitch = v.params.pitch;
    r->time = v.worldTime;
    r->oneShot = v.oneShot;
    r->loop = v.params.loop;
    m_active.push_back({v.id, v.clip, v.params});
}

std::vector<SilentAudioBackend::Entry> SilentAudioBackend::journal() const {
    std::vector<Entry> out;
    out.reserve(m_journal.size());
    for (std::size_t i = 0; i < m_journal.size(); ++i) {
        // Until the ring is full m_journalNext is 0 and this is plain order; afterwards it starts
        // at the oldest record. An empty journal never reaches the modulo.
        const Record& r = m_journal[(m_journalNext + i) % m_journal.size()];
        out.push_back({m_texts[r.clip], r.volume, r.pitch, r.time, m_texts[r.object], r.oneShot, r.loop});
    }
    return out;
}

void SilentAudioBackend::clearJournal() {
    // m_texts and its numbers stay, so texts seen before keep their numbers. The index must return
    // to 0, or journal() would begin partway through the refilled records.
    m_journal.clear();
    m_journalNext = 0;
}

void SilentAudioBackend::update(std::uint64_t id, const AudioVoiceParams& params) {
    // Only the active voice changes; its journal record keeps the values it started with. An
    // unknown id is ignored.
    for (auto& a : m_active)
        if (a.id == id) a.params = params;
}

void SilentAudioBackend::stop(std::uint64_t id) {
    // remove_if keeps the remaining voices in order, which sounding() relies on.
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [id](const Active& a) { return a.id == id; }),
                   m_active.end());
}

void SilentAudioBackend::setListener(Vec3 position, Vec3, Vec3) { m_listener = position; }

std::vector<std::string> SilentAudioBackend::sounding() const {
    std::vector<std::string> out;
    for (auto& a : m_active) out.push_back(a.clip ? a.clip->path : std::string());
    return out;
}
