// font_runs.h — one line of text in a chain of fonts (the requested font, then its fallbacks).
//
// Each character is drawn by the first font of the chain that has it; a character the font of the
// run before it also has stays in that run, so the spaces, digits and punctuation of a Japanese
// line keep the Japanese font and a Latin line is one run of the requested font. Runs are measured
// and drawn on one baseline. A character no font has is drawn by the first font (its missing-glyph
// box). Notes: the chain's fonts are open at the line's pixel size; null entries are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine::render {

struct FontRun {
    TTF_Font* font = nullptr;
    std::string text; // UTF-8
};

// The line cut into runs of one font each (empty for an empty line or an empty chain).
std::vector<FontRun> splitRuns(const std::vector<TTF_Font*>& chain, std::string_view line);

// The advance width of the line in pixels.
int lineWidth(const std::vector<TTF_Font*>& chain, std::string_view line);

// The largest line skip of the fonts the text uses (the first font's when it uses none).
int lineSkip(const std::vector<TTF_Font*>& chain, std::string_view text);

// The line drawn white with its coverage in alpha (32-bit ARGB), or null. Like one font's
// rendering, the surface's top is the line's top: the baseline lies as far down as the tallest
// run needs (accented capitals reach above a font's ascent).
SDL_Surface* renderLine(const std::vector<TTF_Font*>& chain, std::string_view line);

} // namespace engine::render
