/*
 * Adds tones, bells, plucks and noise bursts to mono buffers, and then treats the buffers with
 * reverb, gain, fades and panning. The oscillators turn a cosine and sine pair by a small angle
 * for each sample and build the harmonics from that pair, so they need no sine call per sample.
 * Every sound is added to what the buffer already holds, which grows as needed, so notes may
 * overlap and come in any order. The reverb, the scaling and the fades rewrite the whole buffer,
 * so they belong after the last note. Bells and kicks are built on addTone, hats on addNoise.
 */
#include "audio/synth.h"

#include "core/rng.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen::audio {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Partials above this are left out; it has to stay under half the sample rate, or they would fold
// back as false pitches.
constexpr double kMaxPartialHz = 16000.0;

// Gives the level at any time t directly, for addNoise; tones and plucks step through the same
// shape with EnvelopeRun. The attack is linear and the decay exponential towards sustain: with
// sustain 0.5, one decay time after the attack the level is 0.5 + 0.5 * 0.37, about 0.68.
double envelopeAt(const Envelope& env, double t, double length) {
    double level;
    if (env.attack > 0 && t < env.attack) {
        level = t / env.attack;
    } else {
        double td = t - env.attack;
        // A decay of zero means that the level stays at 1 and sustain is not used.
        level = env.decay > 0 ? env.sustain + (1.0 - env.sustain) * std::exp(-td / env.decay) : 1.0;
    }
    double releaseStart = length - env.release;
    // The release multiplies the level instead of replacing it, so it starts from wherever the
    // decay has got to, without a jump.
    if (env.release > 0 && t > releaseStart) level *= std::max(0.0, (length - t) / env.release);
    return level;
}

// Harmonic amplitudes of the classic waves (band-limited by construction).
double harmonicAmp(Wave wave, int k) {
    switch (wave) {
    case Wave::Sine:
        return k == 1 ? 1.0 : 0.0;
    case Wave::Square:
        return (k % 2 == 1) ? 1.0 / k : 0.0;
    case Wave::Saw:
        return 1.0 / k;
    case Wave::Triangle:
        // Odd harmonics fall with the square of k and alternate in sign: 1, -1/9, 1/25. With equal
        // signs the sum would not have the triangle's shape.
        return (k % 2 == 1) ? ((k / 2) % 2 == 0 ? 1.0 : -1.0) / (double(k) * k) : 0.0;
    }
    return 0.0;
}

} // namespace

// Rounds to the nearest sample; a negative time becomes 0, which also keeps the cast to an
// unsigned type valid.
size_t sampleAt(double seconds) {
    return static_cast<size_t>(std::max(0.0, std::round(seconds * kRate)));
}

