// music.cpp — two calm background tracks: a pad, a bass line, an arpeggio, a light beat and a
// melody made from a seeded walk over the chord and scale tones. Each track starts and ends in
// silence, so the alternation of the two tracks has no click at the joins.
#include "audio/effects.h"

#include "core/rng.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen::audio {

namespace {

struct Chord {
    int root; // semitones above the key's root
    bool minor;
};

struct Style {
    int key; // MIDI note of the key's root (octave 4)
    double bpm;
    std::array<Chord, 4> progression;
    std::array<int, 8> arp; // indices into the chord's tones, one per eighth note
    int bars;               // bars of music before the closing chord
    std::uint64_t seed;
};

std::array<int, 4> chordTones(const Chord& c) {
    return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7, c.root + 12};
}

constexpr std::array<int, 7> kMajorScale{0, 2, 4, 5, 7, 9, 11};

int nearestScaleNote(int note, int key) {
    for (int d = 0; d < 12; ++d) {
        for (int s : {note - d, note + d}) {
            int rel = ((s - key) % 12 + 12) % 12;
            for (int m : kMajorScale)
                if (m == rel) return s;
        }
    }
    return note;
}

Stereo render(const Style& st) {
    const double beat = 60.0 / st.bpm;
    const double bar = 4 * beat;
    const double end = (st.bars + 2) * bar;
    Mono pad, bass, arp, melody, drums;
    for (Mono* m : {&pad, &bass, &arp, &melody, &drums})
        ensureLength(*m, end + 0.5);
    Rng rng(st.seed);

    // Two-bar melody phrases in the form A A B A, each a list of (eighth index, note or -1).
    auto makePhrase = [&](int startBar) {
        std::vector<int> notes(16, -1);
        int current = st.key + 12 + chordTones(st.progression[size_t(startBar % 4)])[0];
        for (int e = 0; e < 16; ++e) {
            const Chord& c = st.progression[size_t((startBar + e / 8) % 4)];
            bool strong = e % 4 == 0;
            if (!strong && rng.chance(0.45)) continue;
            if (strong) {
                auto tones = chordTones(c);
                int best = current, bestDist = 99;
                for (int t : tones) {
                    for (int oct : {0, 12}) {
                        int cand = st.key + t + oct;
                        int dist = std::abs(cand - current) + rng.range(0, 3);
                        if (cand >= st.key + 2 && cand <= st.key + 21 && dist < bestDist)
                            best = cand, bestDist = dist;
                    }
                }
                current = best;
            } else {
                current = nearestScaleNote(current + rng.range(-3, 3), st.key);
                current = std::clamp(current, st.key + 2, st.key + 21);
            }
            notes[size_t(e)] = current;
        }
        notes[15] = -1; // breathe at the end of a phrase
        return notes;
    };
    // Four phrases in a song form, so a minute of music does not repeat one tune.
    const std::vector<std::vector<int>> phrases = {makePhrase(0), makePhrase(2), makePhrase(0),
                                                   makePhrase(2)};
    const int form[] = {0, 0, 1, 0, 2, 3, 1, 0, 2, 0, 1, 0};

    for (int b = 0; b < st.bars; ++b) {
        const Chord& c = st.progression[size_t(b % 4)];
        auto tones = chordTones(c);
        double t0 = b * bar;
        bool lastBars = b >= st.bars - 2;
        // Pad: the triad, slow in and out, each bar overlapping the next.
        for (int i = 0; i < 3; ++i) {
            addTone(pad, {.start = t0,
                          .length = bar + 0.35,
                          .hz = noteHz(st.key + tones[size_t(i)]),
                          .wave = Wave::Triangle,
                          .gain = 0.075,
                          .env = {.attack = 0.45, .release = 0.6},
                          .brightness = 0.25});
        }
        // Bass from bar 2.
        if (b >= 2) {
            int root = st.key - 24 + c.root;
            addPluck(bass, t0, noteHz(root), 0.32, 0.5, beat * 1.9);
            addPluck(bass, t0 + 2 * beat, noteHz(root), 0.26, 0.45, beat * 1.4);
            addPluck(bass, t0 + 3.5 * beat, noteHz(root + 7), 0.18, 0.3, beat * 0.45);
        }
        // Arpeggio from bar 1.
        if (b >= 1) {
            for (int e = 0; e < 8; ++e) {
                int tone = tones[size_t(st.arp[size_t(e)])];
                addPluck(arp, t0 + e * beat / 2, noteHz(st.key + 12 + tone), e % 2 == 0 ? 0.11 : 0.08, 0.22,
                         beat * 0.9);
            }
        }
        // Beat from bar 2, resting in the last bars.
        if (b >= 2 && !lastBars) {
            addKick(drums, t0, 0.5);
            addKick(drums, t0 + 2 * beat, 0.42);
            if ((b / 8) % 2 == 1) addKick(drums, t0 + 2.5 * beat, 0.25);
            for (int e = 0; e < 8; ++e)
                addHat(drums, t0 + e * beat / 2, e % 2 == 0 ? 0.05 : 0.09,
                       st.seed * 131 + std::uint64_t(b * 8 + e));
            if (b % 4 == 3) // a little fill of sixteenths into the next phrase
                for (int e = 0; e < 4; ++e)
                    addHat(drums, t0 + 3 * beat + e * beat / 4, 0.05 + 0.015 * e,
                           st.seed * 977 + std::uint64_t(b * 4 + e));
        }
        // Melody from bar 4, in two-bar phrases.
        if (b >= 4 && b < st.bars - 2) {
            const auto& phrase = phrases[size_t(form[((b - 4) / 2) % std::size(form)])];
            int half = (b - 4) % 2;
            for (int e = 0; e < 8; ++e) {
                int note = phrase[size_t(half * 8 + e)];
                if (note < 0) continue;
                double at = t0 + e * beat / 2;
                addBell(melody, at, noteHz(note), 0.12, 0.35);
                addTone(melody, {.start = at,
                                 .length = beat * 0.9,
                                 .hz = noteHz(note),
                                 .wave = Wave::Triangle,
                                 .gain = 0.07,
                                 .env = {.attack = 0.01, .decay = 0.25, .sustain = 0.3, .release = 0.15},
                                 .brightness = 0.4});
            }
        }
    }
    // Closing chord on the tonic, ringing out into silence.
    double tEnd = st.bars * bar;
    for (int t : {0, 4, 7, 12}) {
        addTone(pad, {.start = tEnd,
                      .length = 2 * bar - 0.2,
                      .hz = noteHz(st.key + t),
                      .wave = Wave::Triangle,
                      .gain = 0.07,
                      .env = {.attack = 0.2, .decay = 1.2, .sustain = 0, .release = 1.5},
                      .brightness = 0.25});
        addPluck(arp, tEnd, noteHz(st.key + 12 + t), 0.1, 0.5, 2.0);
    }
    addPluck(bass, tEnd, noteHz(st.key - 24), 0.3, 0.8, 2.5);
    addBell(melody, tEnd, noteHz(st.key + 24), 0.1, 0.8);

    reverb(arp, 0.35, 0.5);
    reverb(melody, 0.4, 0.6);
    reverb(pad, 0.25, 0.6);
    Stereo out;
    mixPanned(out, pad, 0.0, 1.0);
    mixPanned(out, bass, 0.0, 1.0);
    mixPanned(out, arp, -0.35, 1.0);
    mixPanned(out, melody, 0.3, 1.0);
    mixPanned(out, drums, 0.1, 0.9);
    size_t n = size_t(std::lround(end * kRate));
    out.left.resize(n, 0.0f);
    out.right.resize(n, 0.0f);
    fadeEnds(out.left, 0.3, 1.5);
    fadeEnds(out.right, 0.3, 1.5);
    normalise(out, 0.85);
    return out;
}

} // namespace

Stereo renderMusic(int track) {
    if (track == 2) {
        // A minor-leaning loop: vi - IV - I - V in G, a little slower.
        return render({.key = 67,
                       .bpm = 92,
                       .progression = {{{9, true}, {5, false}, {0, false}, {7, false}}},
                       .arp = {0, 2, 1, 3, 2, 1, 3, 2},
                       .bars = 24,
                       .seed = 2});
    }
    // I - vi - IV - V in C.
    return render({.key = 60,
                   .bpm = 100,
                   .progression = {{{0, false}, {9, true}, {5, false}, {7, false}}},
                   .arp = {0, 1, 2, 3, 2, 1, 2, 1},
                   .bars = 26,
                   .seed = 1});
}

} // namespace assetgen::audio
