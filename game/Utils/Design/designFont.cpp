#include "Utils/Design/designFont.h"

#include "Utils/Utils.h"
#include "Utils/files.h"

#include <algorithm>
#include <array>
#include <utility>

namespace designFont {

namespace {

// Subsets of Noto Sans CJK Bold that the content tool writes: the characters the shipped texts
// of each language use.
constexpr std::array<std::pair<const char*, const char*>, 3> kScriptFonts{{
    {"ja", "notosanscjk-jp-bold.otf"},
    {"ko", "notosanscjk-kr-bold.otf"},
    {"zh-Hans", "notosanscjk-sc-bold.otf"},
}};

bool shipped(const std::string& file) {
    return filesFile::fileExists(
        {.fileName = filesPath::resource + file, .path = filesFile::Area::resources});
}

} // namespace

Offset FontRecord::platformSpec() const {
    return {.x = 0, .y = platform.this_ == PlatformDescriptor::ios ? 4.0 : 0.0};
}

std::string fontFile(const std::string& name) {
    if (name.empty()) return "";
    const std::string file = name + ".ttf";
    // The engine reads fonts from its resource root, the shipped "GameResources/" folder.
    if (shipped(file)) return file;
    return ""; // the engine's default font
}

std::vector<std::string> fontChain(const std::string& requested, const std::string& languageCode) {
    std::vector<std::string> fonts;
    for (const auto& [code, file] : kScriptFonts)
        if (languageCode == code && shipped(file)) fonts.emplace_back(file);
    fonts.push_back(requested);
    for (const auto& [code, file] : kScriptFonts)
        if (languageCode != code && shipped(file)) fonts.emplace_back(file);
    return fonts;
}

} // namespace designFont
