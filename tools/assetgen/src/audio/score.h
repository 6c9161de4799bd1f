// score.h — the notes of the two music loops, before any sound is made: the metre, the chords,
// and every note of every part on a grid of beats. music.cpp plays a score; the content tests
// read it to check the harmony (melody notes on strong beats are chord tones) and that no bar of a
// loop repeats another.
//
// A score is a loop: its last bar leads into its first, and notes that ring past the end sound on
// over the start.
#pragma once

#include <vector>

namespace assetgen::audio {

enum class Quality { Major, Minor, Dominant7, Major7, Minor7 };

struct Chord {
    double beat = 0;  // start, in beats from the loop's start
    double beats = 0; // length
    int root = 0;     // pitch class, 0 = C
    Quality quality = Quality::Major;
};

// The chord's pitch classes, root first.
std::vector<int> chordPitchClasses(const Chord& chord);

// The role of a note in the arrangement.
enum class Part { Lead, Counter, Keys, Arp, Bass, Drums };

// What plays it. Each track has its own set.
enum class Instrument {
    // music_1: bright and bouncy.
    Flute,
    Marimba,
    ElectricPiano,
    FingerBass,
    Kick,
    Rim,
    Shaker,
    OpenHat,
    // music_2: a warm waltz.
    Clarinet,
    MusicBox,
    Harp,
    Strings,
    Pizzicato,
    Boom,
    Brush,
    Triangle,
};

struct Note {
    double beat = 0;       // onset, in beats from the loop's start
    double beats = 1;      // written length
    int pitch = 60;        // MIDI note number (unused by drums)
    double velocity = 0.8; // 0..1
    Part part = Part::Lead;
    Instrument instrument = Instrument::Flute;
};

struct Score {
    double bpm = 100;
    int beatsPerBar = 4;
    std::vector<double> strongBeats; // beats of a bar that carry the metre's accents, from 0
    int bars = 0;
    std::vector<Chord> chords; // in order, covering the loop
    std::vector<Note> notes;

    double secondsPerBeat() const { return 60.0 / bpm; }
    double beats() const { return double(bars * beatsPerBar); }
    double seconds() const { return beats() * secondsPerBeat(); }
    // The chord sounding at `beat` (of the loop, wrapped).
    const Chord& chordAt(double beat) const;
};

// Tracks 1 and 2.
Score musicScore(int track);

} // namespace assetgen::audio
