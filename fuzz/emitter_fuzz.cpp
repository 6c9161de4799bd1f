// Emitter descriptions: the parse, a parameter overlay (the input's second half) and a few seconds
// of simulation of what loaded. Nothing may crash; a failure says why.
#include "engine/effects/emitter.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::effects;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // An optional "\n--\n" splits the description from a parameter overlay.
    const size_t cut = text.find("\n--\n");
    const auto r = parseEmitter(text.substr(0, cut), {.baseDir = "emitters"});
    if (!r.config) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    EmitterConfig config = *r.config;
    if (cut != std::string_view::npos) applyEmitterParams(config, text.substr(cut + 4));
    ParticleEmitter emitter(config, 1234);
    emitter.start();
    for (int i = 0; i < 60; ++i)
        emitter.update(1.0 / 20);
    return 0;
}
