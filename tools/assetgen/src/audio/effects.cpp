#include "audio/effects.h"

#include "core/rng.h"

#include <algorithm>
#include <cmath>

namespace assetgen::audio {

namespace {

// Every effect ends with a short fade so nothing clicks when the channel stops.
Mono finish(Mono m, double peak, double fadeOut = 0.01) {
    // Drop the reverb's inaudible tail (below -60 dB of the peak), keeping 20 ms.
    float top = 0;
    for (float s : m)
        top = std::max(top, std::abs(s));
    size_t last = m.size();
    while (last > 0 && std::abs(m[last - 1]) < top * 0.001f)
        --last;
    m.resize(std::min(m.size(), last + size_t(0.02 * kRate)));
    fadeEnds(m, 0.001, fadeOut);
    normalise(m, peak);
    return m;
}

Mono click() {
    Mono m;
    addTone(m, {.length = 0.035,
                .hz = 1500,
                .hzEnd = 900,
                .gain = 0.6,
                .env = {.attack = 0.0008, .decay = 0.007, .sustain = 0, .release = 0.008}});
    addNoise(m, {.length = 0.012,
                 .gain = 0.25,
                 .lowHz = 3000,
                 .highHz = 6000,
                 .env = {.attack = 0.0005, .decay = 0.003, .sustain = 0, .release = 0.004},
                 .seed = 11});
    return finish(m, 0.7, 0.004);
}

Mono closeTap() {
    Mono m;
    addTone(m, {.length = 0.09,
                .hz = 900,
                .hzEnd = 700,
                .wave = Wave::Triangle,
                .gain = 0.5,
                .env = {.attack = 0.002, .decay = 0.04, .sustain = 0.2, .release = 0.03}});
    addTone(m, {.start = 0.07,
                .length = 0.14,
                .hz = 620,
                .hzEnd = 420,
                .wave = Wave::Triangle,
                .gain = 0.5,
                .env = {.attack = 0.002, .decay = 0.05, .sustain = 0.1, .release = 0.05}});
    return finish(m, 0.65);
}

Mono coinResult() {
    Mono m;
    addTone(m, {.length = 0.075,
                .hz = noteHz(83),
                .wave = Wave::Square,
                .gain = 0.35,
                .env = {.attack = 0.001, .release = 0.01},
                .brightness = 0.5});
    addTone(m, {.start = 0.07,
                .length = 0.38,
                .hz = noteHz(88),
                .wave = Wave::Square,
                .gain = 0.35,
                .env = {.attack = 0.001, .decay = 0.12, .sustain = 0, .release = 0.08},
                .brightness = 0.5});
    addBell(m, 0.07, noteHz(100), 0.08, 0.15);
    reverb(m, 0.12, 0.2);
    return finish(m, 0.6, 0.05);
}

Mono countdownTick() {
    Mono m;
    addTone(m, {.length = 0.22,
                .hz = 1046.5,
                .gain = 0.6,
                .env = {.attack = 0.002, .decay = 0.06, .sustain = 0, .release = 0.05}});
    addTone(m, {.length = 0.08,
                .hz = 2617,
                .gain = 0.15,
                .env = {.attack = 0.001, .decay = 0.015, .sustain = 0, .release = 0.02}});
    reverb(m, 0.1, 0.2);
    return finish(m, 0.75, 0.05);
}

Mono countdownFinal() {
    Mono m;
    addBell(m, 0.0, noteHz(84), 0.5, 0.35);
    addBell(m, 0.0, noteHz(91), 0.3, 0.35);
    addBell(m, 0.12, noteHz(96), 0.35, 0.45);
    reverb(m, 0.2, 0.35);
    return finish(m, 0.8, 0.12);
}

Mono dailyAlert() {
    Mono m;
    const double notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        addBell(m, 0.11 * i, noteHz(notes[i]), 0.35, 0.55);
    addTone(m, {.start = 0.0,
                .length = 1.0,
                .hz = noteHz(72),
                .wave = Wave::Triangle,
                .gain = 0.12,
                .env = {.attack = 0.05, .decay = 0.4, .sustain = 0, .release = 0.3}});
    reverb(m, 0.3, 0.5);
    return finish(m, 0.8, 0.2);
}

Mono tapError() {
    Mono m;
    addTone(m, {.length = 0.26,
                .hz = 160,
                .hzEnd = 115,
                .wave = Wave::Square,
                .gain = 0.4,
                .env = {.attack = 0.004, .decay = 0.2, .sustain = 0.3, .release = 0.06},
                .brightness = 0.15});
    addTone(m, {.length = 0.26,
                .hz = 168,
                .hzEnd = 119,
                .wave = Wave::Saw,
                .gain = 0.25,
                .env = {.attack = 0.004, .decay = 0.2, .sustain = 0.3, .release = 0.06},
                .brightness = 0.12});
    return finish(m, 0.6, 0.04);
}

Mono levelComplete() {
    Mono m;
    const double run[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        addPluck(m, 0.1 * i, noteHz(run[i]), 0.4, 0.25);
        addBell(m, 0.1 * i, noteHz(run[i] + 12), 0.12, 0.3);
    }
    for (double n : {72.0, 76.0, 79.0, 84.0, 88.0})
        addPluck(m, 0.45, noteHz(n), 0.28, 0.6, 1.4);
    addBell(m, 0.45, noteHz(96), 0.25, 0.7);
    addBell(m, 0.62, noteHz(100), 0.15, 0.6);
    addBell(m, 0.78, noteHz(103), 0.12, 0.6);
    reverb(m, 0.28, 0.55);
    return finish(m, 0.85, 0.25);
}

Mono levelLose() {
    Mono m;
    const double notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) {
        addTone(m, {.start = 0.28 * i,
                    .length = 0.3,
                    .hz = noteHz(notes[i]),
                    .wave = Wave::Triangle,
                    .gain = 0.45,
                    .env = {.attack = 0.01, .decay = 0.2, .sustain = 0.5, .release = 0.08}});
    }
    addTone(m, {.start = 0.84,
                .length = 0.9,
                .hz = noteHz(64),
                .hzEnd = noteHz(63),
                .wave = Wave::Triangle,
                .gain = 0.45,
                .env = {.attack = 0.01, .decay = 0.5, .sustain = 0.3, .release = 0.3},
                .vibratoHz = 5.5,
                .vibratoDepth = 0.25});
    addTone(m, {.start = 0.84,
                .length = 0.9,
                .hz = noteHz(52),
                .wave = Wave::Sine,
                .gain = 0.25,
                .env = {.attack = 0.02, .decay = 0.5, .sustain = 0.2, .release = 0.3}});
    reverb(m, 0.2, 0.4);
    return finish(m, 0.75, 0.2);
}

Mono logo() {
    Mono m;
    // A rising pentatonic sparkle over a soft chord.
    const double scale[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < 12; ++i) {
        double n = 79 + 12 * (i / 5) + scale[i % 5];
        addBell(m, 0.045 * i, noteHz(n), 0.16 + 0.01 * i, 0.3);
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
                 .gain = 0.06,
                 .lowHz = 1,
                 .highHz = 9000,
                 .sweepFrom = 0.2,
                 .env = {.attack = 0.3, .release = 0.3},
                 .seed = 5});
    reverb(m, 0.35, 0.6);
    return finish(m, 0.8, 0.3);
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
    addPluck(m, 0.28, noteHz(79), 0.4, 0.2);
    addPluck(m, 0.36, noteHz(86), 0.3, 0.25);
    reverb(m, 0.2, 0.35);
    return finish(m, 0.7, 0.15);
}

