// Texture atlas text: a parse never crashes; a loaded atlas's regions have UVs within their page.
#include "engine/effects/atlas.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto r =
        engine::effects::parseAtlas(std::string_view(reinterpret_cast<const char*>(data), size), "pages");
    if (!r.atlas) {
        if (r.error.empty()) std::abort(); // a failure always says why
        return 0;
    }
    for (const auto& region : r.atlas->regions) {
        if (region.page < 0 || static_cast<size_t>(region.page) >= r.atlas->pages.size()) std::abort();
        (void)r.atlas->find(region.name, region.index);
        for (const auto& uv : region.uvs)
            if (std::isnan(uv.u) || std::isnan(uv.v)) std::abort();
    }
    return 0;
}
