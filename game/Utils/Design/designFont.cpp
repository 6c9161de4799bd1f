#include "Utils/Design/designFont.h"

#include "Utils/Utils.h"
#include "Utils/files.h"

namespace designFont {

Offset FontRecord::platformSpec() const {
    return {.x = 0, .y = platform.this_ == PlatformDescriptor::ios ? 4.0 : 0.0};
}

std::string fontFile(const std::string& name) {
    if (name.empty()) return "";
    const std::string file = name + ".ttf";
    // The engine reads fonts from its resource root, the shipped "GameResources/" folder.
    if (filesFile::fileExists({.fileName = filesPath::resource + file, .path = filesFile::Area::resources}))
        return file;
    return ""; // the engine's default font
}

} // namespace designFont
