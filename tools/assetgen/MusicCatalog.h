// tools/assetgen/MusicCatalog.h — the game's music: a menu theme and a tense level loop, written
// as scores (chords, a bass line, percussion, a motif) and rendered by the instruments of
// MusicCatalog.cpp.
//
// Every track is a seamless loop: its notes are rendered into a buffer one loop plus a tail long,
// and the tail (what still rings after the loop's last bar) is added back onto the loop's start,
// so the last sample runs into the first exactly as one sample runs into the next anywhere else.
// Only time-invariant steps (mixing, fixed filters) run before that fold and only per-sample steps
// (saturation, scaling) after it, so nothing breaks the wrap. No fades: a faded loop would dip.
#pragma once
#include "tools/assetgen/Signal.h"
#include "tools/assetgen/SynthRandom.h"

#include <functional>
#include <string>
#include <vector>

/// Peak level of a finished track: −9 dBFS. Music sits under the effects (shots peak at −3 dBFS),
/// and the scenes' players turn it down further.
inline constexpr double kMusicPeak = 0.35481338923;  // 10^(−9/20)

struct MusicTrack {
    std::string name;  ///< file stem: the track is music/<name>.wav
    double bpm = 120;  ///< beats per minute
    int bars = 8;      ///< of four beats: the loop's length
    /// Writes the score into `mix`, which is the loop plus kMusicTail seconds long; notes start
    /// inside the loop and may ring on into the tail.
    std::function<void(Signal& mix, SynthRandom& rng, double beatSeconds)> score;

    /// Seconds of the loop (bars × 4 beats), rounded to whole samples when rendered.
    double loopSeconds() const { return bars * 4 * 60.0 / bpm; }
};

/// Seconds rendered past the loop's end for notes that still ring there.
inline constexpr double kMusicTail = 4.0;

/// The tracks, in the order they are written.
const std::vector<MusicTrack>& musicCatalog();

/// The finished loop: exactly loopSeconds() long, folded, lightly saturated and normalised to
/// kMusicPeak.
Signal synthesizeMusic(const MusicTrack& track);
