// The sounds as the game plays them: every effect a 16-bit mono WAV that starts and ends at
// silence (no click when it starts or is cut) at its loudness on a phone's speaker; the looping
// hint runs into its own start; the music tracks are gapless MP3 loops that join themselves and
// each other without a dip, a few dB under the effects at the game's music volume.
//
// Loudness is ITU BS.1770 (audio/loudness.h, checked in loudness_meter_test.cpp), measured on the
// files decoded by SDL_mixer as the game decodes them. Run alone, the tests print their figures.
#include "assets_files.h"
#include "audio/levels.h"
#include "audio/score.h"
#include "audio_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace assets_test;
using namespace audio_measure;
namespace levels = assetgen::audio::levels;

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

// The game plays music at a quarter of the effects' volume (Sounds::musicVolume).
const double kMusicVolumeDb = 20 * std::log10(0.25);

// What the game leaves between two tracks: the mixer reports the end, the next frame (60 Hz)
// starts the other track, and the mixer's next buffer plays it.
const size_t kTrackChangeGap = size_t(std::lround(44100 / 60.0)) + Mixer::kBufferFrames;

class ShippedSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mixer_ = std::make_unique<Mixer>(); }
    static void TearDownTestSuite() { mixer_.reset(); }
    void SetUp() override {
        if (!fs::exists(resources() / "audio"))
            GTEST_SKIP() << "GameResources not generated in " << resources();
        ASSERT_TRUE(mixer_->isOpen()) << "SDL_mixer: " << mixer_->error();
    }
    static fs::path audio(const std::string& file) { return resources() / "audio" / file; }
    static Pcm decoded(const std::string& file) {
        auto p = mixer_->decode(audio(file));
        EXPECT_TRUE(p) << "SDL_mixer cannot decode " << file;
        return p.value_or(Pcm{});
    }
    static double phone(const Pcm& p) { return meter::integrated(p.channels(), kRate, meter::Band::Phone); }
    static double full(const Pcm& p) { return meter::integrated(p.channels(), kRate, meter::Band::Full); }
    static double bandDb(const Pcm& p, double lo1, double hi1, double lo2, double hi2) {
        const auto e = meter::bandEnergies(p.left, kRate, {{lo1, hi1}, {lo2, hi2}});
        return 10 * std::log10(e[0] / e[1]);
    }
    static std::unique_ptr<Mixer> mixer_;
};

std::unique_ptr<Mixer> ShippedSounds::mixer_;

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
        EXPECT_GT(peak, 32767 / 20) << "nearly silent";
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

TEST_F(ShippedSounds, EveryEffectIsAtItsLoudnessOnAPhone) {
    double lowest = 0, highest = -100;
    std::printf("%-18s %7s %7s %7s %8s\n", "effect", "LUFS", "phone", "target", "peak dB");
    for (const auto& level : levels::kEffectLevels) {
        const std::string file(level.file);
        SCOPED_TRACE(file);
        const Pcm p = decoded(file);
        ASSERT_GT(p.frames(), 0u);
        const double onPhone = phone(p);
        std::printf("%-18s %7.2f %7.2f %7.2f %8.2f\n", file.c_str(), full(p), onPhone, level.lufs,
                    20 * std::log10(p.peak() / 32768.0));
        EXPECT_NEAR(onPhone, level.lufs, 2.0);
        EXPECT_LT(p.peak(), 32767) << "a sample at full scale";
        lowest = std::min(lowest, onPhone);
        highest = std::max(highest, onPhone);
    }
    EXPECT_LE(highest - lowest, 6.0) << "the effects' loudness on a phone is uneven";
}

TEST_F(ShippedSounds, LowSoundsCarryHarmonicsAPhonePlays) {
    // The wrong tap and the lost duel are low notes: a phone's speaker drops their fundamental, so
    // most of their loudness must come from harmonics above 500 Hz.
    for (const char* file : {"taperror.wav", "levellose.wav"}) {
        SCOPED_TRACE(file);
        const Pcm p = decoded(file);
        EXPECT_LE(full(p) - phone(p), 6.0);
    }
}

TEST_F(ShippedSounds, BellsAreNotHarshOnAPhone) {
    for (const char* file :
         {"dailyalert.wav", "countdown_f.wav", "logo.wav", "levelcomplete.wav", "hintshow.wav"}) {
        SCOPED_TRACE(file);
        const double under = bandDb(decoded(file), 250, 2000, 2000, 5000);
        std::printf("%-18s 2-5 kHz is %.1f dB under 250 Hz-2 kHz\n", file, under);
        EXPECT_GE(under, 5.0) << "too bright";
        EXPECT_LE(under, 10.0) << "dull";
    }
}

