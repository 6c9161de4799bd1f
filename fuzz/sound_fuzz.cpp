// Sound file headers: the WAV and MP3 length readers on any bytes, and the by-content reader on
// the bytes as a file. A length is a finite number of milliseconds, never negative.
#include "engine/effects/sound_file.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void checkLength(const std::optional<double>& ms) {
    if (ms && (!std::isfinite(*ms) || *ms < 0)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::effects;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkLength(wavLengthMs(bytes));
    checkLength(mp3LengthMs(bytes));

    static const std::string path =
        "/tmp/kestrelle-fuzz-sound-" + std::to_string(static_cast<long>(getpid()));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(size));
    const auto r = soundFileLength(path);
    checkLength(r.ms);
    if (!r.ms && r.error.empty()) std::abort();
    return 0;
}
