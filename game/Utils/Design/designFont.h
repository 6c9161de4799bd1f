// designFont.h — the one title font; texts without a font record use the default font.
#pragma once

#include <string>

namespace designFont {

struct Offset {
    double x = 0, y = 0; // canvas units
};

struct FontRecord {
    std::string name; // font file name without extension, shipped with the resources
    Offset offset;
    // Added by screens to the vertical position of some titles: y 4 on iOS, 0 elsewhere.
    Offset platformSpec() const;
};

inline const FontRecord titleFont{.name = "calibri-bold", .offset = {}};

// The file the engine loads for a font name: "<name>.ttf" in the resources when it is there, else
// the engine's default font (empty).
std::string fontFile(const std::string& name);

} // namespace designFont
