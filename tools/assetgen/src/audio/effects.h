// effects.h — the recipes of the game's sound effects and music.
#pragma once

#include "audio/synth.h"

#include <string>
#include <vector>

namespace assetgen::audio {

struct EffectRecipe {
    std::string file; // name in the audio folder, e.g. "click.wav"
    Mono (*render)();
    double fadeOut = 0.01; // seconds
    bool loop = false;     // played repeating: kept whole, its end running into its start
};

// One entry per key of the game's sound table.
const std::vector<EffectRecipe>& effectRecipes();

// The recipe's sound, trimmed and brought to its loudness (audio/levels.h).
Mono renderEffect(const EffectRecipe& recipe);

// The looping hint shimmer is built to repeat seamlessly: its last sample runs into its first.
Mono renderHintShimmer();

// Music tracks 1 and 2 (audio/score.h): seamless loops of more than a minute, mastered to their
// loudness on a phone's speaker.
Stereo renderMusic(int track);

} // namespace assetgen::audio
