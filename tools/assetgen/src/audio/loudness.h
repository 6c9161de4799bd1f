// loudness.h — how loud a sound is heard: ITU-R BS.1770 loudness (K-weighting, 400 ms gating
// blocks with 75 % overlap, the absolute gate at -70 LUFS and the relative one 10 LU under), the
// short-term (3 s) and momentary (400 ms) loudness over time, and the energy of a frequency band.
//
// The synthesiser masters with it and the content tests measure the decoded files with it, so it
// is header-only: the tests include it without linking the tool.
//
// A phone's speaker plays little under 500 Hz and little over 8 kHz; Band::Phone measures through
// fourth-order Butterworth filters at those corners, before the K-weighting.
//
// Channels are the channels the listener hears: a mono effect that the mixer plays on both
// outputs is measured as two equal channels (3 LU above the same samples as one channel).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace assetgen::audio::meter {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSilence = -std::numeric_limits<double>::infinity();

// A second-order section in transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The K-weighting's two stages at any sample rate, from the analogue prototypes of the standard's
// 48 kHz coefficients: a +4 dB high shelf around 1.7 kHz (the head), then the revised
// low-frequency B curve, a high-pass at 38 Hz. The high-pass keeps the standard's unnormalised
// numerator 1, -2, 1.
inline std::array<Biquad, 2> kWeighting(double rate) {
    Biquad shelf;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    Biquad highPass;
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
    return {shelf, highPass};
}

// Bilinear-transform low- and high-passes of quality q (0.7071: second-order Butterworth).
inline Biquad lowPass(double hz, double q, double rate) {
    const double w = 2 * kPi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    return {.b0 = (1 - c) / 2 / a0,
            .b1 = (1 - c) / a0,
            .b2 = (1 - c) / 2 / a0,
            .a1 = -2 * c / a0,
            .a2 = (1 - alpha) / a0};
}
inline Biquad highPass(double hz, double q, double rate) {
    const double w = 2 * kPi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    return {.b0 = (1 + c) / 2 / a0,
            .b1 = -(1 + c) / a0,
            .b2 = (1 + c) / 2 / a0,
            .a1 = -2 * c / a0,
            .a2 = (1 - alpha) / a0};
}

// The two sections of a fourth-order Butterworth filter.
constexpr std::array<double, 2> kButterworth4Q{0.5411961001461970, 1.3065629648763766};

enum class Band { Full, Phone };

constexpr double kPhoneLowHz = 500, kPhoneHighHz = 8000;

// The weighting chain of one channel: the band, then the K-weighting.
inline std::vector<Biquad> weightingChain(Band band, double rate) {
    std::vector<Biquad> chain;
    if (band == Band::Phone) {
        for (double q : kButterworth4Q)
            chain.push_back(highPass(kPhoneLowHz, q, rate));
        for (double q : kButterworth4Q)
            chain.push_back(lowPass(kPhoneHighHz, q, rate));
    }
    for (const Biquad& k : kWeighting(rate))
        chain.push_back(k);
    return chain;
}

using Channels = std::vector<std::span<const float>>;

// The weighted energy of every 100 ms segment, summed over the channels (sum of squares over
// the segment's samples). The signal is padded with silence to whole segments and to one whole
// 400 ms block at least, so a short effect is measured over one block.
struct Segments {
    double rate = 0;
    size_t samplesPerSegment = 0;
    std::vector<double> energy;
};

inline Segments segmentEnergies(const Channels& channels, double rate, Band band) {
    Segments s{.rate = rate, .samplesPerSegment = size_t(std::lround(rate / 10))};
    size_t length = 0;
    for (auto c : channels)
        length = std::max(length, c.size());
    const size_t count = std::max<size_t>(4, (length + s.samplesPerSegment - 1) / s.samplesPerSegment);
    s.energy.assign(count, 0.0);
    for (auto c : channels) {
        auto chain = weightingChain(band, rate);
        for (size_t seg = 0; seg < count; ++seg) {
            const size_t from = seg * s.samplesPerSegment, to = from + s.samplesPerSegment;
            double sum = 0;
            for (size_t i = from; i < to; ++i) {
                double y = i < c.size() ? double(c[i]) : 0.0;
                for (Biquad& f : chain)
                    y = f.run(y);
                sum += y * y;
            }
            s.energy[seg] += sum;
        }
    }
    return s;
}

