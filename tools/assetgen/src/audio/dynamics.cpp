/*
 * Shapes and levels audio with filters, a compressor, a look-ahead limiter and a search for a
 * target loudness. The search ties the others together: it scales a fresh copy of the sound,
 * limits it if it peaks over the ceiling, measures it and corrects the gain. For loops, the
 * filters and the compressor first run a lap whose output is dropped, and the limiter does the
 * same for its release, so the state at the first sample follows on from the loop's end. No state
 * survives between calls.
 */
#include "audio/dynamics.h"

#include "audio/loudness.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace assetgen::audio {

namespace {

using meter::Biquad;

// The filter is taken by value, so its state starts afresh for each call and one channel cannot
// leak into another.
void runFilter(Mono& io, Biquad f, Wrap wrap) {
    if (wrap == Wrap::Loop) // one pass to bring the filter's state round to the loop's start
        for (float s : io)
            f.run(s);
    for (float& s : io)
        s = float(f.run(s));
}

Biquad shelf(double hz, double gainDb, bool low) {
    // The divisor is 40 because a is the square root of the shelf's gain: 6 dB gives a = 1.41, and
    // a squared is about 2.
    const double a = std::pow(10.0, gainDb / 40.0), w = 2 * meter::kPi * hz / kRate;
    const double c = std::cos(w), alpha = std::sin(w) / 2 * std::sqrt(2.0), root = 2 * std::sqrt(a) * alpha;
    const double sign = low ? 1 : -1;
    const double a0 = (a + 1) + sign * (a - 1) * c + root;
    return {.b0 = a * ((a + 1) - sign * (a - 1) * c + root) / a0,
            .b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * c) / a0,
            .b2 = a * ((a + 1) - sign * (a - 1) * c - root) / a0,
            .a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * c) / a0,
            .a2 = ((a + 1) + sign * (a - 1) * c - root) / a0};
}

double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// Time constant of a one-pole smoother, per sample.
double pole(double seconds) {
    // The floor of 0.1 ms keeps a time of zero from dividing by zero.
    return std::exp(-1.0 / (std::max(seconds, 1e-4) * kRate));
}

// The limiter's gain for the per-sample peaks `peak`: falls linearly over `ahead` samples before
// each peak to what the peak needs, and recovers with `release`.
std::vector<float> limiterGain(const std::vector<float>& peak, double ceiling, Wrap wrap) {
    const size_t n = peak.size();
    const size_t ahead = size_t(0.003 * kRate);
    // The index helpers wrap by one lap at most, so a loop too short for its look-ahead is treated
    // as a plain sound.
    const bool loop = wrap == Wrap::Loop && n > 2 * ahead;
    std::vector<double> need(n);
    for (size_t i = 0; i < n; ++i)
        need[i] = peak[i] > ceiling ? ceiling / peak[i] : 1.0;
    // The need at any index, the loop's indices wrapping and a plain sound's padded with 1.
    auto needAt = [&](long i) {
        if (loop) return need[size_t(i < 0 ? i + long(n) : i >= long(n) ? i - long(n) : i)];
        return i < 0 || i >= long(n) ? 1.0 : need[size_t(i)];
    };
    // Minimum of the need over [i, i + ahead] (a monotonic queue), then the release. A loop runs
    // one lap first, for the release's state.
    std::vector<double> held(n);
    // Holds index and need, with needs rising from front to back, so the front is the minimum.
    // Each index enters and leaves at most once, which keeps the pass linear.
    std::deque<std::pair<long, double>> window;
    const long first = loop ? -long(n) : 0;
    long next = first;
    double released = 1.0;
    const double rel = pole(0.08);
    for (long i = first; i < long(n); ++i) {
        while (next <= i + long(ahead)) {
            const double v = needAt(next);
            while (!window.empty() && window.back().second >= v)
                window.pop_back();
            window.emplace_back(next++, v);
        }
        while (window.front().first < i)
            window.pop_front();
        // Drops at once to the window's minimum but climbs back gradually towards 1. The min also
        // stops the release from rising above what a coming peak needs.
        released = std::min(window.front().second, released + (1.0 - released) * (1.0 - rel));
        if (i >= 0) held[size_t(i)] = released;
    }
    // Moving average over the look-ahead: the gain reaches each peak's need at the peak.
    auto heldAt = [&](long i) {
        if (i >= 0) return held[size_t(i)];
        return loop ? held[size_t(i + long(n))] : 1.0;
    };
    std::vector<float> gain(n);
    double sum = 0;
    for (long k = -long(ahead); k <= 0; ++k)
        sum += heldAt(k);
    // The average covers the held values from i - ahead to i. With ahead = 2 and a peak at 10
    // needing 0.5, held is 0.5 at 8, 9 and 10, so the gain goes 0.83, 0.67, 0.5 and arrives
    // exactly on the peak.
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) sum += heldAt(long(i)) - heldAt(long(i) - long(ahead) - 1);
        gain[i] = float(sum / double(ahead + 1));
        // A last guard against rounding: the average never lets a peak through.
        if (peak[i] * gain[i] > ceiling) gain[i] = float(ceiling / peak[i]);
    }
    return gain;
}

