// tools/assetgen/CreatureSounds.h — the zombies' own ambient sounds: groans in several voices, so a
// horde does not repeat one clip, and the dragging footfalls of a shambling walk.
#pragma once
#include "tools/assetgen/Signal.h"
#include "tools/assetgen/SynthRandom.h"

/// A long, low moan with a slow wobble, the vowel closing towards "oo".
Signal zombieMoan(SynthRandom& rng);
/// A short, rough groan that rises and breaks off: a snarl at something it has seen.
Signal zombieSnarl(SynthRandom& rng);
/// A heavy, dragged footfall: a dull thud, then the sole scuffing over grit. `variant` (0 or 1)
/// changes the weight and the length of the drag.
Signal zombieStep(SynthRandom& rng, int variant);
