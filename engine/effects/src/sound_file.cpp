/*
 * Works out how long a WAV or MP3 sound plays from its headers, without decoding any audio.
 * soundFileLength reads the whole file into memory, picks a parser by the first four bytes and
 * turns a missing result into an error text. The WAV path divides the data size by the byte rate;
 * the MP3 path walks frame by frame, adding up samples, unless a frame count near the start gives
 * the answer at once. The parsers keep no state between calls and report failure as nullopt.
 */
#include "engine/effects/sound_file.h"

#include "engine/files.h"

#include <cstdint>
#include <cstring>

namespace engine::effects {

namespace {

uint32_t le32(const unsigned char* p) {
    // The top byte is widened first: as a plain int, a value of 0x80 or more would be shifted into
    // the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct FrameHeader {
    int sampleRate = 0;
    int samples = 0; // per frame
    size_t bytes = 0;
    int version = 0; // 1, 2 or 25
    int channelMode = 0;
};

// Reads four bytes without a bounds check, so callers make sure that pos + 4 fits first.
std::optional<FrameHeader> frameHeader(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    int versionBits = (p[1] >> 3) & 3, layerBits = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt; // reserved values, or free format (no length in the header)
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static const int bitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    FrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    // Versions 2 and 25 share the bitrate tables but not the sample rates.
    const int v = h.version == 1 ? 0 : 1;
    // The layer bits count downwards: 3 is layer 1, and 1 is layer 3.
    const int layer = 4 - layerBits; // 1, 2 or 3
    h.sampleRate = rates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][rateIndex];
    const int kbps = bitrates[v][layer - 1][bitrateIndex];
    h.channelMode = p[3] >> 6;
    if (layer == 1) {
        h.samples = 384;
        // Layer 1 counts in slots of four bytes, so the division rounds down before the
        // multiplication and padding adds a whole slot.
        h.bytes = static_cast<size_t>((12 * kbps * 1000 / h.sampleRate + padding) * 4);
    } else if (layer == 2 || h.version == 1) {
        h.samples = 1152;
        // 144 is 1152 samples over 8 bits. At 128 kbps and 44100 Hz this gives 417 bytes, or 418
        // with padding.
        h.bytes = static_cast<size_t>(144 * kbps * 1000 / h.sampleRate + padding);
    } else {
        h.samples = 576;
        h.bytes = static_cast<size_t>(72 * kbps * 1000 / h.sampleRate + padding);
    }
    return h;
}

} // namespace

std::optional<double> wavLengthMs(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        // Only the eight header bytes are known to be present here; each branch checks its own
        // body.
        uint32_t size = le32(p + pos + 4);
        const size_t body = pos + 8;
        if (std::memcmp(p + pos, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > bytes.size()) return std::nullopt;
            byteRate = le32(p + body + 8);
            if (le16(p + body + 2) == 0 || byteRate == 0) return std::nullopt;
        } else if (std::memcmp(p + pos, "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt; // data before its format
            // Streaming writers leave the size unset (0 or ~0): the rest of the file is data.
            size_t available = bytes.size() - body;
            size_t dataBytes = size == 0 || size > available ? available : size;
            // For example, 88200 data bytes at 176400 bytes per second give 500 ms.
            return dataBytes * 1000.0 / byteRate;
        }
        // Chunks are padded to an even length and the size leaves the pad byte out: a size of 5
        // moves on by 6.
        pos = body + size + (size & 1);
        if (pos < body) break; // overflow on a broken size
    }
    return std::nullopt;
}

std::optional<double> mp3LengthMs(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t pos = 0;
    // ID3v2 tags (there may be more than one) come first.
    while (pos + 10 <= n && std::memcmp(p + pos, "ID3", 3) == 0) {
        // Each size byte carries seven bits, so 0, 0, 2, 1 means 257. A size reaching past the end
        // puts pos beyond n, which ends both loops without a result.
        size_t size = (size_t(p[pos + 6] & 0x7F) << 21) | (size_t(p[pos + 7] & 0x7F) << 14) |
                      (size_t(p[pos + 8] & 0x7F) << 7) | size_t(p[pos + 9] & 0x7F);
        // The size excludes the ten-byte header and, when the flag is set, a footer of the same
        // length.
        pos += 10 + size + ((p[pos + 5] & 0x10) ? 10 : 0);
    }
    uint64_t samples = 0;
    int sampleRate = 0;
    bool first = true;
    while (pos + 4 <= n) {
        auto h = frameHeader(p + pos);
        // Once the first frame is accepted its sample rate is binding, which weeds out later false
        // syncs.
        if (!h || (sampleRate && h->sampleRate != sampleRate)) {
            ++pos; // lost sync (junk, a trailing tag): look for the next frame
            continue;
        }
        if (first) {
            // A chance 0xFFE in junk is not a frame: the next frame must follow it.
            size_t next = pos + h->bytes;
            if (next + 4 <= n) {
                auto h2 = frameHeader(p + next);
                if (!h2 || h2->sampleRate != h->sampleRate) {
                    ++pos;
                    continue;
                }
            } else if (next != n) {
                ++pos;
                continue;
            }
            first = false;
            sampleRate = h->sampleRate;
            // A Xing/Info frame carries the frame count and holds no audio itself.
            size_t side = h->version == 1 ? (h->channelMode == 3 ? 17 : 32) : (h->channelMode == 3 ? 9 : 17);
            size_t tag = pos + 4 + side;
            if (tag + 12 <= n &&
                (std::memcmp(p + tag, "Xing", 4) == 0 || std::memcmp(p + tag, "Info", 4) == 0)) {
                uint32_t flags =
                    (uint32_t(p[tag + 4]) << 24) | (p[tag + 5] << 16) | (p[tag + 6] << 8) | p[tag + 7];
                // Bit 0 says the frame count is present. Without it this frame is skipped
                // uncounted and the walk goes on.
                if (flags & 1) {
                    uint32_t frames =
                        (uint32_t(p[tag + 8]) << 24) | (p[tag + 9] << 16) | (p[tag + 10] << 8) | p[tag + 11];
                    // 1000 frames of 1152 samples at 44100 Hz give about 26122 ms.
                    return frames * double(h->samples) * 1000.0 / h->sampleRate;
                }
                pos += h->bytes;
                continue;
            }
        }
        samples += static_cast<uint64_t>(h->samples);
        // The smallest accepted frame is 24 bytes, so the walk always advances.
        pos += h->bytes;
    }
    // Still zero when no frame was accepted, which also keeps the division below valid.
    if (sampleRate == 0) return std::nullopt;
    return samples * 1000.0 / sampleRate;
}

SoundLength soundFileLength(const std::string& path) {
    auto bytes = files::readFile(path);
    if (!bytes) return {.error = "audio: cannot read " + path};
    // A RIFF file never falls through to the MP3 search, which might find chance frames in its
    // data.
    if (bytes->size() >= 4 && bytes->compare(0, 4, "RIFF") == 0) {
        if (auto ms = wavLengthMs(*bytes)) return {.ms = ms};
        return {.error = "audio: broken WAV header in " + path};
    }
    if (auto ms = mp3LengthMs(*bytes)) return {.ms = ms};
    return {.error = "audio: not a WAV or MP3 file: " + path};
}

} // namespace engine::effects
