/*
 * Turns the text of a texture atlas into a list of pages and a list of regions that point back to
 * their page by index. parseAtlas walks the lines as a small state machine: a blank line closes
 * the page, the next line names a new one, a line without a colon opens a region, and "key: value"
 * lines fill whichever of the two is open. A region's defaults and texture coordinates are settled
 * only when it closes. loadAtlas adds the file reading and passes on the folder that page images
 * are resolved against.
 */
#include "engine/effects/atlas.h"

#include "engine/files.h"
#include "path_util.h"

#include <algorithm>
#include <cstdlib>

namespace engine::effects {

using detail::folderOf;
using detail::joinPath;

namespace {

// Returns a view into the caller's text, so nothing is copied. Carriage returns go too, which lets
// files with CRLF line ends parse like the others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Gives at least one element, even for an empty string, so the parser can read vals[0] without a
// size check. Empty fields are kept: "1,,2" gives three values.
std::vector<std::string_view> splitValues(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        out.push_back(
            trim(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

bool toInt(std::string_view s, int& out) {
    std::string str(s);
    char* end = nullptr;
    long v = std::strtol(str.c_str(), &end, 10);
    // The whole string must be a number, so "12px" and "1.5" fail. The range check comes before
    // the cast to int and also rejects the extreme values strtol returns on overflow. On failure
    // `out` keeps its old value.
    if (str.empty() || end != str.c_str() + str.size() || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Reads `count` integers into the outputs; false when any is missing or not a number.
bool ints(const std::vector<std::string_view>& vals, std::initializer_list<int*> outs) {
    // Surplus values are ignored. When a later value is bad, the outputs before it have already
    // been written.
    if (vals.size() < outs.size()) return false;
    size_t i = 0;
    for (int* o : outs)
        if (!toInt(vals[i++], *o)) return false;
    return true;
}

} // namespace

// The first match in file order wins, and a negative index accepts any frame of that name. The
// pointer leads into `regions`, so it lasts only as long as that vector is left unchanged.
const AtlasRegion* Atlas::find(std::string_view name, int index) const {
    for (const AtlasRegion& r : regions)
        if (r.name == name && (index < 0 || r.index == index)) return &r;
    return nullptr;
}

void computeRegionUvs(AtlasRegion& r, const AtlasPage& page) {
    // With no page size there is nothing to divide by, so the coordinates stay as they are until
    // the size is known and this runs again.
    if (page.width <= 0 || page.height <= 0) return;
    const float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
    const bool rot = r.rotated();
    float u = r.x / pw, v = r.y / ph;
    // Width and height describe the unturned image, so a turned region swaps them on the page. At
    // x 20, y 40, with width 30 and height 10 on a 100 by 100 page, it spans u 0.2 to 0.3 and v
    // 0.4 to 0.7.
    float u2 = (r.x + (rot ? r.height : r.width)) / pw;
    float v2 = (r.y + (rot ? r.width : r.height)) / ph;
    if (rot)
        r.uvs = {Uv{u2, v2}, Uv{u, v2}, Uv{u, v}, Uv{u2, v}}; // undoes the counter-clockwise packing
    else
        r.uvs = {Uv{u, v2}, Uv{u, v}, Uv{u2, v}, Uv{u2, v2}};
}

AtlasLoadResult parseAtlas(std::string_view text, const std::string& baseDir) {
    AtlasLoadResult result;
    Atlas atlas;
    bool inPage = false;
    AtlasRegion* region = nullptr;
    // Records that the original size was given, since the region's numbers alone would not tell a
    // written value from a default.
    bool origSet = false;
    int lineNo = 0;
    // Builds a fresh result, so a failed parse returns neither an atlas nor the warnings gathered
    // so far. The line number is captured by reference and names the line being read.
    auto fail = [&](const std::string& what) {
        return AtlasLoadResult{.error = "atlas: " + what + " on line " + std::to_string(lineNo)};
    };
    // Fills defaults the region left out, once its lines are all read.
    auto finishRegion = [&] {
        if (!region) return;
        if (!origSet) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        // Done at the end because position, size and rotation may come in any order, and the
        // coordinates depend on all of them.
        computeRegionUvs(*region, atlas.pages[static_cast<size_t>(region->page)]);
        region = nullptr;
    };

    size_t pos = 0;
    // The `<=` lets the text after the last newline be read as a line, even when it is empty.
    // Without a further newline, pos becomes size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            trim(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;

        if (line.empty()) {
            finishRegion();
            inPage = false;
            continue;
        }
        if (!inPage) {
            AtlasPage page;
            page.name = std::string(line);
            page.path = joinPath(baseDir, page.name);
            atlas.pages.push_back(std::move(page));
            inPage = true;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            // Must come before the push below: growing `regions` can move its elements, which
            // would leave `region` dangling.
            finishRegion();
            AtlasRegion r;
            r.name = std::string(line);
            r.page = static_cast<int>(atlas.pages.size() - 1);
            atlas.regions.push_back(std::move(r));
            region = &atlas.regions.back();
            origSet = false;
            continue;
        }
        std::string_view key = trim(line.substr(0, colon));
        auto vals = splitValues(trim(line.substr(colon + 1)));
        if (!region) {
            // A page exists here, because inPage is set only after one has been pushed.
            AtlasPage& page = atlas.pages.back();
            if (key == "size") {
                if (!ints(vals, {&page.width, &page.height})) return fail("bad page size");
            } else if (key == "filter") {
                // One value sets both; MipMap kinds sample linearly within a level unless they
                // name Nearest first (MipMapNearestNearest, MipMapNearestLinear).
                auto filterOf = [&](std::string_view v, AtlasFilter& f) {
                    if (v == "Nearest" || v == "MipMapNearestNearest" || v == "MipMapNearestLinear")
                        f = AtlasFilter::Nearest;
                    else if (v == "Linear" || v == "MipMap" || v == "MipMapLinearNearest" ||
                             v == "MipMapLinearLinear")
                        f = AtlasFilter::Linear;
                    else
                        result.warnings.push_back("atlas: page " + page.name + " has an unknown filter " +
                                                  std::string(v) + "; sampled " +
                                                  (f == AtlasFilter::Nearest ? "Nearest" : "Linear"));
                };
                filterOf(vals[0], page.minFilter);
                filterOf(vals.size() > 1 ? vals[1] : vals[0], page.magFilter);
                // Only the first value, the minification filter, decides whether mipmaps are made.
                page.mipmaps = vals[0].starts_with("MipMap");
            } else if (key == "pma") {
                page.pma = vals[0] == "true";
            }
            continue; // format, repeat, scale and anything newer: not needed to draw
        }
        AtlasRegion& r = *region;
        if (key == "bounds") {
            if (!ints(vals, {&r.x, &r.y, &r.width, &r.height})) return fail("bad bounds");
        } else if (key == "xy") {
            if (!ints(vals, {&r.x, &r.y})) return fail("bad xy");
        } else if (key == "size") {
            if (!ints(vals, {&r.width, &r.height})) return fail("bad size");
        } else if (key == "offsets") {
            if (!ints(vals, {&r.offsetX, &r.offsetY, &r.originalWidth, &r.originalHeight}))
                return fail("bad offsets");
            origSet = true;
        } else if (key == "orig") {
            if (!ints(vals, {&r.originalWidth, &r.originalHeight})) return fail("bad orig");
            origSet = true;
        } else if (key == "offset") {
            if (!ints(vals, {&r.offsetX, &r.offsetY})) return fail("bad offset");
        } else if (key == "rotate") {
            int deg = 0;
            if (vals[0] == "true")
                deg = 90;
            else if (vals[0] == "false")
                deg = 0;
            else if (!toInt(vals[0], deg))
                return fail("bad rotate");
            // C++ keeps the sign of a remainder, hence the added 360: -90 becomes 270 and 450
            // becomes 90.
            deg = ((deg % 360) + 360) % 360;
            if (deg != 0 && deg != 90) {
                result.warnings.push_back("atlas: region " + r.name + " turned " + std::to_string(deg) +
                                          "° is not supported; drawn unturned");
                deg = 0;
            }
            r.degrees = deg;
        } else if (key == "index") {
            if (!toInt(vals[0], r.index)) return fail("bad index");
        }
        // split, pad and unknown keys: nine-patch data and newer extras we do not draw with
        if (r.width < 0 || r.height < 0 || r.x < 0 || r.y < 0) return fail("negative region size");
    }
    // The last region has no following line to close it when the text ends without a newline.
    finishRegion();
    if (atlas.pages.empty()) return {.error = "atlas: no pages"};
    result.atlas = std::move(atlas);
    return result;
}

AtlasLoadResult loadAtlas(const std::string& path) {
    auto text = files::readFile(path);
    if (!text) return {.error = "atlas: cannot read " + path};
    auto result = parseAtlas(*text, folderOf(path));
    // Parse errors don't know the file, so its path is added here; the read error above already
    // names it.
    if (!result.atlas) result.error += " (" + path + ")";
    return result;
}

} // namespace engine::effects