Mono setComplete() {
    Mono m;
    // A short fanfare: da-da-da-daaa, then a bright chord.
    struct Hit {
        double at, len, note;
    };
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
    addBell(m, 1.4, noteHz(96), 0.2, 0.8);
    addBell(m, 1.6, noteHz(100), 0.12, 0.7);
    reverb(m, 0.3, 0.55);
    return finish(m, 0.85, 0.3);
}

Mono tapRight() {
    Mono m;
    addBell(m, 0.0, noteHz(88), 0.45, 0.25);
    addBell(m, 0.08, noteHz(93), 0.45, 0.35);
    addTone(m, {.length = 0.3,
                .hz = noteHz(76),
                .wave = Wave::Triangle,
                .gain = 0.12,
                .env = {.attack = 0.003, .decay = 0.1, .sustain = 0, .release = 0.08}});
    reverb(m, 0.18, 0.3);
    return finish(m, 0.75, 0.1);
}

Mono hintShow() {
    return renderHintShimmer();
}

} // namespace

Mono renderHintShimmer() {
    // A periodic pattern rendered three times through the reverb; the middle period is the
    // steady state, so its end runs into its start without a seam.
    constexpr double period = 1.6;
    Mono m;
    Rng rng(0x5eed);
    const double notes[] = {84, 86, 88, 91, 93, 96, 98, 100};
    std::vector<std::pair<double, double>> pings;
    for (int i = 0; i < 10; ++i)
        pings.push_back({period * i / 10.0 + rng.uniform(0, 0.04), notes[rng.range(0, 7)]});
    for (int rep = 0; rep < 3; ++rep) {
        for (auto [at, note] : pings)
            addBell(m, rep * period + at, noteHz(note), 0.18, 0.18);
    }
    ensureLength(m, 3 * period);
    // A soft pad whose partials complete whole cycles in one period.
    Mono pad(size_t(std::lround(3 * period * kRate)), 0.0f);
    for (double hz : {523.125, 659.375, 783.75}) {
        double f = std::round(hz * period) / period;
        for (size_t i = 0; i < pad.size(); ++i) {
            double t = double(i) / kRate;
            double swell = 0.5 + 0.5 * std::sin(2 * 3.14159265358979323846 * t / period);
            pad[i] += float(0.035 * swell * std::sin(2 * 3.14159265358979323846 * f * t));
        }
    }
    for (size_t i = 0; i < pad.size() && i < m.size(); ++i)
        m[i] += pad[i];
    m.resize(size_t(std::lround(3 * period * kRate)));
    reverb(m, 0.35, 0.45);
    size_t n = size_t(std::lround(period * kRate));
    Mono loop(m.begin() + long(n), m.begin() + long(2 * n));
    normalise(loop, 0.6);
    return loop;
}

const std::vector<EffectRecipe>& effectRecipes() {
    static const std::vector<EffectRecipe> recipes = {
        {"click.wav", &click},
        {"close.wav", &closeTap},
        {"coinresult.wav", &coinResult},
        {"countdown_1.wav", &countdownTick},
        {"countdown_f.wav", &countdownFinal},
        {"dailyalert.wav", &dailyAlert},
        {"taperror.wav", &tapError},
        {"levelcomplete.wav", &levelComplete},
        {"levellose.wav", &levelLose},
        {"logo.wav", &logo},
        {"nextstart.wav", &nextStart},
        {"setcomplete.wav", &setComplete},
        {"tapright.wav", &tapRight},
        {"hintshow.wav", &hintShow},
    };
    return recipes;
}

} // namespace assetgen::audio
