// effects.h — the recipes of the game's sound effects and music.
#pragma once

#include "audio/synth.h"

#include <string>
#include <vector>

namespace assetgen::audio {

struct EffectRecipe {
    std::string file; // name in the audio folder, e.g. "click.wav"
    Mono (*render)();
};

// One entry per key of the game's sound table.
const std::vector<EffectRecipe>& effectRecipes();

// The looping hint shimmer is built to repeat seamlessly: its last sample runs into its first.
Mono renderHintShimmer();

// Music tracks 1 and 2: each starts from silence and ends in silence, at least 60 s long.
Stereo renderMusic(int track);

} // namespace assetgen::audio
