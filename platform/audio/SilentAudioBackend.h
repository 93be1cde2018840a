// platform/audio/SilentAudioBackend.h — a backend that plays nothing and remembers what it was asked:
// every voice started (the journal) and the voices still sounding. Tests and headless runs use it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

    SilentAudioBackend();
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
    /// Voices sounding at once before their list needs more room.
    static constexpr std::size_t kActiveRoom = 256;
    Vec3 listenerPosition() const { return m_listener; }
    /// The reverb last asked for.
    const AudioReverbParams& reverb() const { return m_reverb; }

private:
    struct Active {
        std::uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        AudioVoiceParams params;
    };
    /// A journal entry as kept: its texts by number in m_texts, so that starting a voice copies
    /// no string (a game's voices come from a few clips on objects of a few names).
    struct Record {
        std::uint32_t clip = 0;    ///< text number; 0: no clip
        std::uint32_t object = 0;  ///< text number; 0: no object
        float volume = 1;
        float pitch = 1;
        float time = 0;
        bool oneShot = false;
        bool loop = false;
    };
    /// The number of a text, added on first sight (0 for the empty text).
    std::uint32_t textNumber(std::string_view text);

    // A ring: once full the oldest record is written over. Its room is taken when the backend is
    // made, so a game starts voices without allocating.
    std::vector<Record> m_journal;
    std::size_t m_journalNext = 0;  ///< where the next record goes once the ring is full
    std::vector<std::string> m_texts{std::string()};
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> m_textNumbers;
    std::string m_pathBuffer;  ///< the starting voice's object path, written in place
    std::vector<Active> m_active;
    Vec3 m_listener{};
    AudioReverbParams m_reverb;
};