inline double lufsOfMeanSquare(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : kSilence;
}

// The mean squares of windows of `segments` segments, one per segment step.
inline std::vector<double> windowMeanSquares(const Segments& s, size_t segments) {
    std::vector<double> out;
    if (s.energy.size() < segments) return out;
    double sum = 0;
    for (size_t i = 0; i < s.energy.size(); ++i) {
        sum += s.energy[i];
        if (i >= segments) sum -= s.energy[i - segments];
        if (i + 1 >= segments) out.push_back(std::max(0.0, sum) / double(segments * s.samplesPerSegment));
    }
    return out;
}

// Integrated loudness in LUFS, gated.
inline double integrated(const Segments& s) {
    const auto blocks = windowMeanSquares(s, 4);
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double z : blocks)
            if (lufsOfMeanSquare(z) > gate) sum += z, ++n;
        return n ? sum / double(n) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return kSilence;
    return lufsOfMeanSquare(gatedMean(lufsOfMeanSquare(absolute) - 10.0));
}

// Loudness of each window of `seconds` (3: short-term, 0.4: momentary), one per 100 ms.
inline std::vector<double> loudnessOverTime(const Segments& s, double seconds) {
    std::vector<double> out;
    for (double z : windowMeanSquares(s, size_t(std::lround(seconds * 10))))
        out.push_back(lufsOfMeanSquare(z));
    return out;
}

inline double integrated(const Channels& channels, double rate, Band band) {
    return integrated(segmentEnergies(channels, rate, band));
}

struct Range {
    double lowHz = 0, highHz = 0;
};

// The energy of each band [lowHz, highHz) in a Hann-windowed power spectrum (4096-point frames,
// half overlapping), so bands can be compared in dB.
inline std::vector<double> bandEnergies(std::span<const float> x, double rate,
                                        const std::vector<Range>& bands) {
    constexpr size_t n = 4096;
    std::vector<double> window(n), twiddleRe(n / 2), twiddleIm(n / 2);
    for (size_t i = 0; i < n; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n));
    for (size_t k = 0; k < n / 2; ++k) {
        twiddleRe[k] = std::cos(2 * kPi * double(k) / double(n));
        twiddleIm[k] = -std::sin(2 * kPi * double(k) / double(n));
    }
    std::vector<double> re(n), im(n);
    std::vector<double> energy(bands.size(), 0.0);
    // Whole frames only, the last one flush with the end (a short sound: one padded frame), so
    // no frame cuts the signal off mid-window.
    std::vector<size_t> starts;
    for (size_t start = 0; start + n <= x.size(); start += n / 2)
        starts.push_back(start);
    if (x.size() > n && (x.size() - n) % (n / 2) != 0) starts.push_back(x.size() - n);
    if (starts.empty()) starts.push_back(0);
    for (size_t start : starts) {
        for (size_t i = 0; i < n; ++i) {
            re[i] = start + i < x.size() ? x[start + i] * window[i] : 0.0;
            im[i] = 0;
        }
        // Iterative radix-2 FFT (plain arithmetic: std::complex's checked multiply is slow).
        for (size_t i = 1, j = 0; i < n; ++i) {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j) std::swap(re[i], re[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1) {
            const size_t half = len / 2, stride = n / len;
            for (size_t i = 0; i < n; i += len) {
                for (size_t k = 0; k < half; ++k) {
                    const double wr = twiddleRe[k * stride], wi = twiddleIm[k * stride];
                    const size_t a = i + k, b = a + half;
                    const double vr = re[b] * wr - im[b] * wi, vi = re[b] * wi + im[b] * wr;
                    re[b] = re[a] - vr;
                    im[b] = im[a] - vi;
                    re[a] += vr;
                    im[a] += vi;
                }
            }
        }
        for (size_t k = 0; k <= n / 2; ++k) {
            const double hz = double(k) * rate / double(n);
            for (size_t b = 0; b < bands.size(); ++b)
                if (hz >= bands[b].lowHz && hz < bands[b].highHz) energy[b] += re[k] * re[k] + im[k] * im[k];
        }
    }
    return energy;
}

inline double bandEnergy(std::span<const float> x, double rate, double lowHz, double highHz) {
    return bandEnergies(x, rate, {{lowHz, highHz}})[0];
}

} // namespace assetgen::audio::meter
