/*
 * Joins the theme groups into one shared list, finds themes in it by name and runs a backdrop's
 * builder.
 */
#include "backdrops.h"

#include "themes_list.h"

namespace assetgen::pictures {

const std::vector<Theme>& themes() {
    // Filled on the first call and const afterwards, so pointers from themeByName stay valid and
    // can be compared.
    static const std::vector<Theme> all = [] {
        std::vector<Theme> t;
        addLandThemes(t);
        addWaterThemes(t);
        addTownThemes(t);
        addIndoorThemes(t);
        return t;
    }();
    return all;
}

const Theme* themeByName(const std::string& name) {
    for (const auto& t : themes())
        if (t.name == name) return &t;
    return nullptr;
}

BackdropScene buildBackdrop(const Backdrop& backdrop, std::uint64_t seed) {
    Rng rng(seed);
    // Needs a non-null theme and a variant index within its list.
    return backdrop.theme->build(backdrop.look(), rng);
}

} // namespace assetgen::pictures
