// Skeleton JSON against a small atlas that names the attachments the seeds use: the parse, then
// every animation played for a second on a posed skeleton. Nothing may crash; a failure says why.
#include "engine/effects/atlas.h"
#include "engine/effects/skeleton.h"
#include "engine/effects/skeleton_data.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

const char* const kAtlas = R"(cursor.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
hand
  rotate: true
  xy: 2, 4
  size: 20, 10
  orig: 20, 10
  offset: 0, 0
  index: -1
ring
  rotate: false
  xy: 30, 2
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
wing1
  xy: 48, 0
  size: 8, 8
wing2
  xy: 56, 0
  size: 8, 8
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::effects;
    static const std::shared_ptr<const Atlas> atlas = [] {
        auto r = parseAtlas(kAtlas);
        if (!r.atlas) std::abort();
        return std::make_shared<const Atlas>(std::move(*r.atlas));
    }();
    const auto r = parseSkeleton(std::string_view(reinterpret_cast<const char*>(data), size), atlas);
    if (!r.data) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    Skeleton skeleton(r.data);
    AnimationState state(r.data);
    for (const auto& animation : r.data->animations) {
        state.setAnimation(0, animation.name, true);
        for (int i = 0; i < 5; ++i) {
            state.update(0.25f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
        }
    }
    return 0;
}
