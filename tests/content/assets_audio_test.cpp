// The sounds: every effect is a 16-bit mono WAV that starts and ends at silence (no click when
// it starts or is cut), the looping hint runs into its own start without a seam, and the two
// music tracks are MP3s of at least 60 s that fade in from and out to silence.
#include "assets_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace assets_test;

namespace {

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int> samples;
};

std::optional<Wav> readWav(const fs::path& path) {
    auto bytes = readFile(path);
    if (!bytes || bytes->size() < 44 || bytes->compare(0, 4, "RIFF") != 0 ||
        bytes->compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    const std::string& b = *bytes;
    auto le = [&](size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | std::uint8_t(b[at + size_t(i)]);
        return v;
    };
    Wav w;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id = b.substr(at, 4);
        size_t len = le(at + 4, 4);
        if (id == "fmt ") {
            if (le(at + 8, 2) != 1) return std::nullopt; // PCM only
            w.channels = int(le(at + 10, 2));
            w.rate = int(le(at + 12, 4));
            w.bits = int(le(at + 22, 2));
        } else if (id == "data") {
            if (at + 8 + len > b.size() || w.bits != 16) return std::nullopt;
            for (size_t i = 0; i + 1 < len; i += 2)
                w.samples.push_back(std::int16_t(le(at + 8 + i, 2)));
        }
        at += 8 + len + (len & 1);
    }
    if (w.samples.empty()) return std::nullopt;
    return w;
}

const char* const kEffects[] = {"click",      "close",       "coinresult",    "countdown_1", "countdown_f",
                                "dailyalert", "taperror",    "levelcomplete", "levellose",   "logo",
                                "nextstart",  "setcomplete", "tapright",      "hintshow"};

class ShippedSounds : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(resources() / "audio"))
            GTEST_SKIP() << "GameResources not generated in " << resources();
    }
};

TEST_F(ShippedSounds, EffectsArePlayableAndShortWithoutClicks) {
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        auto w = readWav(resources() / "audio" / (std::string(name) + ".wav"));
        ASSERT_TRUE(w) << "not a 16-bit PCM WAV";
        EXPECT_EQ(w->channels, 1);
        EXPECT_EQ(w->rate, 44100);
        double seconds = double(w->samples.size()) / w->rate;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 5.0); // effects are short; only music is long
        int peak = 0;
        for (int s : w->samples)
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 32767 / 3) << "too quiet";
        EXPECT_LT(peak, 32767) << "clipped";
        if (std::string(name) == "hintshow") continue; // a loop: checked below
        EXPECT_LT(std::abs(w->samples.front()), 64);
        EXPECT_LT(std::abs(w->samples.back()), 64);
    }
}

TEST_F(ShippedSounds, HintShimmerLoopsWithoutASeam) {
    auto w = readWav(resources() / "audio" / "hintshow.wav");
    ASSERT_TRUE(w);
    const auto& s = w->samples;
    ASSERT_GT(s.size(), 44100u / 2);
    // The jump from the last sample back to the first is no larger than the signal's own steps.
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i)
        steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    int p99 = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(s.front() - s.back()), p99);
}

// Frames of an MPEG-1 Layer III stream with the loudest granule's global gain (the quantiser
// step: each unit is 1.5 dB; 0 when every granule of the frame is empty).
struct Mp3Frame {
    int bitrate = 0, rate = 0, gain = 0;
};

std::vector<Mp3Frame> mp3Frames(const std::string& b) {
    static const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[] = {44100, 48000, 32000, 0};
    std::vector<Mp3Frame> frames;
    size_t at = 0;
    if (b.compare(0, 3, "ID3") == 0 && b.size() > 10)
        at = 10 + ((size_t(b[6] & 0x7f) << 21) | (size_t(b[7] & 0x7f) << 14) | (size_t(b[8] & 0x7f) << 7) |
                   size_t(b[9] & 0x7f));
    while (at + 36 <= b.size()) {
        auto u = [&](size_t i) { return std::uint8_t(b[at + i]); };
        if (u(0) != 0xFF || (u(1) & 0xFE) != 0xFA) break; // MPEG-1 Layer III sync
        Mp3Frame f{.bitrate = kBitrates[u(2) >> 4], .rate = kRates[(u(2) >> 2) & 3]};
        if (f.bitrate == 0 || f.rate == 0) break;
        bool crc = (u(1) & 1) == 0, mono = (u(3) >> 6) == 3;
        size_t len = size_t(144000 * f.bitrate / f.rate + ((u(2) >> 1) & 1));
        // Side information: main_data_begin(9), private bits, scfsi, then per granule and channel
        // part2_3_length(12), big_values(9), global_gain(8) and 30 more bits.
        size_t side = at + 4 + (crc ? 2 : 0);
        auto bitsAt = [&](size_t bit, int n) {
            int v = 0;
            for (int i = 0; i < n; ++i)
                v = (v << 1) |
                    ((std::uint8_t(b[side + (bit + size_t(i)) / 8]) >> (7 - (bit + size_t(i)) % 8)) & 1);
            return v;
        };
        int channels = mono ? 1 : 2;
        size_t bit = 9 + (mono ? 5 : 3) + size_t(4 * channels);
        for (int g = 0; g < 2; ++g)
            for (int c = 0; c < channels; ++c, bit += 59)
                if (bitsAt(bit, 12) > 0) f.gain = std::max(f.gain, bitsAt(bit + 21, 8));
        frames.push_back(f);
        at += len;
    }
    return frames;
}

TEST_F(ShippedSounds, MusicTracksAreLongLoopsThatStartAndEndInSilence) {
    for (const char* name : {"music_1.mp3", "music_2.mp3"}) {
        SCOPED_TRACE(name);
        auto bytes = readFile(resources() / "audio" / name);
        ASSERT_TRUE(bytes);
        auto frames = mp3Frames(*bytes);
        ASSERT_GT(frames.size(), 100u) << "not an MPEG-1 Layer III stream";
        double seconds = double(frames.size()) * 1152 / frames[0].rate;
        EXPECT_GE(seconds, 60.0);
        EXPECT_LT(seconds, 120.0);
        std::vector<int> gains;
        for (const auto& f : frames)
            gains.push_back(f.gain);
        std::vector<int> sorted = gains;
        std::sort(sorted.begin(), sorted.end());
        int median = sorted[sorted.size() / 2];
        ASSERT_GT(median, 100) << "the music is silent";
        // The first and the last frames are at least 15 dB below the music's typical level: a
        // fade from and to silence, so the switch from one track to the other has no click.
        for (size_t i = 0; i < 2; ++i)
            EXPECT_LE(gains[i], median - 10) << "frame " << i;
        for (size_t i = gains.size() - 3; i < gains.size(); ++i)
            EXPECT_LE(gains[i], median - 10) << "frame " << i;
    }
}

} // namespace
