// synth.h — the content tool's small synthesiser: band-limited tones, bells, plucks, noise,
// envelopes, a one-pole filter and a plain reverb, all in float and all seeded, so the same
// recipe gives the same samples on every run.
//
// Times are in seconds, frequencies in Hz, gains linear (1 = full scale).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen::audio {

constexpr int kRate = 44100;

using Mono = std::vector<float>;
struct Stereo {
    Mono left, right;
};

double noteHz(double midiNote); // 69 = A4 = 440 Hz

enum class Wave { Sine, Triangle, Square, Saw };

// Attack, then an exponential decay with time constant `decay` (0: hold), then a linear release
// over the last `release` seconds of the note, so every note ends exactly at zero.
struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double sustain = 1.0; // level the decay falls towards
    double release = 0.02;
};

struct Tone {
    double start = 0;    // seconds into the buffer
    double length = 0.2; // seconds, release included
    double hz = 440;
    double hzEnd = 0; // 0: no glide; otherwise an exponential glide to this
    Wave wave = Wave::Sine;
    double gain = 0.5;
    Envelope env;
    double vibratoHz = 0, vibratoDepth = 0; // depth in semitones
    double brightness = 1.0;                // harmonics above this share of the Nyquist-safe set are dropped
};

// Adds a band-limited tone (additive: harmonics below 16 kHz only, so nothing aliases).
void addTone(Mono& out, const Tone& tone);

// A bell: inharmonic partials, the higher ones dying sooner. `bright` scales the upper partials
// (1: a struck bar; lower is rounder, with less energy in the 2-5 kHz band a phone makes harsh).
void addBell(Mono& out, double start, double hz, double gain, double ring, double bright = 1.0);

// A plucked string: harmonics 1/k with decays that shorten with k. A low string wants more
// harmonics (`harmonics`) for its note to be heard on a small speaker.
void addPluck(Mono& out, double start, double hz, double gain, double ring, double length = 0,
              int harmonics = 12);

// Filtered noise burst; `lowHz`/`highHz` give a band (0: open), swept from `sweepFrom` to 1
// of `highHz` when sweepFrom > 0.
struct Noise {
    double start = 0, length = 0.05, gain = 0.3;
    double lowHz = 0, highHz = 0, sweepFrom = 0;
    Envelope env;
    std::uint64_t seed = 1;
};
void addNoise(Mono& out, const Noise& noise);

// A kick drum: a sine swept down, and a short hi-hat.
void addKick(Mono& out, double start, double gain);
void addHat(Mono& out, double start, double gain, std::uint64_t seed);

// Schroeder reverb (four damped combs, two allpasses) mixed in with `wet`. `decay` is the tail's
// time to fall 60 dB; `spread` offsets the delay lengths, so two channels given different spreads
// sound wide. The buffer grows by the tail.
struct Reverb {
    double wet = 0.2;
    double dry = 1.0;
    double decay = 1.0; // seconds
    double damp = 0.4;  // share of the highs lost per pass
    int spread = 0;     // samples
};
void reverb(Mono& io, const Reverb& r);

void ensureLength(Mono& out, double seconds);
size_t sampleAt(double seconds);
void scale(Mono& io, double factor);
// Scales so the peak is `peak` (when there is any signal).
void normalise(Mono& io, double peak);
void normalise(Stereo& io, double peak);
// Linear fade over the first and last `seconds`, so the sound starts and ends at zero.
void fadeEnds(Mono& io, double inSeconds, double outSeconds);
// Mixes `src` into `dst` at a constant-power pan position (-1 left .. 1 right).
void mixPanned(Stereo& dst, const Mono& src, double pan, double gain = 1.0);

} // namespace assetgen::audio
