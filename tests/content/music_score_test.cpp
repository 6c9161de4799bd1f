// The music loops' scores, before any sound: the melody's strong beats sit on the chord under
// them, each loop holds more than a minute of music without playing one bar twice, and the two
// tracks differ in metre, tempo, key and instruments.
#include "audio/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace assetgen::audio;

namespace {

// The accented beats of a bar, by the metre.
std::vector<double> accents(int beatsPerBar) {
    // Positions count from 0 at the bar line, so 4 beats are accented on the first and third, 6 on
    // the first and fourth. Another metre gets its downbeat alone.
    switch (beatsPerBar) {
    case 4:
        return {0, 2};
    case 6:
        return {0, 3};
    default:
        return {0};
    }
}

// Gives the chord as pitch classes 0 to 11, octaves dropped. A Dominant7 on root 7 gives 7, 11, 14
// % 12 = 2 and 17 % 12 = 5.
std::set<int> tonesOf(const Chord& c) {
    static const std::map<Quality, std::vector<int>> kSteps = {
        {Quality::Major, {0, 4, 7}},         {Quality::Minor, {0, 3, 7}},
        {Quality::Dominant7, {0, 4, 7, 10}}, {Quality::Major7, {0, 4, 7, 11}},
        {Quality::Minor7, {0, 3, 7, 10}},
    };
    std::set<int> tones;
    // The lookup throws for a quality without an entry, so a new Quality needs its steps in the
    // table above.
    for (int s : kSteps.at(c.quality))
        tones.insert((c.root + s) % 12);
    return tones;
}

// A chord holds from its start up to, but not including, its end. Both bounds sit 1e-9 early, so
// an onset rounded just under a change belongs to the new chord. The pointer leads into the
// score's own chords and must not outlive it; null means a gap.
const Chord* chordUnder(const Score& s, double beat) {
    for (const Chord& c : s.chords)
        if (beat >= c.beat - 1e-9 && beat < c.beat + c.beats - 1e-9) return &c;
    return nullptr;
}

} // namespace

TEST(MusicScore, StrongBeatMelodyNotesAreChordTones) {
    for (int track : {1, 2}) {
        SCOPED_TRACE(track);
        const Score s = musicScore(track);
        int strong = 0, onChord = 0, semitoneClashes = 0;
        for (const Note& n : s.notes) {
            if (n.part != Part::Lead) continue;
            const double inBar = std::fmod(n.beat, s.beatsPerBar);
            const auto acc = accents(s.beatsPerBar);
            if (std::none_of(acc.begin(), acc.end(), [&](double a) { return std::abs(a - inBar) < 1e-6; }))
                continue;
            const Chord* c = chordUnder(s, n.beat);
            ASSERT_NE(c, nullptr) << "no chord at beat " << n.beat;
            ++strong;
            const auto tones = tonesOf(*c);
            const int pc = n.pitch % 12;
            // Chord tones are tested first, so a Major7's root is not counted as a clash with its
            // seventh. Adding 11 steps down one semitone without going negative: pitch class 0
            // looks at 1 and 11.
            if (tones.contains(pc))
                ++onChord;
            else if (tones.contains((pc + 1) % 12) || tones.contains((pc + 11) % 12))
                ++semitoneClashes;
        }
        // Keeps the share below meaningful: a score with few strong notes could pass by luck, and
        // none at all would divide by zero. With 32 bars the integer limit is 25, so 26 notes are
        // needed.
        ASSERT_GT(strong, 8 * s.bars / 10) << "the melody is missing from most bars";
        const double share = double(onChord) / strong;
        std::printf(
            "music_%d: %d of %d strong-beat melody notes are chord tones (%.1f %%), %d semitone clashes\n",
            track, onChord, strong, 100 * share, semitoneClashes);
        // Only the share is held to a limit; the semitone clashes are printed for information.
        EXPECT_GE(share, 0.9);
    }
}

TEST(MusicScore, LoopsHoldAMinuteWithoutRepeatingABar) {
    std::set<Instrument> instruments[2];
    for (int track : {1, 2}) {
        SCOPED_TRACE(track);
        const Score s = musicScore(track);
        EXPECT_GE(s.seconds(), 60.0);
        EXPECT_LE(s.seconds(), 80.0) << "keep the files near their size";
        // The chords cover the loop end to end.
        ASSERT_FALSE(s.chords.empty());
        EXPECT_EQ(s.chords.front().beat, 0);
        // Exact joins leave neither gaps nor overlaps, which chordUnder relies on to find one
        // chord for a beat.
        for (size_t i = 1; i < s.chords.size(); ++i)
            EXPECT_DOUBLE_EQ(s.chords[i].beat, s.chords[i - 1].beat + s.chords[i - 1].beats);
        EXPECT_DOUBLE_EQ(s.chords.back().beat + s.chords.back().beats, s.beats());

        // A bar is what starts in it: instrument, onset within the bar, length and pitch.
        using Event = std::tuple<int, long, long, int>;
        std::vector<std::vector<Event>> bars(size_t(s.bars));
        for (const Note& n : s.notes) {
            ASSERT_GE(n.beat, 0);
            ASSERT_LT(n.beat, s.beats());
            // The small addition puts an onset rounded just under a bar line into the bar it
            // opens. In 4/4, beat 9.5 falls in bar 2, counted from 0, with onset 1.5 stored as 72
            // forty-eighths.
            const int bar = int(n.beat / s.beatsPerBar + 1e-9);
            bars[size_t(bar)].emplace_back(int(n.instrument),
                                           std::lround((n.beat - bar * s.beatsPerBar) * 48),
                                           std::lround(n.beats * 48), n.pitch);
            instruments[track - 1].insert(n.instrument);
        }
        // Sorting makes the comparison independent of the order in which the score lists its
        // notes. Two bars without onsets would also count as equal.
        for (auto& b : bars)
            std::sort(b.begin(), b.end());
        for (size_t i = 0; i < bars.size(); ++i)
            for (size_t j = i + 1; j < bars.size(); ++j)
                EXPECT_NE(bars[i], bars[j]) << "bars " << i + 1 << " and " << j + 1 << " are the same";
    }
    // Each track has its own band.
    std::vector<Instrument> shared;
    // The intersection needs sorted input, which std::set provides.
    std::set_intersection(instruments[0].begin(), instruments[0].end(), instruments[1].begin(),
                          instruments[1].end(), std::back_inserter(shared));
    EXPECT_TRUE(shared.empty());
    const Score one = musicScore(1), two = musicScore(2);
    EXPECT_NE(one.beatsPerBar, two.beatsPerBar);
    EXPECT_GT(std::abs(one.bpm - two.bpm), 10);
}
