// tools/assetgen/SoundCatalog.h — every sound clip the game uses, with the recipe that makes it.
//
// This table is the one list of clips: the generator writes exactly these files and the tests
// check exactly these files. A clip's noise is seeded from its name alone.
#pragma once
#include "tools/assetgen/Signal.h"
#include "tools/assetgen/SynthRandom.h"

#include <functional>
#include <string>
#include <vector>

/// Peak level of every finished clip: −3 dBFS, headroom for the mixer.
inline constexpr double kClipPeak = 0.70794578438;  // 10^(−3/20)

struct SoundClip {
    std::string name;  ///< file stem: the clip is sounds/<name>.wav
    std::function<Signal(SynthRandom&)> make;  ///< the raw mix (its length is the clip's), before finishing
};

/// The clips, in the order they are written.
const std::vector<SoundClip>& soundCatalog();

/// The finished clip: the recipe's mix with DC removed, faded in and out (no clicks) and
/// normalised to kClipPeak.
Signal synthesizeSound(const SoundClip& clip);
