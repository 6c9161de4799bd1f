// The loudness meter the synthesiser masters with and the sound tests measure with, against
// signals whose loudness follows from the BS.1770 definition: a 0 dBFS sine near 1 kHz in one
// channel reads -3.01 LUFS (the K-weighting's +0.69 dB there cancels the -0.691 offset).
#include "audio/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace meter = assetgen::audio::meter;

namespace {

constexpr double kRate = 44100;

std::vector<float> sine(double hz, double dbfs, double seconds, double rate = kRate) {
    std::vector<float> out(size_t(seconds * rate));
    const double amp = std::pow(10.0, dbfs / 20.0);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(amp * std::sin(2 * meter::kPi * hz * double(i) / rate));
    return out;
}

std::vector<float> join(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

double mono(const std::vector<float>& x, meter::Band band = meter::Band::Full) {
    return meter::integrated({x}, kRate, band);
}

} // namespace

TEST(LoudnessMeter, KWeightingMatchesThePublishedCoefficientsAt48kHz) {
    const auto k = meter::kWeighting(48000);
    EXPECT_NEAR(k[0].b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR(k[0].b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR(k[0].b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR(k[0].a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR(k[0].a2, 0.73248077421585, 1e-9);
    EXPECT_EQ(k[1].b0, 1.0);
    EXPECT_EQ(k[1].b1, -2.0);
    EXPECT_EQ(k[1].b2, 1.0);
    EXPECT_NEAR(k[1].a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR(k[1].a2, 0.99007225036621, 1e-9);
}

TEST(LoudnessMeter, SineReadsItsDefinedLoudnessOnOneAndTwoChannels) {
    const auto tone = sine(997, -20, 10);
    EXPECT_NEAR(mono(tone), -23.01, 0.05);
    EXPECT_NEAR(meter::integrated({tone, tone}, kRate, meter::Band::Full), -20.0, 0.05);
    // The same at 48 kHz: the filters follow the rate.
    const auto tone48 = sine(997, -20, 10, 48000);
    EXPECT_NEAR(meter::integrated({tone48}, 48000, meter::Band::Full), -23.01, 0.05);
    EXPECT_EQ(mono(std::vector<float>(44100, 0.0f)), meter::kSilence);
}

TEST(LoudnessMeter, GatesLeaveOutTheQuietParts) {
    // Twenty seconds at -20 dBFS and twenty at -40: ungated that averages to -26; the relative
    // gate (10 LU under) drops the quiet half, leaving the loud one.
    const auto x = join(sine(997, -20, 20), sine(997, -40, 20));
    EXPECT_NEAR(mono(x), -23.01, 0.1);
    // Two levels 6 dB apart both pass: the energy mean of -23 and -17 LUFS.
    const auto y = join(sine(997, -20, 20), sine(997, -14, 20));
    EXPECT_NEAR(mono(y), -23.01 + 10 * std::log10((1 + std::pow(10.0, 0.6)) / 2), 0.1);
}

TEST(LoudnessMeter, ShortSoundIsMeasuredOverOneBlock) {
    // 100 ms of tone in a 400 ms block: a quarter of the energy, 6 dB under the steady tone.
    EXPECT_NEAR(mono(sine(997, -20, 0.1)), -23.01 - 6.02, 0.1);
}

TEST(LoudnessMeter, PhoneBandDropsTheBassAndKeepsTheMiddle) {
    const auto low = sine(100, -20, 5), mid = sine(2000, -20, 5), high = sine(14000, -20, 5);
    EXPECT_LT(mono(low, meter::Band::Phone), mono(low) - 40);
    EXPECT_NEAR(mono(mid, meter::Band::Phone), mono(mid), 0.1);
    EXPECT_LT(mono(high, meter::Band::Phone), mono(high) - 20);
}

TEST(LoudnessMeter, LoudnessOverTimeFollowsTheSignal) {
    // One second of loud tone between quiet ones: the short-term windows that hold it read louder.
    const auto x = join(join(sine(997, -40, 5), sine(997, -20, 1)), sine(997, -40, 5));
    const auto st = meter::loudnessOverTime(meter::segmentEnergies({x}, kRate, meter::Band::Full), 3.0);
    ASSERT_EQ(st.size(), 110u - 29u);
    EXPECT_NEAR(st.front(), -43.01, 0.1);
    // A 3 s window holding the whole loud second: a third of its energy (plus the quiet rest).
    EXPECT_NEAR(st[40], -23.01 - 10 * std::log10(3.0), 0.2);
}

TEST(LoudnessMeter, BandEnergyComparesBands) {
    auto two = sine(1000, -20, 2);
    const auto other = sine(3000, -20, 2);
    for (size_t i = 0; i < two.size(); ++i)
        two[i] += other[i];
    const double lo = meter::bandEnergy(two, kRate, 250, 2000),
                 hi = meter::bandEnergy(two, kRate, 2000, 5000);
    EXPECT_NEAR(10 * std::log10(lo / hi), 0.0, 0.2);
    const auto one = sine(1000, -20, 2);
    EXPECT_GT(
        10 * std::log10(meter::bandEnergy(one, kRate, 250, 2000) / meter::bandEnergy(one, kRate, 2000, 5000)),
        60);
}
