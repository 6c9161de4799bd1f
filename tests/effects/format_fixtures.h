// Helpers that write the other tools' forms of our effect files in the tests: gzip'd and base64'd
// image data as emitter descriptions embed it, and a designer's .pex flame.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace effects_test {

// gzip (or, with zlibHeader, zlib) data of `bytes`.
inline std::string gzip(std::string_view bytes, bool zlibHeader = false) {
    // Zeroed fields leave the allocator callbacks null, which makes zlib use its own.
    z_stream zs{};
    // 15 window bits give a zlib wrapper; adding 16 asks for a gzip one.
    if (deflateInit2(&zs, 9, Z_DEFLATED, zlibHeader ? 15 : 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The bound needs the initialised stream. It covers the worst case, so a single finishing call
    // can write everything and any result but stream end is an error.
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32, '\0');
    // zlib's input pointer is not const, but deflate only reads through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Packs three bytes into 24 bits and writes them as four characters of 6 bits each. Bytes absent
// from the last group count as zero and their characters become '=': "M" gives "TQ==". Empty input
// gives an empty string.
inline std::string base64(std::string_view bytes) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Going through uint8_t stops bytes from 0x80 up from being sign-extended and flooding the
        // higher bits.
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? a[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? a[v & 63] : '=';
    }
    return out;
}

// A flame as the designer writes it: y-down, rising under a negative gravity.
inline const char* flamePex = R"(<?xml version="1.0"?>
<particleEmitterConfig>
  <texture name="dot.png"/>
  <sourcePositionVariance x="7" y="2"/>
  <speed value="90"/> <speedVariance value="10"/>
  <particleLifeSpan value="1.5"/> <particleLifespanVariance value="0.25"/>
  <angle value="270"/> <angleVariance value="12"/>
  <gravity x="0" y="-120"/>
  <radialAcceleration value="0"/> <tangentialAcceleration value="3"/>
  <radialAccelVariance value="1"/> <tangentialAccelVariance value="2"/>
  <startColor red="1" green="0.5" blue="0.1" alpha="0.8"/>
  <startColorVariance red="0.1" green="0" blue="0" alpha="0.2"/>
  <finishColor red="0.6" green="0" blue="0" alpha="0"/>
  <finishColorVariance red="0" green="0" blue="0" alpha="0"/>
  <maxParticles value="120"/>
  <startParticleSize value="40"/> <startParticleSizeVariance value="8"/>
  <finishParticleSize value="10"/> <FinishParticleSizeVariance value="4"/>
  <duration value="-1.00"/>
  <emitterType value="0"/>
  <maxRadius value="0"/> <maxRadiusVariance value="0"/>
  <minRadius value="0"/> <minRadiusVariance value="0"/>
  <rotatePerSecond value="0"/> <rotatePerSecondVariance value="0"/>
  <blendFuncSource value="770"/> <blendFuncDestination value="1"/>
  <rotationStart value="0"/> <rotationStartVariance value="0"/>
  <rotationEnd value="90"/> <rotationEndVariance value="5"/>
</particleEmitterConfig>
)";

// The \x89 escape ends at the P, which is no hex digit. The explicit length takes exactly the
// eight signature bytes.
inline const std::string pngSignature = std::string("\x89PNG\r\n\x1a\n", 8);

} // namespace effects_test
