// dynamics.h — the last steps of a sound: tone shaping (shelves and high-passes), a gentle
// compressor, a look-ahead peak limiter and the gain that brings a sound to its loudness target.
//
// A loop is processed circularly: its end feeds the detectors at its start (two passes, the
// second kept), so the gain does not jump where the loop wraps.
#pragma once

#include "audio/synth.h"

namespace assetgen::audio {

enum class Wrap { None, Loop };

// Second-order sections on a whole buffer.
void highPass(Mono& io, double hz, Wrap wrap = Wrap::None);
void lowShelf(Mono& io, double hz, double gainDb, Wrap wrap = Wrap::None);
void highShelf(Mono& io, double hz, double gainDb, Wrap wrap = Wrap::None);
void peakingEq(Mono& io, double hz, double q, double gainDb, Wrap wrap = Wrap::None);

struct Compressor {
    double thresholdDb = -20; // of the detector's RMS level
    double ratio = 2.0;
    double kneeDb = 6;
    double attack = 0.02, release = 0.25; // seconds
};
// Stereo-linked: both channels get the same gain.
void compress(Stereo& io, const Compressor& c, Wrap wrap);

// No sample above `ceiling` (linear): a gain that falls over a short look-ahead before each peak
// and recovers slowly after it.
void limit(Stereo& io, double ceiling, Wrap wrap);
void limit(Mono& io, double ceiling);

// Loudness on a phone's speaker (BS.1770 on 500 Hz-8 kHz), in LUFS, as the mixer plays it: a mono
// sound on both outputs. Loops are measured as they repeat.
double phoneLoudness(const Mono& mono);
double phoneLoudness(const Stereo& stereo);

// Scales to `lufs` on the phone band with no sample above `ceiling`: a gain, then the limiter
// where the gain takes a peak over the ceiling, the gain chosen so the limited sound meets the
// target (within 0.1 LU).
void normaliseLoudness(Mono& io, double lufs, double ceiling);
void normaliseLoudness(Stereo& io, double lufs, double ceiling, Wrap wrap);

// Folds everything past `length` samples back onto the start, so the tails of a loop's last notes
// and of its reverb ring on into its first bar.
void foldInto(Mono& io, size_t length);

} // namespace assetgen::audio
