/*
 * Synthesises the short sound effects and brings each to its level for a phone's speaker. A render
 * function mixes tones, bells, plucks and noise into an empty mono buffer, in most cases ending
 * with a reverb, and leaves its loudness open. The recipe table ties that function to a file name,
 * and renderEffect uses the same name to look up the target level. One-shot sounds are then
 * trimmed, faded and normalised through the limiter, in that order, while a loop gets plain gain
 * only. The seeds written here are constants, so the timing jitter and the noise do not change
 * from run to run.
 */
#include "audio/effects.h"

#include "audio/dynamics.h"
#include "audio/levels.h"
#include "core/rng.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen::audio {

namespace {

// Bells keep their upper partials soft: most of their energy stays under 2 kHz, where a phone's
// small speaker is not harsh.
constexpr double kSoftBell = 0.5;

Mono click() {
    Mono m;
    addTone(m, {.length = 0.035,
                .hz = 1500,
                .hzEnd = 900,
                .gain = 0.6,
                .env = {.attack = 0.0008, .decay = 0.007, .sustain = 0, .release = 0.008}});
    // The noise lasts 12 ms of the tone's 35 ms, so it colours only the onset.
    addNoise(m, {.length = 0.012,
                 .gain = 0.25,
                 .lowHz = 3000,
                 .highHz = 6000,
                 .env = {.attack = 0.0005, .decay = 0.003, .sustain = 0, .release = 0.004},
                 .seed = 11});
    return m;
}

Mono closeTap() {
    Mono m;
    addTone(m, {.length = 0.09,
                .hz = 900,
                .hzEnd = 700,
                .wave = Wave::Triangle,
                .gain = 0.5,
                .env = {.attack = 0.002, .decay = 0.04, .sustain = 0.2, .release = 0.03}});
    // Starts 20 ms before the first tone's 90 ms are up, and lower than that tone ends (620 Hz
    // after 700 Hz), so the two read as one falling gesture.
    addTone(m, {.start = 0.07,
                .length = 0.14,
                .hz = 620,
                .hzEnd = 420,
                .wave = Wave::Triangle,
                .gain = 0.5,
                .env = {.attack = 0.002, .decay = 0.05, .sustain = 0.1, .release = 0.05}});
    return m;
}

Mono coinResult() {
    Mono m;
    addTone(m, {.length = 0.075,
                .hz = noteHz(83),
                .wave = Wave::Square,
                .gain = 0.35,
                .env = {.attack = 0.001, .release = 0.01},
                .brightness = 0.35});
    // Enters at 70 ms while the first note's length is 75 ms, so the step up has no gap. The bell
    // below shares this start and pitch; move them together.
    addTone(m, {.start = 0.07,
                .length = 0.38,
                .hz = noteHz(88),
                .wave = Wave::Square,
                .gain = 0.35,
                .env = {.attack = 0.001, .decay = 0.12, .sustain = 0, .release = 0.08},
                .brightness = 0.35});
    addBell(m, 0.07, noteHz(88), 0.08, 0.15, kSoftBell);
    reverb(m, {.wet = 0.12, .decay = 0.5});
    return m;
}

Mono countdownTick() {
    Mono m;
    addTone(m, {.length = 0.2,
                .hz = 1046.5,
                .gain = 0.6,
                .env = {.attack = 0.002, .decay = 0.05, .sustain = 0, .release = 0.05}});
    // 2093 Hz is the octave of 1046.5 Hz. Its 15 ms decay against the main tone's 50 ms makes it a
    // bright edge on the strike, not a second note.
    addTone(m, {.length = 0.08,
                .hz = 2093,
                .gain = 0.12,
                .env = {.attack = 0.001, .decay = 0.015, .sustain = 0, .release = 0.02}});
    reverb(m, {.wet = 0.1, .decay = 0.4});
    return m;
}

Mono countdownFinal() {
    // The last count: a struck chord, lower and rounder than the ticks before it.
    Mono m;
    addBell(m, 0.0, noteHz(84), 0.5, 0.35, 1.0);
    addBell(m, 0.0, noteHz(88), 0.3, 0.35, 1.0);
    // Two bells strike together and this one follows 120 ms later, opening the chord upwards.
    addBell(m, 0.12, noteHz(91), 0.35, 0.45, 1.0);
    reverb(m, {.wet = 0.2, .decay = 0.9});
    return m;
}

Mono dailyAlert() {
    Mono m;
    const double notes[] = {79, 84, 88, 91};
    // The bells start at 0, 0.11, 0.22 and 0.33 s, each ringing on under the next.
    for (int i = 0; i < 4; ++i)
        addBell(m, 0.11 * i, noteHz(notes[i]), 0.35, 0.55, 1.0);
    addTone(m, {.start = 0.0,
                .length = 1.0,
                .hz = noteHz(60),
                .wave = Wave::Triangle,
                .gain = 0.14,
                .env = {.attack = 0.05, .decay = 0.4, .sustain = 0, .release = 0.3}});
    reverb(m, {.wet = 0.3, .decay = 1.2});
    return m;
}

Mono tapError() {
    // A low "uh-uh" that a phone can play: its pitch is carried by harmonics from 400 Hz to 3 kHz
    // (heard as the low note even where the speaker drops the fundamental).
    Mono m;
    // Each row is start time, first pitch in Hz, last pitch in Hz and length. The first step ends
    // at 0.11 s and the second starts at 0.13 s, which leaves the 20 ms gap between the two
    // syllables.
    const std::array<std::array<double, 4>, 2> steps{{{0.0, 220, 196, 0.11}, {0.13, 185, 160, 0.15}}};
    for (const auto& [at, from, to, len] : steps) {
        addTone(m, {.start = at,
                    .length = len,
                    .hz = from,
                    .hzEnd = to,
                    .wave = Wave::Saw,
                    .gain = 0.4,
                    .env = {.attack = 0.004, .decay = 0.08, .sustain = 0.4, .release = 0.04},
                    .brightness = 3200.0 / 16000.0});
        // The same glide 0.6 % sharp (220 Hz becomes 221.32 Hz) at half the gain: the slight
        // detuning roughens the saw without being heard as another pitch.
        addTone(m, {.start = at,
                    .length = len,
                    .hz = from * 1.006,
                    .hzEnd = to * 1.006,
                    .wave = Wave::Square,
                    .gain = 0.2,
                    .env = {.attack = 0.004, .decay = 0.08, .sustain = 0.4, .release = 0.04},
                    .brightness = 2400.0 / 16000.0});
    }
    // Runs on the finished mix, so both steps are shaped alike. The 150 Hz corner sits just under
    // the lowest pitch, 160 Hz, and the 5 dB lift at 1 kHz falls inside the 500 Hz-8 kHz band that
    // the loudness is measured on.
    highPass(m, 150);
    peakingEq(m, 1000, 0.8, 5);
    return m;
}

Mono levelComplete() {
    Mono m;
    const double run[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        addPluck(m, 0.1 * i, noteHz(run[i]), 0.4, 0.25);
        // Note numbers count semitones, so + 12 puts the bell an octave over its pluck.
        addBell(m, 0.1 * i, noteHz(run[i] + 12), 0.1, 0.3, kSoftBell);
    }
    // The chord lands 150 ms after the last note of the run, gathers the run's four notes and adds
    // 88 on top. The bells after it climb while their gains fall from 0.25 to 0.12.
    for (double n : {72.0, 76.0, 79.0, 84.0, 88.0})
        addPluck(m, 0.45, noteHz(n), 0.28, 0.6, 1.4);
    addBell(m, 0.45, noteHz(84), 0.25, 0.7, kSoftBell);
    addBell(m, 0.62, noteHz(88), 0.15, 0.6, kSoftBell);
    addBell(m, 0.78, noteHz(91), 0.12, 0.6, kSoftBell);
    reverb(m, {.wet = 0.28, .decay = 1.3});
    return m;
}

Mono levelLose() {
    // A falling line on a muted horn: saw harmonics up to 2.5 kHz, so a phone plays it.
    Mono m;
    const double notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) {
        // Notes are 0.28 s apart but 0.3 s long, so each overlaps the next by 20 ms. The last
        // note's start, 0.84, is 3 * 0.28: change the spacing and both tones below must move too.
        addTone(m, {.start = 0.28 * i,
                    .length = 0.3,
                    .hz = noteHz(notes[i]),
                    .wave = Wave::Saw,
                    .gain = 0.3,
                    .env = {.attack = 0.015, .decay = 0.2, .sustain = 0.5, .release = 0.08},
                    .brightness = 2500.0 / 16000.0});
    }
    addTone(m, {.start = 0.84,
                .length = 0.9,
                .hz = noteHz(64),
                .hzEnd = noteHz(63),
                .wave = Wave::Saw,
                .gain = 0.3,
                .env = {.attack = 0.015, .decay = 0.5, .sustain = 0.3, .release = 0.3},
                .vibratoHz = 5.5,
                .vibratoDepth = 0.25,
                .brightness = 2500.0 / 16000.0});
    // Note 52 is an octave under 64, where the final horn note starts; it holds its pitch while
    // the horn sags by a semitone.
    addTone(m, {.start = 0.84,
                .length = 0.9,
                .hz = noteHz(52),
                .wave = Wave::Triangle,
                .gain = 0.18,
                .env = {.attack = 0.02, .decay = 0.5, .sustain = 0.2, .release = 0.3}});
    // Filtered before the reverb, so the room is not fed with lows that are then cut from the dry
    // sound only.
    highPass(m, 120);
    reverb(m, {.wet = 0.2, .decay = 1.0});
    return m;
}

