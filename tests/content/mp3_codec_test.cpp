// The music jobs' MP3 round trip while other jobs run beside them: the library keeps state of its
// own between its encoders and decoders, so a track's level (measured on its decoded samples) and
// so its file must not depend on what another thread encodes or decodes at the same moment.
#include "audio/encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace assetgen::audio;

namespace {

// Three seconds of a chord with a slow beat in it: enough frames for the encoder's bit reservoir
// and the decoder's tables to matter.
Stereo chord() {
    Stereo s;
    const size_t n = 3 * kRate;
    s.left.resize(n);
    s.right.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double beat = 0.6 + 0.4 * std::sin(2 * M_PI * 1.5 * t);
        s.left[i] = float(0.2 * beat * (std::sin(2 * M_PI * 261.6 * t) + std::sin(2 * M_PI * 329.6 * t)));
        s.right[i] = float(0.2 * beat * (std::sin(2 * M_PI * 392.0 * t) + std::sin(2 * M_PI * 523.3 * t)));
    }
    return s;
}

TEST(Mp3Codec, JobsSideBySideGetTheBytesAndSamplesOneAloneGets) {
    const Stereo source = chord();
    const std::string alone = mp3Bytes(source, 128);
    ASSERT_FALSE(alone.empty());
    const Stereo decodedAlone = decodeMp3(alone);
    ASSERT_GE(decodedAlone.left.size(), source.left.size());

    constexpr int kThreads = 8;
    std::vector<int> sameBytes(kThreads), sameSamples(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            const std::string bytes = mp3Bytes(source, 128);
            sameBytes[size_t(i)] = bytes == alone;
            const Stereo decoded = decodeMp3(alone);
            sameSamples[size_t(i)] = decoded.left == decodedAlone.left && decoded.right == decodedAlone.right;
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_TRUE(sameBytes[size_t(i)]) << "thread " << i << " encoded other bytes";
        EXPECT_TRUE(sameSamples[size_t(i)]) << "thread " << i << " decoded other samples";
    }
}

} // namespace