TEST_F(ShippedSounds, TapFeedbackIsHeardForUnder300Ms) {
    // Finds and misses can come a fraction of a second apart; their sounds must not pile up.
    for (const char* file : {"tapright.wav", "taperror.wav", "click.wav", "close.wav"}) {
        SCOPED_TRACE(file);
        const double heard = audibleSeconds(decoded(file));
        std::printf("%-18s heard for %.0f ms\n", file, heard * 1000);
        EXPECT_LE(heard, 0.3);
    }
}

TEST_F(ShippedSounds, MusicIsAGaplessLoopThatJoinsItself) {
    for (int track : {1, 2}) {
        const std::string file = "music_" + std::to_string(track) + ".mp3";
        SCOPED_TRACE(file);
        const Pcm once = decoded(file);
        // The decoder drops the encoder's delay and padding: exactly the loop that was written.
        const size_t loop = size_t(std::lround(assetgen::audio::musicScore(track).seconds() * kRate));
        EXPECT_EQ(once.frames(), loop);
        EXPECT_GE(once.frames(), size_t(60 * kRate));
        EXPECT_LT(once.peak(), 32767) << "a sample at full scale";
        // Nothing to click on where the track starts or is followed by silence.
        for (float s : {once.left.front(), once.right.front(), once.left.back(), once.right.back()})
            EXPECT_LT(std::abs(s), 0.01f);

        // The mixer's own loop plays it twice in a row, sample for sample, without a gap.
        const auto twice = mixer_->playMusic(audio(file), 2);
        ASSERT_TRUE(twice);
        ASSERT_GE(twice->frames(), 2 * once.frames());
        size_t differ = 0;
        for (size_t i = 0; i < 2 * once.frames(); ++i)
            if (std::abs(twice->left[i] - once.left[i % once.frames()]) > 1.5f / 32768) ++differ;
        EXPECT_EQ(differ, 0u);
        const Join j = joinLoudness(*twice, once.frames(), meter::Band::Phone);
        std::printf("%s twice: short-term loudness %.2f LUFS, at the join %.2f (dip %.2f LU)\n", file.c_str(),
                    j.median, j.lowest, j.dip());
        EXPECT_LT(j.dip(), 1.5);
    }
}

TEST_F(ShippedSounds, TracksFollowEachOtherWithoutADip) {
    const Pcm tracks[2] = {decoded("music_1.mp3"), decoded("music_2.mp3")};
    ASSERT_TRUE(tracks[0].frames() > 0 && tracks[1].frames() > 0);
    for (int first : {0, 1}) {
        SCOPED_TRACE(first + 1);
        Pcm joined = tracks[first];
        joined.appendSilence(kTrackChangeGap);
        const size_t at = joined.frames();
        joined.append(tracks[1 - first]);
        const Join j = joinLoudness(joined, at, meter::Band::Phone);
        std::printf("music_%d then music_%d: short-term %.2f LUFS, at the change %.2f (dip %.2f LU)\n",
                    first + 1, 2 - first, j.median, j.lowest, j.dip());
        EXPECT_LT(j.dip(), 1.5);
    }
}

TEST_F(ShippedSounds, MusicSitsAFewDbUnderTheEffectsInTheGame) {
    double sum = 0;
    int count = 0;
    for (const auto& level : levels::kEffectLevels) {
        sum += phone(decoded(std::string(level.file)));
        ++count;
    }
    const double effects = sum / count;
    for (const char* file : {"music_1.mp3", "music_2.mp3"}) {
        SCOPED_TRACE(file);
        const Pcm p = decoded(file);
        const double inGame = phone(p) + kMusicVolumeDb;
        std::vector<float> mid(p.frames());
        for (size_t i = 0; i < mid.size(); ++i)
            mid[i] = 0.5f * (p.left[i] + p.right[i]);
        const auto bands = meter::bandEnergies(mid, kRate, {{0, 250}, {0, kRate}});
        const double below250 = bands[0] / bands[1];
        std::printf("%s: %.2f LUFS, phone %.2f, in the game %.2f against the effects' %.2f (%.2f dB under); "
                    "%.0f %% of the energy under 250 Hz\n",
                    file, full(p), phone(p), inGame, effects, effects - inGame, 100 * below250);
        EXPECT_GE(effects - inGame, 3.0) << "the music covers the effects";
        EXPECT_LE(effects - inGame, 6.0) << "the music is lost under the effects";
        EXPECT_LT(below250, 0.3) << "bass a phone cannot play";
    }
}

} // namespace