Mono logo() {
    Mono m;
    // A rising pentatonic sparkle over a soft chord.
    const double scale[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < 12; ++i) {
        // Integer division moves up an octave after every five notes: i = 0 gives 70, i = 5 gives
        // 82, and i = 11 gives 70 + 24 + 2 = 96.
        double n = 70 + 12 * (i / 5) + scale[i % 5];
        addBell(m, 0.045 * i, noteHz(n), 0.16 + 0.01 * i, 0.3, kSoftBell);
    }
    for (double n : {60.0, 67.0, 72.0, 76.0}) {
        addTone(m, {.start = 0.0,
                    .length = 1.4,
                    .hz = noteHz(n),
                    .wave = Wave::Triangle,
                    .gain = 0.09,
                    .env = {.attack = 0.25, .decay = 0.6, .sustain = 0.2, .release = 0.5}});
    }
    addNoise(m, {.length = 0.6,
                 .gain = 0.05,
                 .lowHz = 1,
                 .highHz = 6000,
                 .sweepFrom = 0.2,
                 .env = {.attack = 0.3, .release = 0.3},
                 .seed = 5});
    reverb(m, {.wet = 0.35, .decay = 1.4});
    return m;
}

Mono nextStart() {
    Mono m;
    addNoise(m, {.length = 0.35,
                 .gain = 0.22,
                 .lowHz = 1,
                 .highHz = 5000,
                 .sweepFrom = 0.1,
                 .env = {.attack = 0.2, .release = 0.15},
                 .seed = 7});
    // The noise swells for 0.2 s and this pluck comes at 0.28 s, as the swell recedes; the second
    // follows 80 ms later, seven semitones higher.
    addPluck(m, 0.28, noteHz(79), 0.4, 0.2);
    addPluck(m, 0.36, noteHz(86), 0.3, 0.25);
    reverb(m, {.wet = 0.2, .decay = 0.9});
    return m;
}

