#include "audio/encode.h"

#include "audio/dynamics.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace assetgen::audio {

namespace {

// The MP3 library keeps state of its own across all its encoders and decoders (two decoders running
// at once in two threads give different samples, and can crash), so the jobs that run side by side
// take turns with it: one encode or decode at a time in the process.
std::mutex& mp3LibraryTurn() {
    static std::mutex turn;
    return turn;
}

void putLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

std::int16_t toPcm(float s) {
    double clipped = std::clamp(double(s), -1.0, 1.0);
    return static_cast<std::int16_t>(std::lround(clipped * 32767.0));
}

} // namespace

std::string wavBytes(const Mono& samples) {
    std::string out;
    std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.reserve(44 + dataBytes);
    out += "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2); // PCM
    putLe(out, 1, 2); // mono
    putLe(out, kRate, 4);
    putLe(out, kRate * 2, 4); // bytes per second
    putLe(out, 2, 2);         // block align
    putLe(out, 16, 2);        // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (float s : samples)
        putLe(out, std::uint16_t(toPcm(s)), 2);
    return out;
}

std::string mp3Bytes(const Stereo& samples, int kbps) {
    const std::lock_guard turn(mp3LibraryTurn());
    lame_global_flags* gf = lame_init();
    if (!gf) return {};
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 5);
    // The Info tag's encoder delay and padding let the decoder (libmpg123 in SDL_mixer) drop
    // exactly what the encoder added, so a loop is as long as it was written and joins itself.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return {};
    }
    size_t n = std::min(samples.left.size(), samples.right.size());
    std::vector<short> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        left[i] = toPcm(samples.left[i]);
        right[i] = toPcm(samples.right[i]);
    }
    std::string out;
    constexpr size_t kChunk = 8192;
    std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
    for (size_t at = 0; at < n; at += kChunk) {
        int count = int(std::min(kChunk, n - at));
        int written = lame_encode_buffer(gf, left.data() + at, right.data() + at, count, buffer.data(),
                                         int(buffer.size()));
        if (written < 0) {
            lame_close(gf);
            return {};
        }
        out.append(reinterpret_cast<const char*>(buffer.data()), size_t(written));
    }
    int written = lame_encode_flush(gf, buffer.data(), int(buffer.size()));
    if (written > 0) out.append(reinterpret_cast<const char*>(buffer.data()), size_t(written));
    // The stream starts with a frame kept free for the tag; the tag is known once all is encoded.
    const size_t tag = lame_get_lametag_frame(gf, buffer.data(), buffer.size());
    lame_close(gf);
    if (tag == 0 || tag > out.size()) return {};
    out.replace(0, tag, reinterpret_cast<const char*>(buffer.data()), tag);
    return out;
}

Stereo decodeMp3(const std::string& bytes) {
    Stereo out;
    const std::lock_guard turn(mp3LibraryTurn());
    hip_t hip = hip_decode_init();
    if (!hip) return out;
    constexpr size_t kFeed = 1024;
    std::vector<short> left(1152 * 16), right(1152 * 16);
    for (size_t at = 0; at < bytes.size(); at += kFeed) {
        const size_t count = std::min(kFeed, bytes.size() - at);
        std::vector<unsigned char> chunk(bytes.begin() + long(at), bytes.begin() + long(at + count));
        const int got = hip_decode(hip, chunk.data(), chunk.size(), left.data(), right.data());
        if (got < 0) break;
        for (int i = 0; i < got; ++i) {
            out.left.push_back(float(left[size_t(i)]) / 32768.0f);
            out.right.push_back(float(right[size_t(i)]) / 32768.0f);
        }
    }
    hip_decode_exit(hip);
    return out;
}

std::string mp3BytesAtLevel(Stereo samples, int kbps) {
    // What the round trip loses at these settings, as measured; checked below, so a different
    // encoder build costs one more pass, not a wrong level.
    constexpr double kExpectedLossDb = 0.43;
    const double target = phoneLoudness(samples);
    double gain = std::pow(10.0, kExpectedLossDb / 20.0);
    for (int pass = 0; pass < 2; ++pass) {
        Stereo scaled = samples;
        scale(scaled.left, gain);
        scale(scaled.right, gain);
        std::string bytes = mp3Bytes(scaled, kbps);
        if (bytes.empty()) return bytes;
        const double off = target - phoneLoudness(decodeMp3(bytes));
        if (pass == 1 || !std::isfinite(off) || std::abs(off) < 0.05) return bytes;
        gain *= std::pow(10.0, std::clamp(off, -3.0, 3.0) / 20.0);
    }
    return {};
}

} // namespace assetgen::audio
