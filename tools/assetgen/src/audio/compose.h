// compose.h — the composer's tools for the music loops: keys and scales bent to the chord under
// them, chord voicings led smoothly from one chord to the next, and a melody writer whose strong
// beats and long notes sit on the chord under them, with passing and neighbour tones between.
#pragma once

#include "audio/score.h"
#include "core/rng.h"

#include <optional>
#include <vector>

namespace assetgen::audio::compose {

struct Key {
    int tonic = 0; // pitch class
    bool minor = false;
};

// The key's scale as pitch classes, with any note a semitone from a chord tone outside the scale
// giving way to that tone (G sharp over E major in A minor).
std::vector<int> scaleFor(const Key& key, const Chord& chord);

bool contains(const std::vector<int>& pitchClasses, int pitch);

// The chord's tones within [low, high], ascending.
std::vector<int> chordPitches(const Chord& chord, int low, int high);

// The `voices` chord tones within [low, high] that move least from `previous` (all different
// pitches, the chord's root and third always among them).
std::vector<int> voiceLead(const std::vector<int>& previous, const Chord& chord, int low, int high,
                           int voices);

// The chord tone nearest `pitch` within [low, high] (ties: the lower).
int nearestChordTone(int pitch, const Chord& chord, int low, int high);

struct Cell {
    double at = 0, len = 1; // beats from the bar's start
};
using Rhythm = std::vector<Cell>;

struct MelodySpec {
    int low = 60, high = 84, centre = 72; // MIDI
    std::vector<Rhythm> rhythms;          // bars inside a phrase
    std::vector<Rhythm> cadences;         // a phrase's last bar
    Rhythm lastBar;                       // the section's last bar, when given (a lead-in)
    int phraseBars = 4;
    double longNote = 1.0; // notes at least this long (beats) are chord tones wherever they start
    Part part = Part::Lead;
    Instrument instrument = Instrument::Flute;
    double velocity = 0.8;
};

// Writes one melodic line section by section, then fills the notes between the chord tones,
// the last bar leading into the first.
class MelodyWriter {
public:
    MelodyWriter(const Score& score, Key key, Rng& rng) : score_(score), key_(key), rng_(rng) {}
    void section(int firstBar, int bars, const MelodySpec& shape);
    std::vector<Note> finish();

private:
    struct Slot {
        double beat = 0, len = 0;
        bool anchor = false; // on a strong beat, or long: a chord tone
        int pitch = -1;
        size_t shape = 0; // index into specs_
    };
    int pickAnchor(const Slot& slot, double target, int previous, int cadence);
    int fillPassing(const Slot& slot, int previous, int next);

    const Score& score_;
    Key key_;
    Rng& rng_;
    std::vector<MelodySpec> specs_;
    std::vector<Slot> slots_;
    int last_ = -1; // the last anchor's pitch
};

} // namespace assetgen::audio::compose
