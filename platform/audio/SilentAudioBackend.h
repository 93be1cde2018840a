// platform/audio/SilentAudioBackend.h — a backend that plays nothing and remembers what it was asked:
// every voice started (the journal) and the voices still sounding. Tests and headless runs use it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

class SilentAudioBackend : public AudioBackend {
public:
    struct Entry {
        std::string clip;    ///< the clip's asset path
        float volume = 1;    ///< gain it started with
        float pitch = 1;
        float time = 0;      ///< the world's scaled time when it started, seconds
        std::string object;  ///< path of the source's object
        bool oneShot = false;
        bool loop = false;
    };

    std::string name() const override { return "silent"; }
    void start(const AudioVoiceStart& voice) override;
    void update(std::uint64_t id, const AudioVoiceParams& params) override;
    void stop(std::uint64_t id) override;
    void setListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void setReverb(const AudioReverbParams& reverb) override { m_reverb = reverb; }

    /// The voices started, in order: the last kJournalLimit of them (a long headless run would
    /// otherwise keep every sound it ever made).
    std::vector<Entry> journal() const;
    void clearJournal();
    static constexpr std::size_t kJournalLimit = 4096;
    /// Clip paths of the voices started and not yet stopped, in the order they started.
    std::vector<std::string> sounding() const;
    Vec3 listenerPosition() const { return m_listener; }
    /// The reverb last asked for.
    const AudioReverbParams& reverb() const { return m_reverb; }

private:
    struct Active {
        std::uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        AudioVoiceParams params;
    };
    // A ring once full: the oldest entry is written over in place, its strings keeping their
    // buffers, so a warm game starts voices without allocating.
    std::vector<Entry> m_journal;
    std::size_t m_journalNext = 0;  ///< where the next entry goes once the ring is full
    std::vector<Active> m_active;
    Vec3 m_listener{};
    AudioReverbParams m_reverb;
};
