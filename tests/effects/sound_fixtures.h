// Sound files written by the tests themselves: silent PCM WAVs of a chosen length.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace effects_test {

inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// A PCM WAV of `ms` of silence; `extraChunk` puts a LIST chunk (odd size, padded) before the format.
inline std::string wav(double ms, int rate = 8000, int channels = 1, bool extraChunk = false,
                       bool unsizedData = false) {
    uint32_t byteRate = static_cast<uint32_t>(rate * channels * 2);
    uint32_t dataBytes = static_cast<uint32_t>(byteRate * ms / 1000);
    std::string s = "RIFF";
    put32(s, 0);
    s += "WAVE";
    if (extraChunk) {
        s += "LIST";
        put32(s, 3);
        s += "abc";
        s.push_back('\0');
    }
    s += "fmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, static_cast<uint16_t>(channels));
    put32(s, static_cast<uint32_t>(rate));
    put32(s, byteRate);
    put16(s, static_cast<uint16_t>(channels * 2));
    put16(s, 16);
    s += "data";
    put32(s, unsizedData ? 0xFFFFFFFFu : dataBytes);
    s.append(dataBytes, '\0');
    return s;
}

// Writes `bytes` into the test output folder; the path.
inline std::string writeFixture(const std::string& name, const std::string& bytes) {
    std::string path = std::string(KESTRELLE_TEST_OUTPUT_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace effects_test