Mono setComplete() {
    Mono m;
    // A short fanfare: da-da-da-daaa, then a bright chord.
    struct Hit {
        double at, len, note;
    };
    // The three repeated notes stop 10 ms before the next start, so each is struck anew. The last
    // hit begins at 1.4 s, the time the plucked chord and first bell below are also set to.
    const Hit hits[] = {{0.0, 0.14, 67}, {0.15, 0.14, 67}, {0.30, 0.14, 67}, {0.45, 0.55, 72},
                        {1.0, 0.2, 71},  {1.2, 0.2, 72},   {1.4, 1.0, 76}};
    for (const Hit& h : hits) {
        addTone(m, {.start = h.at,
                    .length = h.len,
                    .hz = noteHz(h.note),
                    .wave = Wave::Saw,
                    .gain = 0.3,
                    .env = {.attack = 0.02, .decay = 0.3, .sustain = 0.6, .release = 0.05},
                    .brightness = 0.25});
        addTone(m, {.start = h.at,
                    .length = h.len,
                    .hz = noteHz(h.note - 12),
                    .wave = Wave::Square,
                    .gain = 0.12,
                    .env = {.attack = 0.02, .decay = 0.3, .sustain = 0.6, .release = 0.05},
                    .brightness = 0.2});
    }
    for (double n : {72.0, 76.0, 79.0, 84.0})
        addPluck(m, 1.4, noteHz(n), 0.22, 0.7, 1.5);
    addBell(m, 1.4, noteHz(84), 0.2, 0.8, kSoftBell);
    addBell(m, 1.6, noteHz(88), 0.12, 0.7, kSoftBell);
    reverb(m, {.wet = 0.3, .decay = 1.4});
    return m;
}

