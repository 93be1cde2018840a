// platform/audio/AudioClip.h — a sound read from a 16-bit PCM WAV file (mono or stereo, any sample
// rate), kept in memory as interleaved samples. Its length comes from the data, not the header's
// claims: frames in the data chunk over the sample rate.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

class AudioClip : public Asset {
public:
    int channels = 1;                  ///< 1 (mono) or 2 (stereo)
    int frequency = 44100;             ///< samples per second per channel
    std::vector<std::int16_t> samples; ///< interleaved, channels × frames

    /// Sample frames (one sample per channel each).
    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    /// Seconds of sound at pitch 1.
    float length() const { return frequency > 0 ? float(double(frames()) / double(frequency)) : 0.0f; }
    /// The file name without folder and extension ("glock_shot" for "sounds/glock_shot.wav").
    std::string name() const;

    /// Reads a WAV file; nullptr with `error` = "path: what is wrong" when refused.
    static std::shared_ptr<AudioClip> loadAsset(Assets& assets, const std::string& path,
                                                const std::filesystem::path& file, std::string& error);
    /// Parses the bytes of a WAV file; `name` is used in the error and as the clip's path.
    static std::shared_ptr<AudioClip> fromWav(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                              std::string& error);
    /// A clip made in code (tests, generated content).
    static std::shared_ptr<AudioClip> fromSamples(std::vector<std::int16_t> samples, int channels, int frequency,
                                                  const std::string& name);
};
