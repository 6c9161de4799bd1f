// atlas.h — the libGDX text texture atlas (pages of packed regions), older and newer layouts.
//
// Notes:
// - Lines are read by key, not position; blank lines end a page; unknown keys are ignored.
// - Region x, y are the top-left on the page (y down); width, height the packed, unrotated size.
//   A rotated region was packed turned 90° counter-clockwise and covers height × width pixels.
// - offsetX/offsetY measure the packed rectangle from the original's left and bottom edges.
// - Page options the drawing honours: `pma` (the image is uploaded as it is) and `filter`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::effects {

enum class AtlasFilter : uint8_t { Nearest, Linear };

struct AtlasPage {
    std::string name;          // image file as written
    std::string path;          // resolved against the atlas folder
    int width = 0, height = 0; // 0 when the file gives no size
    bool pma = false;          // colours premultiplied by alpha
    // `filter: min, mag`; a page without the line is sampled Nearest, as the format says.
    AtlasFilter minFilter = AtlasFilter::Nearest, magFilter = AtlasFilter::Nearest;
    bool mipmaps = false; // the min filter is one of the MipMap kinds
};

struct Uv {
    float u = 0, v = 0;
};

struct AtlasRegion {
    std::string name;
    int page = 0; // index into Atlas::pages
    int x = 0, y = 0;
    int width = 0, height = 0; // packed size, before rotation
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0; // from the original's left and bottom edges
    int degrees = 0;              // 0 or 90 (counter-clockwise packing)
    int index = -1;               // frame number in a sequence, -1 for none
    // Image corners in y-up order: bottom-left, upper-left, upper-right, bottom-right.
    std::array<Uv, 4> uvs;
    bool rotated() const { return degrees == 90; }
};

struct Atlas {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    // By name, and by name and index for sequence frames; nullptr when absent.
    const AtlasRegion* find(std::string_view name, int index = -1) const;
};

struct AtlasLoadResult {
    std::optional<Atlas> atlas;
    std::string error;                 // one line, when atlas is empty
    std::vector<std::string> warnings; // skipped parts, one line each
};

AtlasLoadResult parseAtlas(std::string_view text, const std::string& baseDir = "");
AtlasLoadResult loadAtlas(const std::string& path);

// Fills region.uvs from its page size; a page without a size gets it from its image later.
void computeRegionUvs(AtlasRegion& region, const AtlasPage& page);

} // namespace engine::effects