Mono tapRight() {
    // Two quick rising pings: short rings and a small room, so finds in quick succession stay
    // apart (heard for well under 300 ms).
    Mono m;
    addBell(m, 0.0, noteHz(84), 0.45, 0.1, 0.7);
    addBell(m, 0.06, noteHz(91), 0.45, 0.11, 0.7);
    // An octave under the first bell, it gives the ping some body and decays to nothing.
    addTone(m, {.length = 0.16,
                .hz = noteHz(72),
                .wave = Wave::Triangle,
                .gain = 0.15,
                .env = {.attack = 0.003, .decay = 0.04, .sustain = 0, .release = 0.05}});
    reverb(m, {.wet = 0.12, .decay = 0.25});
    return m;
}

} // namespace

Mono renderHintShimmer() {
    // A periodic pattern rendered three times through the reverb; the middle period is the
    // steady state, so its end runs into its start without a seam.
    constexpr double period = 1.6;
    Mono m;
    Rng rng(0x5eed);
    const double notes[] = {79, 81, 84, 86, 88, 91, 93, 96};
    std::vector<std::pair<double, double>> pings;
    // The pings are drawn once, before the repeats, since all three periods must be identical.
    // Slots are 0.16 s apart with under or about 0.04 s of jitter, so the order holds and the last
    // ping starts by 1.48 s, inside the period. Braces evaluate left to right: the jitter is drawn
    // before the note, and swapping them changes the pattern.
    for (int i = 0; i < 10; ++i)
        pings.push_back({period * i / 10.0 + rng.uniform(0, 0.04), notes[rng.range(0, 7)]});
    for (int rep = 0; rep < 3; ++rep) {
        for (auto [at, note] : pings)
            addBell(m, rep * period + at, noteHz(note), 0.18, 0.18, 0.9);
    }
    ensureLength(m, 3 * period);
    // A soft pad whose partials complete whole cycles in one period.
    Mono pad(size_t(std::lround(3 * period * kRate)), 0.0f);
    for (double hz : {523.125, 659.375, 783.75}) {
        // Rounds to a whole number of cycles per period: 523.25 Hz would make 837.2 cycles in 1.6
        // s, so it becomes 837 / 1.6 = 523.125 Hz. The listed pitches already fit; the rounding
        // keeps the seam closed if they are edited.
        double f = std::round(hz * period) / period;
        for (size_t i = 0; i < pad.size(); ++i) {
            double t = double(i) / kRate;
            // One swell per period, between 0 and 1, so its level and slope also match at the
            // wrap.
            double swell = 0.5 + 0.5 * std::sin(2 * 3.14159265358979323846 * t / period);
            pad[i] += float(0.035 * swell * std::sin(2 * 3.14159265358979323846 * f * t));
        }
    }
    for (size_t i = 0; i < pad.size() && i < m.size(); ++i)
        m[i] += pad[i];
    m.resize(size_t(std::lround(3 * period * kRate)));
    reverb(m, {.wet = 0.35, .decay = 1.1});
    size_t n = size_t(std::lround(period * kRate));
    // The first period lacks the tails of earlier pings, so it serves as lead-in. One is enough
    // while the ring dies away within about a period; a much longer reverb decay would need more
    // repeats before the cut.
    Mono loop(m.begin() + long(n), m.begin() + long(2 * n));
    return loop;
}