// Equal temperament from A4, note 69, at 440 Hz: note 60 gives about 261.6 Hz. Fractions are
// allowed and give pitches between the keys.
double noteHz(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

// Only ever grows the buffer, with silence. Growing may move the samples, so pointers into the
// buffer do not outlast a call.
void ensureLength(Mono& out, double seconds) {
    size_t n = sampleAt(seconds);
    if (out.size() < n) out.resize(n, 0.0f);
}

namespace {

// Envelope stepped sample by sample (an exp per sample is the synthesiser's main cost otherwise).
class EnvelopeRun {
public:
    EnvelopeRun(const Envelope& env, size_t count)
        : env_(env), count_(count), attack_(size_t(env.attack * kRate)),
          release_(size_t(env.release * kRate)),
          factor_(env.decay > 0 ? std::exp(-1.0 / (env.decay * kRate)) : 1.0) {}
    // Must be called once per sample, in order, and at most count_ times: beyond that the unsigned
    // count_ - i_ in the release would wrap round.
    double next() {
        double level;
        // An attack shorter than one sample is truncated to 0 and skipped, so the division cannot
        // be by zero.
        if (i_ < attack_) {
            level = double(i_) / double(attack_);
        } else {
            level = env_.decay > 0 ? env_.sustain + (1.0 - env_.sustain) * decay_ : 1.0;
            // decay_ starts to fall only once the attack is over, so the decay begins at 1, where
            // the attack's ramp ends.
            decay_ *= factor_;
        }
        if (release_ > 0 && i_ + release_ > count_) level *= double(count_ - i_) / double(release_);
        ++i_;
        return level;
    }

private:
    Envelope env_;
    size_t count_, attack_, release_;
    double factor_, decay_ = 1.0;
    size_t i_ = 0;
};

} // namespace

void addTone(Mono& out, const Tone& tone) {
    size_t begin = sampleAt(tone.start);
    size_t count = sampleAt(tone.length);
    ensureLength(out, tone.start + tone.length);
    int maxK = tone.wave == Wave::Sine ? 1 : 40;
    // A glide is judged by its higher end, so no harmonic has to drop out on the way.
    double topHz = std::max(tone.hz, tone.hzEnd);
    std::vector<double> amps;
    for (int k = 1; k <= maxK; ++k) {
        // A saw at 110 Hz with a brightness of 1800 / 16000 keeps 16 harmonics, as the 17th would
        // be at 1870 Hz. The fundamental stays whatever its pitch, so amps[0] exists for the loop
        // below.
        if (k * topHz > kMaxPartialHz * tone.brightness && k > 1) break;
        amps.push_back(harmonicAmp(tone.wave, k));
    }
    bool steady = tone.hzEnd <= 0 && tone.vibratoDepth <= 0;
    double rc = std::cos(2 * kPi * tone.hz / kRate), rs = std::sin(2 * kPi * tone.hz / kRate);
    double c1 = 1, s1 = 0;
    // A glide multiplies the step by a constant each sample; vibrato bends it by a slow phasor
    // (2^x ~ 1 + x ln 2 for the few cents it moves).
    const double glideStep =
        tone.hzEnd > 0 ? std::exp(std::log(tone.hzEnd / tone.hz) / std::max<double>(1, double(count))) : 1.0;
    double step = 2 * kPi * tone.hz / kRate;
    // The depth is in semitones and becomes a relative change of frequency: 0.12 gives 0.12 / 12 *
    // 0.693, about 0.7% up and down.
    const double vibDepth = tone.vibratoDepth / 12.0 * std::log(2.0);
    const double vc = std::cos(2 * kPi * tone.vibratoHz / kRate),
                 vs = std::sin(2 * kPi * tone.vibratoHz / kRate);
    double lfoC = 1, lfoS = 0;
    EnvelopeRun env(tone.env, count);
    // The size check matters because start and length are rounded separately: 10.5 samples plus
    // 10.5 samples become 11 + 11 = 22, while the buffer was made for 21.
    for (size_t i = 0; i < count && begin + i < out.size(); ++i) {
        if (steady) {
            // The new cosine waits in c because the next line still needs the old c1.
            double c = c1 * rc - s1 * rs;
            s1 = s1 * rc + c1 * rs;
            c1 = c;
        } else {
            double d = step;
            if (vibDepth > 0) {
                // Vibrato bends the copy d, not step, so it swings around the glide's pitch and
                // does not pile up in it.
                d *= 1.0 + vibDepth * lfoS;
                const double c = lfoC * vc - lfoS * vs;
                lfoS = lfoS * vc + lfoC * vs;
                lfoC = c;
            }
            step *= glideStep;
            // Rotate the phasor by d (series to the fifth power: exact enough below a radian).
            const double d2 = d * d;
            const double cd = 1 - d2 / 2 * (1 - d2 / 12), sd = d * (1 - d2 / 6 * (1 - d2 / 20));
            const double c = c1 * cd - s1 * sd;
            s1 = s1 * cd + c1 * sd;
            c1 = c;
            // The shortened series changes the pair's length by a tiny amount each time. Left
            // alone, this would slowly alter the loudness and upset the harmonics, which rely on a
            // true sine and cosine.
            if ((i & 255) == 255) { // keep it on the unit circle
                const double norm = 1.0 / std::sqrt(c1 * c1 + s1 * s1);
                c1 *= norm;
                s1 *= norm;
            }
        }
        // sin(k x) by the Chebyshev recurrence from sin(x) and cos(x).
        double s = amps[0] * s1, prev = 0, cur = s1, twoC = 2 * c1;
        // amps[k] belongs to harmonic k + 1: the first pass computes 2 cos(x) sin(x) - 0, which is
        // sin(2x).
        for (size_t k = 1; k < amps.size(); ++k) {
            double nxt = twoC * cur - prev;
            prev = cur;
            cur = nxt;
            s += amps[k] * cur;
        }
        out[begin + i] += float(tone.gain * env.next() * s);
    }
}

void addBell(Mono& out, double start, double hz, double gain, double ring, double bright) {
    // Partials of a struck metal bar: ratios and relative levels chosen by ear.
    static constexpr std::array<std::array<double, 3>, 5> partials{
        {{1.0, 1.0, 1.0}, {2.0, 0.45, 0.6}, {2.76, 0.25, 0.4}, {4.07, 0.15, 0.25}, {5.4, 0.08, 0.15}}};
    // Each row holds the frequency ratio, the level and the share of the ring that sets the decay.
    for (size_t i = 0; i < partials.size(); ++i) {
        const auto& p = partials[i];
        if (hz * p[0] > kMaxPartialHz) continue;
        addTone(out,
                {.start = start,
                 .length = ring * 1.6,
                 .hz = hz * p[0],
                 .gain = gain * p[1] * std::pow(bright, double(i)),
                 .env = {.attack = 0.002, .decay = ring * p[2] * 0.45, .sustain = 0, .release = ring * 0.3}});
    }
}

// Like addTone, but every harmonic has its own decay, so the tone grows duller as it rings. At
// least one harmonic must fit, meaning harmonics >= 1 and hz no higher than 16000, because the
// loop reads amp[0].
void addPluck(Mono& out, double start, double hz, double gain, double ring, double length, int harmonics) {
    double len = length > 0 ? length : ring * 2.5;
    size_t begin = sampleAt(start);
    size_t count = sampleAt(len);
    ensureLength(out, start + len);
    std::vector<double> amp, factor;
    for (int k = 1; k <= harmonics && hz * k <= kMaxPartialHz; ++k) {
        amp.push_back(gain / (k * 1.3));
        // With a ring of 0.8 s the fundamental decays in 0.8 s and the sixth harmonic in 0.8 / 4 =
        // 0.2 s.
        factor.push_back(std::exp(-1.0 / (ring / (1.0 + 0.6 * (k - 1)) * kRate)));
    }
    // The decay is already in the factors, so this envelope only smooths the two ends. The release
    // shrinks with short notes: 0.1 s long gives 0.03 s.
    EnvelopeRun env({.attack = 0.003, .decay = 0, .sustain = 1, .release = std::min(0.05, len * 0.3)}, count);
    double rc = std::cos(2 * kPi * hz / kRate), rs = std::sin(2 * kPi * hz / kRate);
    double c1 = 1, s1 = 0;
    for (size_t i = 0; i < count && begin + i < out.size(); ++i) {
        double c = c1 * rc - s1 * rs;
        s1 = s1 * rc + c1 * rs;
        c1 = c;
        double s = amp[0] * s1, prev = 0, cur = s1, twoC = 2 * c1;
        amp[0] *= factor[0];
        for (size_t k = 1; k < amp.size(); ++k) {
            double nxt = twoC * cur - prev;
            prev = cur;
            cur = nxt;
            s += amp[k] * cur;
            amp[k] *= factor[k];
        }
        out[begin + i] += float(env.next() * s);
    }
}

// White noise through a filter chosen by two fields: highHz of zero leaves it unfiltered, highHz
// alone makes a low-pass, and lowHz above zero as well makes a band-pass around highHz. The same
// seed gives the same noise.
void addNoise(Mono& out, const Noise& noise) {
    size_t begin = sampleAt(noise.start);
    size_t count = sampleAt(noise.length);
    ensureLength(out, noise.start + noise.length);
    Rng rng(noise.seed);
    double low = 0, band = 0; // state-variable filter
    for (size_t i = 0; i < count && begin + i < out.size(); ++i) {
        double t = double(i) / kRate;
        double x = rng.uniform(-1.0, 1.0);
        double y = x;
        if (noise.highHz > 0) {
            double cutoff = noise.highHz;
            // The cutoff moves in a straight line from sweepFrom times highHz to highHz itself: a
            // sweepFrom of 2 starts an octave above.
            if (noise.sweepFrom > 0) cutoff *= noise.sweepFrom + (1.0 - noise.sweepFrom) * (t / noise.length);
            double f = 2 * std::sin(kPi * std::min(cutoff, 18000.0) / kRate);
            // q is the damping: the smaller value for the band-pass makes its peak narrower and
            // stronger.
            double q = noise.lowHz > 0 ? 0.5 : 1.0;
            // The order of these updates is part of the filter: low uses the band of the previous
            // sample, and band then uses the high just computed.
            low += f * band;
            double high = x - low - q * band;
            band += f * high;
            y = noise.lowHz > 0 ? band : low;
        }
        out[begin + i] += float(noise.gain * envelopeAt(noise.env, t, noise.length) * y);
    }
}

void addKick(Mono& out, double start, double gain) {
    addTone(out, {.start = start,
                  .length = 0.28,
                  .hz = 130,
                  .hzEnd = 45,
                  .gain = gain,
                  .env = {.attack = 0.002, .decay = 0.09, .sustain = 0, .release = 0.05}});
}

void addHat(Mono& out, double start, double gain, std::uint64_t seed) {
    addNoise(out, {.start = start,
                   .length = 0.06,
                   .gain = gain,
                   .lowHz = 7000,
                   .highHz = 11000,
                   .env = {.attack = 0.001, .decay = 0.015, .sustain = 0, .release = 0.01},
                   .seed = seed});
}

void reverb(Mono& io, const Reverb& r) {
    // Four parallel combs and two allpasses (Schroeder); delay lengths are mutually prime.
    static constexpr std::array<int, 4> combLen{1557, 1617, 1491, 1422};
    static constexpr std::array<int, 2> apLen{225, 556};
    // The floor keeps the feedback's exponent from dividing by zero.
    const double decay = std::max(0.05, r.decay);
    // Makes room for the tail, so the caller gets back a buffer longer by the decay time.
    ensureLength(io, double(io.size()) / kRate + decay);
    std::vector<std::vector<float>> combs;
    std::array<float, 4> feedback{};
    for (size_t c = 0; c < combLen.size(); ++c) {
        const int n = combLen[c] + r.spread;
        combs.emplace_back(size_t(n), 0.0f);
        // Each pass round a comb of n samples falls by 60 dB * n / (decay * rate).
        feedback[c] = float(std::pow(10.0, -3.0 * n / (decay * kRate)));
    }
    std::vector<std::vector<float>> aps;
    for (int n : apLen)
        aps.emplace_back(size_t(n + r.spread / 4), 0.0f);
    std::array<size_t, 4> ci{};
    std::array<size_t, 2> ai{};
    std::array<float, 4> damp{};
    // damp is the share of the old value kept by a low-pass in each comb's feedback, so high notes
    // die sooner than low ones. The limit of 0.95 leaves at least 5% of the new sample, without
    // which nothing would go round.
    const float keep = float(1.0 - std::clamp(r.damp, 0.0, 0.95));
    for (float& sample : io) {
        float x = sample;
        float acc = 0;
        for (size_t c = 0; c < combs.size(); ++c) {
            // Each comb is a ring whose length is its delay: the slot is read before it is
            // overwritten, so what comes out went in one full turn ago.
            float y = combs[c][ci[c]];
            damp[c] = y * keep + damp[c] * (1.0f - keep);
            combs[c][ci[c]] = x + feedback[c] * damp[c];
            ci[c] = (ci[c] + 1) % combs[c].size();
            acc += y;
        }
        acc *= 0.25f;
        for (size_t a = 0; a < aps.size(); ++a) {
            float buf = aps[a][ai[a]];
            float y = -acc + buf;
            aps[a][ai[a]] = acc + buf * 0.5f;
            ai[a] = (ai[a] + 1) % aps[a].size();
            acc = y;
        }
        sample = float(r.dry) * x + float(r.wet) * acc;
    }
}

void scale(Mono& io, double factor) {
    for (float& s : io)
        s = float(s * factor);
}

void normalise(Mono& io, double peak) {
    float top = 0;
    for (float s : io)
        top = std::max(top, std::abs(s));
    // A silent buffer is left as it is, as there is no peak to divide by.
    if (top > 0) scale(io, peak / top);
}

void normalise(Stereo& io, double peak) {
    float top = 0;
    for (float s : io.left)
        top = std::max(top, std::abs(s));
    for (float s : io.right)
        top = std::max(top, std::abs(s));
    // One factor for both sides keeps the balance: peaks of 0.5 and 0.25 with a target of 1 become
    // 1 and 0.5.
    if (top > 0) {
        scale(io.left, peak / top);
        scale(io.right, peak / top);
    }
}

// Both ends reach exactly zero at the outermost sample. In a buffer shorter than the fades they
// are cut to its length and overlap, and both apply.
void fadeEnds(Mono& io, double inSeconds, double outSeconds) {
    size_t in = std::min(io.size(), sampleAt(inSeconds));
    size_t out = std::min(io.size(), sampleAt(outSeconds));
    for (size_t i = 0; i < in; ++i)
        io[i] = float(io[i] * double(i) / double(in));
    for (size_t i = 0; i < out; ++i)
        io[io.size() - 1 - i] = float(io[io.size() - 1 - i] * double(i) / double(out));
}

void mixPanned(Stereo& dst, const Mono& src, double pan, double gain) {
    // Constant-power panning: the two gains lie on a quarter circle, so the loudness holds as a
    // sound moves across. The factor sqrt(2) below makes the centre exactly 1 on each side; a pan
    // of 0.4 gives about 0.64 left and 1.26 right.
    double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    double gl = std::cos(angle) * gain * std::sqrt(2.0), gr = std::sin(angle) * gain * std::sqrt(2.0);
    if (dst.left.size() < src.size()) dst.left.resize(src.size(), 0.0f);
    if (dst.right.size() < src.size()) dst.right.resize(src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) {
        dst.left[i] += float(src[i] * gl);
        dst.right[i] += float(src[i] * gr);
    }
}

} // namespace assetgen::audio
