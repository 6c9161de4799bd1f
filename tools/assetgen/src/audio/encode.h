// encode.h — WAV (16-bit PCM) and MP3 (LAME, fixed constant-bit-rate settings) bytes of a
// synthesised sound. Neither format carries a date or an encoder state that differs between runs.
#pragma once

#include "audio/synth.h"

#include <string>

namespace assetgen::audio {

std::string wavBytes(const Mono& samples);
// Empty on an encoder failure.
std::string mp3Bytes(const Stereo& samples, int kbps);

} // namespace assetgen::audio
