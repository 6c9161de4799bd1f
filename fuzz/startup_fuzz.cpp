// One start of the game model with the fuzzed bytes as one outside file (chosen by the target's
// KESTRELLE_FUZZ_INPUT), every other file good. A start must never crash, a broken saved file must
// read as absent and stay as it was, and whatever the game writes must read back.
#include "support/startup_run.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzrun::Input input = *fuzzrun::inputByName(KESTRELLE_FUZZ_INPUT);
    static const std::string scratch =
        "/tmp/kestrelle-fuzz-" KESTRELLE_FUZZ_INPUT "-" + std::to_string(static_cast<long>(getpid()));
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto out = fuzzrun::runStartup(input, bytes, scratch, KESTRELLE_SOURCE_DIR);
    if (input != fuzzrun::Input::levelData && !out.started) {
        std::fprintf(stderr, "the game did not start: %s\n", out.failure.value_or("").c_str());
        std::abort();
    }
    if (out.inputAfterLoad != bytes) {
        std::fprintf(stderr, "loading changed the outside file\n");
        std::abort();
    }
    if (!out.unreadableAfterSave.empty()) {
        std::fprintf(stderr, "a saved file does not read back: %s\n", out.unreadableAfterSave[0].c_str());
        std::abort();
    }
    return 0;
}