float peakOf(const Mono& m) {
    float top = 0;
    for (float s : m)
        top = std::max(top, std::abs(s));
    return top;
}

} // namespace

void highPass(Mono& io, double hz, Wrap wrap) {
    runFilter(io, meter::highPass(hz, 0.7071, kRate), wrap);
}

void lowShelf(Mono& io, double hz, double gainDb, Wrap wrap) {
    runFilter(io, shelf(hz, gainDb, true), wrap);
}

void highShelf(Mono& io, double hz, double gainDb, Wrap wrap) {
    runFilter(io, shelf(hz, gainDb, false), wrap);
}

void peakingEq(Mono& io, double hz, double q, double gainDb, Wrap wrap) {
    const double a = std::pow(10.0, gainDb / 40.0), w = 2 * meter::kPi * hz / kRate;
    const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha / a;
    runFilter(io,
              {.b0 = (1 + alpha * a) / a0,
               .b1 = -2 * c / a0,
               .b2 = (1 - alpha * a) / a0,
               .a1 = -2 * c / a0,
               .a2 = (1 - alpha / a) / a0},
              wrap);
}

// Both channels share one gain, taken from their mean power, so the stereo balance holds. The gain
// is applied only after the last pass, because a loop's second pass must read the same input as
// its first.
void compress(Stereo& io, const Compressor& c, Wrap wrap) {
    const size_t n = std::min(io.left.size(), io.right.size());
    const double detect = pole(0.01), att = pole(c.attack), rel = pole(c.release);
    // In dB of gain per dB over the threshold: a ratio of 4 gives -0.75, so 8 dB over is cut by 6.
    const double slope = 1.0 / c.ratio - 1.0;
    double power = 0, gainDb = 0;
    std::vector<float> gain(n);
    for (int pass = wrap == Wrap::Loop ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const double x = 0.5 * (double(io.left[i]) * io.left[i] + double(io.right[i]) * io.right[i]);
            power = detect * power + (1 - detect) * x;
            const double over = 10 * std::log10(power + 1e-12) - c.thresholdDb;
            if (over < -c.kneeDb / 2 && gainDb > -1e-6) { // below the knee and fully released
                gainDb = 0;
                gain[i] = 1;
                continue;
            }
            double target = 0;
            // The curve inside the knee meets the straight line at its upper edge: with a knee of
            // 6 and a ratio of 4, both give -2.25 dB at 3 dB over. A knee of 0 never reaches the
            // division.
            if (2 * over > c.kneeDb)
                target = slope * over;
            else if (2 * over > -c.kneeDb)
                target = slope * (over + c.kneeDb / 2) * (over + c.kneeDb / 2) / (2 * c.kneeDb);
            const double k = target < gainDb ? att : rel;
            gainDb = k * gainDb + (1 - k) * target;
            gain[i] = float(std::exp(gainDb * (std::log(10.0) / 20.0)));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        io.left[i] *= gain[i];
        io.right[i] *= gain[i];
    }
}

