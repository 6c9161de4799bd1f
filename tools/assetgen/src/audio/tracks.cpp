// tracks.cpp — the two music loops as scores.
//
// music_1: C major, 4/4 at 105 beats a minute, bright and bouncy: a flute melody (a marimba one in
// the middle section), electric-piano comping, a finger bass with walking approach notes, kick,
// rim and shaker. music_2: A minor, a waltz in 3/4 at 126, warm: a clarinet melody (a music box in
// the middle), a rolling harp, a string pad, pizzicato bass and brushed percussion.
//
// Both end on G: into their own first chord (C, or A minor) and into the other track's (the
// game plays them in turn) that is a cadence either way. Sections repeat chords but not bars.
#include "audio/compose.h"

#include <algorithm>
#include <cmath>

namespace assetgen::audio {

namespace {

using compose::Cell;
using compose::MelodySpec;
using compose::Rhythm;

// Semitones above C. Roots and tonics are stored this way, without an octave; pitchIn gives them
// one.
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9;

// Each chord starts at the number of chords already in the score times `beatsEach`, so the score
// must start with none and the list leaves no gaps: with 4 beats each, the fifth chord starts at
// beat 16.
void addChords(Score& s, const std::vector<std::pair<int, Quality>>& chords, double beatsEach) {
    for (const auto& [root, quality] : chords)
        s.chords.push_back({.beat = double(s.chords.size()) * beatsEach,
                            .beats = beatsEach,
                            .root = root,
                            .quality = quality});
}

// The pitch of pitch class `pc` within [low, low + 11].
int pitchIn(int pc, int low) {
    // C++ keeps the sign of the dividend in %, so the + 12 and second % bring the offset into
    // 0..11. For pc 0 and low 40: -40 % 12 is -4, plus 12 is 8, giving pitch 48.
    return low + ((pc - low) % 12 + 12) % 12;
}

void add(Score& s, double beat, double beats, int pitch, double velocity, Part part, Instrument instrument) {
    s.notes.push_back({.beat = beat,
                       .beats = beats,
                       .pitch = pitch,
                       .velocity = velocity,
                       .part = part,
                       .instrument = instrument});
}

// Each hit gets pitch 0 and a quarter-beat length, so hits differ only in beat, instrument and
// velocity.
void drum(Score& s, double beat, Instrument instrument, double velocity) {
    add(s, beat, 0.25, 0, velocity, Part::Drums, instrument);
}

// A step of the scale below `pitch` (for a bass note leading into the next root).
int stepBelow(int pitch, const compose::Key& key, const Chord& chord) {
    // The scale is that of the chord sounding now, not of the one being approached. The search
    // starts at pitch - 1, so the result is strictly lower, and it has no floor: the scale must
    // contain at least one pitch class or the loop does not end.
    const auto scale = compose::scaleFor(key, chord);
    for (int p = pitch - 1;; --p)
        if (compose::contains(scale, p)) return p;
}

// 28 bars of 4 beats make 112 beats, which is 64 seconds at 105 beats a minute. Harmony and melody
// are laid down first, then one pass over the bars adds the accompaniment to fit.
Score sunnyLoop() {
    Score s{.bpm = 105, .beatsPerBar = 4, .strongBeats = {0, 2}, .bars = 28};
    const compose::Key key{.tonic = C, .minor = false};
    using Q = Quality;
    // One chord per bar, so the list must hold exactly `bars` entries. Its section breaks fall at
    // bars 8, 16 and 24, the same bars used by the melody sections and by the flags in the bar
    // loop; move one and the others must follow.
    addChords(s,
              {// A
               {C, Q::Major},
               {A, Q::Minor},
               {F, Q::Major},
               {G, Q::Major},
               {C, Q::Major},
               {E, Q::Minor},
               {F, Q::Major},
               {G, Q::Major},
               // B
               {F, Q::Major},
               {G, Q::Major},
               {E, Q::Minor},
               {A, Q::Minor},
               {D, Q::Minor7},
               {G, Q::Major},
               {C, Q::Major7},
               {G, Q::Major},
               // A'
               {C, Q::Major},
               {A, Q::Minor},
               {F, Q::Major},
               {G, Q::Major},
               {C, Q::Major},
               {E, Q::Minor},
               {D, Q::Minor7},
               {G, Q::Major},
               // turnaround
               {F, Q::Major},
               {G, Q::Major},
               {A, Q::Minor},
               {G, Q::Major}},
              4);
    // A constant seed, so the melody's random choices repeat from run to run.
    Rng rng(0x5011);

    // Each cell is a start and a length in beats within the bar. Gaps between cells are rests: the
    // fourth rhythm is silent from 1 to 1.5, and the fifth leaves out the downbeat.
    const std::vector<Rhythm> fluteBars = {
        {{0, 1}, {1, .5}, {1.5, .5}, {2, 1.5}, {3.5, .5}},
        {{0, 1.5}, {1.5, .5}, {2, 1}, {3, 1}},
        {{0, .5}, {.5, .5}, {1, 1}, {2, .5}, {2.5, .5}, {3, 1}},
        {{0, 1}, {1.5, .5}, {2, 1}, {3, .5}, {3.5, .5}},
        {{.5, .5}, {1, .5}, {1.5, .5}, {2, 1.5}, {3.5, .5}},
    };
    // The first two stop early, at beats 3 and 3.5, which leaves room for a breath; the third
    // fills the bar with a run towards the next one.
    const std::vector<Rhythm> fluteCadences = {
        {{0, 3}},
        {{0, 1}, {1, 2.5}},
        {{0, 2}, {2.5, .5}, {3, .5}, {3.5, .5}},
    };
    // Unlike the flute's, these rhythms all fill their four beats without a rest.
    const std::vector<Rhythm> marimbaBars = {
        {{0, .5}, {.5, .5}, {1, .5}, {1.5, .5}, {2, 1}, {3, .5}, {3.5, .5}},
        {{0, .5}, {.5, .5}, {1, 1}, {2, .5}, {2.5, .5}, {3, .5}, {3.5, .5}},
        {{0, 1}, {1, .5}, {1.5, .5}, {2, .5}, {2.5, .5}, {3, 1}},
    };
    const std::vector<Rhythm> marimbaCadences = {
        {{0, .5}, {.5, .5}, {1, 1}, {2, 2}},
        {{0, 1}, {1, .5}, {1.5, .5}, {2, 2}},
    };
    // The chords are already in the score when the writer is built from it. The sections are then
    // written in playing order, and their notes join the score only after finish().
    compose::MelodyWriter lead(s, key, rng);
    MelodySpec flute;
    flute.low = 67, flute.high = 86, flute.centre = 76;
    flute.rhythms = fluteBars, flute.cadences = fluteCadences;
    flute.instrument = Instrument::Flute;
    // The later specs start as copies, so a change to the flute's settings reaches each field they
    // do not set again.
    MelodySpec marimba = flute;
    marimba.low = 69, marimba.high = 88, marimba.centre = 79;
    marimba.rhythms = marimbaBars, marimba.cadences = marimbaCadences;
    marimba.instrument = Instrument::Marimba, marimba.velocity = 0.75;
    MelodySpec again = flute;
    again.centre = 77;
    MelodySpec turnaround = flute; // its last bar runs on into the first
    turnaround.high = 84, turnaround.centre = 74;
    turnaround.lastBar = {{0, 1.5}, {1.5, .5}, {2, .5}, {2.5, .5}, {3, .5}, {3.5, .5}};
    // First bar and number of bars: 0-7, 8-15, 16-23 and 24-27, together the whole 28.
    lead.section(0, 8, flute);
    lead.section(8, 8, marimba);
    lead.section(16, 8, again);
    lead.section(24, 4, turnaround);
    for (const Note& n : lead.finish())
        s.notes.push_back(n);

    // Both carry over from bar to bar: each chord is voiced from the one before it, and the held
    // line moves on from its last pitch. The voicing is empty for the first bar, so that chord has
    // no predecessor to follow.
    std::vector<int> voicing;
    int counter = 67;
    for (int bar = 0; bar < s.bars; ++bar) {
        const double t = bar * 4.0;
        const Chord& chord = s.chordAt(t);
        // In the last bar this asks for beat 112, the end of the loop, so chordAt must have an
        // answer there too. The loop adds only notes, never chords, so a reference into the chord
        // list stays valid.
        const Chord& next = s.chordAt(t + 4);
        const bool b = bar >= 8 && bar < 16, a2 = bar >= 16 && bar < 24, turn = bar >= 24;

        // Electric piano: voice-led chords, comping by section.
        voicing =
            compose::voiceLead(voicing, chord, 59, 77,
                               chord.quality == Quality::Major || chord.quality == Quality::Minor ? 3 : 4);
        // The test for the last bar has to come before `turn`, which is also true for bar 27. Bars
        // 0-7 match none of the flags and take the final branch.
        std::vector<Cell> comp;
        if (b)
            comp = {{0, 2.5}, {2.5, 1.5}};
        else if (a2)
            comp = {{0, 1}, {1.5, .5}, {2, 1}, {3.5, .5}};
        else if (bar == s.bars - 1)
            comp = {{0, 1.5}, {1.5, 2.5}};
        else if (turn)
            comp = {{.5, .5}, {1.5, .5}, {2.5, .5}, {3.5, .5}};
        else
            comp = {{0, 1.5}, {1.5, .5}, {2.5, 1.5}};
        for (const Cell& c : comp)
            for (int p : voicing)
                add(s, t + c.at, c.len, p, c.at == 0 ? 0.55 : 0.45, Part::Keys, Instrument::ElectricPiano);

        // Middle section: the flute holds guide tones under the marimba.
        if (b) {
            // Aims a semitone up on the first half and a semitone down on the second, so the line
            // hovers instead of drifting to an end of its range. From 67 over F major the target
            // is 68 and the nearest chord tone is 69.
            for (double half : {0.0, 2.0}) {
                counter = compose::nearestChordTone(counter + (half == 0 ? 1 : -1), chord, 62, 74);
                add(s, t + half, 2, counter, 0.5, Part::Counter, Instrument::Flute);
            }
        }
        // Third section: a marimba arpeggio over the flute.
        if (a2) {
            const auto tones = compose::chordPitches(chord, 72, 91);
            // Indices into `tones`, one per eighth note; even bars take the first row and odd bars
            // the second.
            static constexpr int patterns[2][8] = {{0, 1, 2, 1, 3, 2, 1, 2}, {0, 2, 1, 3, 2, 4, 3, 1}};
            for (int e = 0; e < 8; ++e) {
                // A chord with too few tones in the range repeats its last one instead of reading
                // past the end. At least one tone is needed, as an empty list would give index -1.
                const int i = std::min(patterns[bar % 2][e], int(tones.size()) - 1);
                add(s, t + e * 0.5, 0.5, tones[size_t(i)], e % 2 == 0 ? 0.42 : 0.32, Part::Arp,
                    Instrument::Marimba);
            }
        }

        // Finger bass, leading into the next bar's root.
        const int root = pitchIn(chord.root, 36), fifth = root + 7, octave = root + 12;
        // From C to A minor, the next root is 45; in the C major scale 44 is skipped and the
        // approach is 43. The bass patterns below all place this note on the last eighth, directly
        // before the root it leads to.
        const int approach = stepBelow(pitchIn(next.root, 36), key, chord);
        auto bass = [&](double at, double len, int pitch, double v) {
            add(s, t + at, len, pitch, v, Part::Bass, Instrument::FingerBass);
        };
        if (b) {
            // The notes last 0.45 of their 0.5 beats, so a small gap separates each from the next.
            const int line[8] = {root, root, octave, root, fifth, root, octave, approach};
            for (int e = 0; e < 8; ++e)
                bass(e * 0.5, 0.45, line[e], e % 2 == 0 ? 0.8 : 0.6);
        } else if (turn) {
            bass(0, 2, root, 0.85);
            bass(2, 1.5, fifth, 0.7);
            bass(3.5, 0.5, approach, 0.65);
        } else if (a2) {
            bass(0, 1, root, 0.85);
            bass(1, 0.5, root, 0.6);
            bass(1.5, 1, fifth, 0.7);
            bass(2.5, 0.5, root, 0.6);
            bass(3, 0.5, octave, 0.65);
            bass(3.5, 0.5, approach, 0.65);
        } else {
            bass(0, 1.5, root, 0.85);
            bass(1.5, 0.5, root, 0.6);
            bass(2, 1, fifth, 0.7);
            bass(3, 0.5, octave, 0.6);
            bass(3.5, 0.5, approach, 0.65);
        }

        // Drums.
        drum(s, t, Instrument::Kick, 0.9);
        // The middle section moves the second kick off beat 2 to the half-beats around it.
        // Elsewhere it stays on beat 2, with a lighter extra kick in odd bars until the
        // turnaround.
        if (b) {
            drum(s, t + 1.5, Instrument::Kick, 0.6);
            drum(s, t + 2.5, Instrument::Kick, 0.7);
        } else {
            drum(s, t + 2, Instrument::Kick, 0.75);
            if (bar % 2 == 1 && !turn) drum(s, t + 2.5, Instrument::Kick, 0.5);
        }
        drum(s, t + 1, Instrument::Rim, 0.7);
        drum(s, t + 3, Instrument::Rim, 0.75);
        if (b && bar % 2 == 1) drum(s, t + 3.75, Instrument::Rim, 0.3);
        // Sixteenths in the middle section, eighths elsewhere: 16 or 8 hits a bar. Both steps are
        // exact in binary, so no rounding error builds up.
        const double step = b ? 0.25 : 0.5;
        for (double at = 0; at < 4 - 1e-9; at += step) {
            // True only for the half-beat. The window around 0.5 shuts out the sixteenths at 0.25
            // and 0.75, so the accent stays on the offbeat eighth at either step.
            const bool off = std::fmod(at, 1.0) > 0.4 && std::fmod(at, 1.0) < 0.6;
            drum(s, t + at, Instrument::Shaker, b ? (off ? 0.35 : 0.22) : (off ? 0.5 : 0.32));
        }
        if (a2 && bar % 2 == 1) drum(s, t + 3.5, Instrument::OpenHat, 0.45);
        // Four sixteenths from beat 3, growing in velocity: 0.5, 0.62, 0.74, 0.86.
        if (bar == s.bars - 1) // a fill into the first bar
            for (int k = 0; k < 4; ++k)
                drum(s, t + 3 + 0.25 * k, Instrument::Rim, 0.5 + 0.12 * k);
    }
    return s;
}

// 44 bars of 3 beats make 132 beats, about 63 seconds at 126 beats a minute. The steps run in the
// same order as in sunnyLoop, but the harmony moves at half the pace, one chord to two bars.
Score waltzLoop() {
    Score s{.bpm = 126, .beatsPerBar = 3, .strongBeats = {0}, .bars = 44};
    const compose::Key key{.tonic = A, .minor = true};
    using Q = Quality;
    // 22 chords of 6 beats cover the 44 bars. Eight chords therefore fill 16 bars, which puts the
    // section breaks at bars 16 and 32.
    addChords(s,
              {// A
               {A, Q::Minor},
               {F, Q::Major},
               {C, Q::Major},
               {G, Q::Major},
               {A, Q::Minor},
               {F, Q::Major},
               {D, Q::Minor},
               {E, Q::Major},
               // B
               {F, Q::Major},
               {G, Q::Major},
               {E, Q::Minor},
               {A, Q::Minor},
               {D, Q::Minor},
               {G, Q::Major},
               {C, Q::Major},
               {E, Q::Major},
               // A'
               {A, Q::Minor},
               {F, Q::Major7},
               {C, Q::Major},
               {E, Q::Minor},
               {D, Q::Minor7},
               {G, Q::Major}},
              6);
    Rng rng(0x3a17);

    // All the rhythms of this piece fill their three beats, so the melody's rests cannot come from
    // these tables.
    const std::vector<Rhythm> clarinetBars = {
        {{0, 2}, {2, 1}},         {{0, 1.5}, {1.5, .5}, {2, 1}},
        {{0, 1}, {1, 1}, {2, 1}}, {{0, 1}, {1, .5}, {1.5, .5}, {2, 1}},
        {{0, 2.5}, {2.5, .5}},
    };
    const std::vector<Rhythm> clarinetCadences = {{{0, 3}}, {{0, 2}, {2, 1}}, {{0, 2.5}, {2.5, .5}}};
    const std::vector<Rhythm> musicBoxBars = {
        {{0, 1}, {1, .5}, {1.5, .5}, {2, .5}, {2.5, .5}},
        {{0, .5}, {.5, .5}, {1, 1}, {2, 1}},
        {{0, 1.5}, {1.5, .5}, {2, .5}, {2.5, .5}},
    };
    const std::vector<Rhythm> musicBoxCadences = {{{0, 2}, {2, 1}}, {{0, 3}}};
    compose::MelodyWriter lead(s, key, rng);
    MelodySpec clarinet;
    clarinet.low = 62, clarinet.high = 81, clarinet.centre = 71;
    clarinet.rhythms = clarinetBars, clarinet.cadences = clarinetCadences;
    clarinet.longNote = 1.5;
    clarinet.instrument = Instrument::Clarinet, clarinet.velocity = 0.75;
    // Keeps the clarinet's `longNote` along with the other fields not set here.
    MelodySpec musicBox = clarinet;
    musicBox.low = 74, musicBox.high = 91, musicBox.centre = 83;
    musicBox.rhythms = musicBoxBars, musicBox.cadences = musicBoxCadences;
    musicBox.instrument = Instrument::MusicBox, musicBox.velocity = 0.7;
    MelodySpec closing = clarinet; // its last bar runs on into the first
    closing.centre = 72;
    closing.lastBar = {{0, 1.5}, {1.5, .5}, {2, .5}, {2.5, .5}};
    lead.section(0, 16, clarinet);
    lead.section(16, 16, musicBox);
    lead.section(32, 12, closing);
    for (const Note& n : lead.finish())
        s.notes.push_back(n);

    std::vector<int> voicing;
    int counter = 67;
    for (int bar = 0; bar < s.bars; ++bar) {
        const double t = bar * 3.0;
        const Chord& chord = s.chordAt(t);
        const bool first = bar % 2 == 0; // the first of the chord's two bars
        const bool b = bar >= 16 && bar < 32, a2 = bar >= 32;

        // Strings: one voice-led chord over both bars.
        if (first) {
            // The step from three voices to four comes at bar 16, where voiceLead is handed a
            // three-note chord to lead from.
            voicing = compose::voiceLead(voicing, chord, 52, 69, b || a2 ? 4 : 3);
            for (int p : voicing)
                add(s, t, 6, p, 0.5, Part::Keys, Instrument::Strings);
        }
        // Middle section: the clarinet holds guide tones under the music box.
        if (b) {
            // The second bar aims two semitones down, not one: from 69 over F major, one down
            // would settle on 69 again, while two lands midway between 65 and 69.
            counter = compose::nearestChordTone(counter + (first ? 1 : -2), chord, 60, 72);
            add(s, t, 3, counter, 0.45, Part::Counter, Instrument::Clarinet);
        }
        // Harp: rolling eighths over the two bars.
        // Under the melody: the clarinet sings around E5, the music box above it.
        const auto tones = compose::chordPitches(chord, 48, b ? 79 : 74);
        // Each pattern spans the chord's two bars: entries 0-5 serve the first bar and 6-11 the
        // second.
        static constexpr int rolling[12] = {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};
        static constexpr int broken[12] = {0, 2, 4, 3, 5, 4, 1, 3, 5, 4, 6, 5};
        static constexpr int rising[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5};
        const int* pattern = b ? broken : a2 ? rising : rolling;
        for (int e = 0; e < 6; ++e) {
            // Clamped as some chords have fewer tones than the patterns reach. E minor has six
            // between 48 and 74, so indices 6 to 8 of `rising` all play the top one, 71.
            const int i = std::min(pattern[(first ? 0 : 6) + e], int(tones.size()) - 1);
            // Two-beat notes started every half beat overlap, so up to four ring together. Those
            // late in a bar cross the barline, and in the last bar they run past beat 132.
            add(s, t + e * 0.5, 2, tones[size_t(i)], e == 0 ? 0.5 : 0.38, Part::Arp, Instrument::Harp);
        }
        // Pizzicato bass.
        const int root = pitchIn(chord.root, 40), fifth = root + 7 > 52 ? root - 5 : root + 7;
        // The root lies in 40..51. A fifth that would pass 52 is taken an octave lower: C at 48
        // gets 43 instead of 55, while A at 45 keeps 52.
        auto bass = [&](double at, double len, int pitch, double v) {
            add(s, t + at, len, pitch, v, Part::Bass, Instrument::Pizzicato);
        };
        if (b) {
            // The second bar jumps up an octave unless that passes 55: G goes from 43 to 55, but A
            // stays at 45 because 57 is too high.
            bass(0, 1, first ? root : root + 12 > 55 ? root : root + 12, 0.85);
            bass(2, 1, fifth, 0.6);
        } else if (a2) {
            bass(0, 2, first ? root : fifth, 0.85);
            if (!first) bass(2, 1, root, 0.6);
        } else {
            bass(0, 1.5, first ? root : fifth, 0.85);
        }
        // Percussion.
        if (first || b || a2) drum(s, t, Instrument::Boom, first ? 0.6 : 0.42);
        // The brush plays beats 1 and 2 and leaves the downbeat to the boom, which in the opening
        // section sounds only in the first bar of each chord.
        drum(s, t + 1, Instrument::Brush, 0.4);
        drum(s, t + 2, Instrument::Brush, 0.32);
        if (b && !first) drum(s, t + 2.5, Instrument::Brush, 0.22);
        // Every fourth bar is the start of every second chord.
        if ((b || a2) && bar % 4 == 0) drum(s, t, Instrument::Triangle, 0.3);
    }
    return s;
}

} // namespace

// Any number other than 2 gives the first loop.
Score musicScore(int track) {
    return track == 2 ? waltzLoop() : sunnyLoop();
}

} // namespace assetgen::audio