namespace {

Mono hintShow() {
    return renderHintShimmer();
}

// Drops the reverb's inaudible tail (below -60 dB of the peak, keeping 20 ms) and fades the ends,
// so nothing clicks when the sound starts or its channel stops.
void trim(Mono& m, double fadeOut) {
    float top = 0;
    for (float s : m)
        top = std::max(top, std::abs(s));
    size_t last = m.size();
    // 0.001 of the peak is -60 dB. The comparison is strict, so in an all-zero buffer, where top
    // is 0, nothing counts as tail and the length stays.
    while (last > 0 && std::abs(m[last - 1]) < top * 0.001f)
        --last;
    // The min keeps the 20 ms margin from lengthening a sound that ends loud. The fade must come
    // after this cut, as it works on the new end.
    m.resize(std::min(m.size(), last + size_t(0.02 * kRate)));
    fadeEnds(m, 0.001, fadeOut);
}

} // namespace

Mono renderEffect(const EffectRecipe& recipe) {
    Mono m = recipe.render();
    // A name missing from the level table gets the effects' reference level, not an error.
    const double target = levels::effectLevel(recipe.file);
    if (recipe.loop) {
        // A gain only: a limiter would break the seam. The loop's level leaves room under the ceiling.
        scale(m, std::pow(10.0, (target - phoneLoudness(m)) / 20.0));
        float top = 0;
        for (float s : m)
            top = std::max(top, std::abs(s));
        // The fallback when the gain lifts a peak over the ceiling: the whole loop is scaled
        // again, so the seam holds but the loop ends up quieter than its target.
        if (top > levels::kCeiling) normalise(m, levels::kCeiling);
        return m;
    }
    // Trimmed first, so the loudness is measured on the faded sound that is kept. The loop
    // returned above and never gets here, so its fadeOut has no effect.
    trim(m, recipe.fadeOut);
    normaliseLoudness(m, target, levels::kCeiling);
    return m;
}

const std::vector<EffectRecipe>& effectRecipes() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Each name must match its entry in audio/levels.h exactly, or the sound loses its own level.
    static const std::vector<EffectRecipe> recipes = {
        {"click.wav", &click, 0.004},
        {"close.wav", &closeTap, 0.01},
        {"coinresult.wav", &coinResult, 0.05},
        {"countdown_1.wav", &countdownTick, 0.05},
        {"countdown_f.wav", &countdownFinal, 0.12},
        {"dailyalert.wav", &dailyAlert, 0.2},
        {"taperror.wav", &tapError, 0.04},
        {"levelcomplete.wav", &levelComplete, 0.25},
        {"levellose.wav", &levelLose, 0.2},
        {"logo.wav", &logo, 0.3},
        {"nextstart.wav", &nextStart, 0.15},
        {"setcomplete.wav", &setComplete, 0.3},
        {"tapright.wav", &tapRight, 0.05},
        {"hintshow.wav", &hintShow, 0, true},
    };
    return recipes;
}

} // namespace assetgen::audio
