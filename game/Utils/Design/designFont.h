// designFont.h — the one title font; texts without a font record use the default font. Characters
// a text's font lacks (Japanese, Korean, Chinese) come from the fallback fonts of its language.
#pragma once

#include <string>
#include <vector>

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

// The fonts a text in `languageCode` asks the engine for, the first drawing every character it
// has and the next ones what it lacks. A language of a script the title font lacks (Japanese,
// Korean, Chinese) starts with its own script's font, so its digits and Latin letters match its
// characters; then comes the font asked for (`requested`, a file; empty: the default font); then
// the other scripts' fonts (a language's own name in the settings' list). Script fonts only when
// shipped; never empty.
std::vector<std::string> fontChain(const std::string& requested, const std::string& languageCode);

} // namespace designFont
