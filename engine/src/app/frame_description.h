// frame_description.h — the last drawn frame as plain data, for the benchmarks' floor program: the
// textures it samples (image files, or texts with their font and pixel size), its commands and its
// vertices, so another program can decode the same files and draw the same quads.
#pragma once

#include "engine/draw_list.h"
#include "engine/renderer.h"

#include <nlohmann/json.hpp>

namespace engine {

nlohmann::json describeFrame(const DrawList& list, const Renderer& renderer);

} // namespace engine
