// sound_file.h — how long a sound file plays, read without decoding the samples: the WAV
// header's data size over its byte rate, or the MP3 frames (a Xing/Info frame count when the
// encoder wrote one, else a scan of every frame header).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::effects {

std::optional<double> wavLengthMs(std::string_view bytes);
std::optional<double> mp3LengthMs(std::string_view bytes);

struct SoundLength {
    std::optional<double> ms;
    std::string error; // one line, when ms is empty
};
// By content, not by name: RIFF/WAVE, else MP3.
SoundLength soundFileLength(const std::string& path);

} // namespace engine::effects