// One gain from the louder channel serves both, so limiting does not shift the stereo image.
void limit(Stereo& io, double ceiling, Wrap wrap) {
    const size_t n = std::min(io.left.size(), io.right.size());
    std::vector<float> peak(n);
    for (size_t i = 0; i < n; ++i)
        peak[i] = std::max(std::abs(io.left[i]), std::abs(io.right[i]));
    const auto gain = limiterGain(peak, ceiling, wrap);
    for (size_t i = 0; i < n; ++i) {
        io.left[i] *= gain[i];
        io.right[i] *= gain[i];
    }
}

void limit(Mono& io, double ceiling) {
    std::vector<float> peak(io.size());
    for (size_t i = 0; i < io.size(); ++i)
        peak[i] = std::abs(io[i]);
    const auto gain = limiterGain(peak, ceiling, Wrap::None);
    for (size_t i = 0; i < io.size(); ++i)
        io[i] *= gain[i];
}

double phoneLoudness(const Mono& mono) {
    // Mono is measured as two equal channels, so it compares directly with a stereo sound.
    return meter::integrated({mono, mono}, kRate, meter::Band::Phone);
}

double phoneLoudness(const Stereo& stereo) {
    return meter::integrated({stereo.left, stereo.right}, kRate, meter::Band::Phone);
}

namespace {

// Finds the gain (dB) at which `measure(gain)` (the loudness after scaling and limiting) meets
// `lufs`: limiting takes away more the louder it is driven, so the secant method, from the gain a
// plain scaling would need.
template <class Measure> double gainForLoudness(double lufs, double unscaled, Measure measure) {
    double g0 = lufs - unscaled, l0 = measure(g0);
    if (std::abs(l0 - lufs) < 0.1) return g0;
    // The first correction assumes 1 dB of gain adds 1 dB of loudness. Aiming at -14, a gain of 6
    // that only reaches -14.5 leads to 6.5.
    double g1 = g0 + (lufs - l0), l1 = measure(g1);
    for (int round = 0; round < 4 && std::abs(l1 - lufs) >= 0.1; ++round) {
        const double slope = std::abs(l1 - l0) > 1e-6 ? (l1 - l0) / (g1 - g0) : 1.0;
        // If 6.5 then gives -14.25, the slope is 0.5 and the next gain is 7. The clamp limits a
        // step to five times the remaining error when the limiter flattens the response.
        const double g2 = g1 + (lufs - l1) / std::clamp(slope, 0.2, 1.0);
        g0 = g1, l0 = l1;
        g1 = g2, l1 = measure(g1);
    }
    return g1;
}

} // namespace

void normaliseLoudness(Mono& io, double lufs, double ceiling) {
    const double now = phoneLoudness(io);
    if (!std::isfinite(now)) return;
    // Trials start from this copy, since limiting an already limited sound would build up.
    const Mono source = io;
    auto render = [&](double gainDb) {
        io = source;
        scale(io, dbToGain(gainDb));
        if (peakOf(io) > ceiling) limit(io, ceiling);
    };
    const double g = gainForLoudness(lufs, now, [&](double gainDb) {
        render(gainDb);
        return phoneLoudness(io);
    });
    render(g);
}

void normaliseLoudness(Stereo& io, double lufs, double ceiling, Wrap wrap) {
    const double now = phoneLoudness(io);
    if (!std::isfinite(now)) return;
    const Stereo source = io;
    auto render = [&](double gainDb) {
        io = source;
        scale(io.left, dbToGain(gainDb));
        scale(io.right, dbToGain(gainDb));
        if (std::max(peakOf(io.left), peakOf(io.right)) > ceiling) limit(io, ceiling, wrap);
    };
    const double g = gainForLoudness(lufs, now, [&](double gainDb) {
        render(gainDb);
        return phoneLoudness(io);
    });
    render(g);
}

void foldInto(Mono& io, size_t length) {
    if (length == 0) return;
    if (io.size() < length) io.resize(length, 0.0f);
    // With a length of 100, sample 230 is added to sample 30. Reads stay at or beyond length and
    // writes below it, so nothing is added twice.
    for (size_t i = length; i < io.size(); ++i)
        io[i % length] += io[i];
    io.resize(length);
}

} // namespace assetgen::audio
