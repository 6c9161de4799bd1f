// encode.h — WAV (16-bit PCM) and MP3 (LAME, fixed constant-bit-rate settings, with the Info tag
// that gives the encoder's delay and padding) bytes of a synthesised sound. Neither format
// carries a date or an encoder state that differs between runs, and jobs running side by side get
// what one alone gets: the MP3 calls take turns, as the library's own state is shared.
#pragma once

#include "audio/synth.h"

#include <string>

namespace assetgen::audio {

std::string wavBytes(const Mono& samples);
// Empty on an encoder failure.
std::string mp3Bytes(const Stereo& samples, int kbps);
// The MP3 decoded by LAME's own decoder (with the encoder's delay still in front).
Stereo decodeMp3(const std::string& bytes);
// MP3 bytes that decode at the samples' loudness: the round trip through the encoder plays a
// little quieter (about 0.4 dB here), so that loss is made up before encoding, and measured back
// (encoded again when it was different).
std::string mp3BytesAtLevel(Stereo samples, int kbps);

} // namespace assetgen::audio
