/*
 * Cuts a line of text into stretches that one font of a chain can draw, then measures or draws
 * those stretches side by side. The cutting is shared by measuring and drawing, so both see the
 * same runs and the same advances. Drawing renders each run on its own surface, finds how far its
 * baseline lies from the top, and copies the pieces onto one surface with the baselines level. The
 * fonts are borrowed, while a returned surface belongs to the caller.
 */
#include "render/font_runs.h"

#include "engine/utf8.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdint>

namespace engine::render {

namespace {

bool provides(TTF_Font* f, char32_t cp) {
    return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) != 0;
}

// How far below the top of a run's own rendering its baseline lies: SDL_ttf grows a line upwards
// for glyphs taller than the font's ascent.
int baselineOf(const FontRun& run) {
    // Starts from the font's ascent and is raised by any taller glyph: ascent 20 with a glyph
    // reaching 24 gives 24. Glyphs whose metrics cannot be read are left out.
    int top = TTF_FontAscent(run.font);
    for (const auto& c : utf8::chars(run.text)) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(run.font, static_cast<Uint32>(c.cp), &minx, &maxx, &miny, &maxy, &advance) ==
            0)
            top = std::max(top, maxy);
    }
    return top;
}

int runWidth(const FontRun& run) {
    int w = 0, h = 0;
    if (!run.text.empty()) TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h);
    return w;
}

} // namespace

std::vector<FontRun> splitRuns(const std::vector<TTF_Font*>& chain, std::string_view line) {
    std::vector<FontRun> runs;
    // The first non-null font is the last resort for characters that no font has; without one
    // there is nothing to draw with.
    TTF_Font* first = nullptr;
    for (TTF_Font* f : chain)
        if (f) {
            first = f;
            break;
        }
    if (!first) return runs;
    for (const auto& [bytes, cp] : utf8::chars(line)) {
        TTF_Font* font = nullptr;
        // The current run's font is asked before the chain, even if an earlier font of the chain
        // also has the character. This keeps shared punctuation from splitting a run.
        if (!runs.empty() && provides(runs.back().font, cp)) {
            font = runs.back().font;
        } else {
            for (TTF_Font* f : chain)
                if (provides(f, cp)) {
                    font = f;
                    break;
                }
            // A character no font has stays in the current run, and only at the start of a line
            // does it go to the first font.
            if (!font) font = runs.empty() ? first : runs.back().font;
        }
        if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
        runs.back().text.append(bytes);
    }
    return runs;
}

int lineWidth(const std::vector<TTF_Font*>& chain, std::string_view line) {
    int w = 0;
    for (const auto& run : splitRuns(chain, line))
        w += runWidth(run);
    return w;
}

int lineSkip(const std::vector<TTF_Font*>& chain, std::string_view text) {
    int skip = 0;
    for (const auto& run : splitRuns(chain, text))
        skip = std::max(skip, TTF_FontLineSkip(run.font));
    // Zero means there were no runs, as for an empty text; the line then still gets the height of
    // the first usable font.
    if (skip == 0)
        for (TTF_Font* f : chain)
            if (f) return TTF_FontLineSkip(f);
    return skip;
}

SDL_Surface* renderLine(const std::vector<TTF_Font*>& chain, std::string_view line) {
    const auto runs = splitRuns(chain, line);
    if (runs.empty()) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    // A single run needs no levelling of baselines, so its surface goes out directly.
    if (runs.size() == 1) return TTF_RenderUTF8_Blended(runs[0].font, runs[0].text.c_str(), white);

    struct Piece {
        SDL_Surface* surface = nullptr;
        int x = 0, baseline = 0;
    };
    std::vector<Piece> pieces;
    // Here above is the largest distance from a piece's top to its baseline and below the largest
    // from baseline to bottom; their sum is the height of the result.
    int x = 0, width = 0, above = 0, below = 0;
    for (const auto& run : runs) {
        SDL_Surface* raw = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white);
        // One known 32-bit layout for all pieces lets the copy below read alpha as the top byte of
        // each pixel.
        SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (raw) SDL_FreeSurface(raw);
        const Piece p{s, x, baselineOf(run)};
        if (s) {
            width = std::max(width, x + s->w);
            above = std::max(above, p.baseline);
            below = std::max(below, s->h - p.baseline);
            pieces.push_back(p);
        }
        // The pen moves on even when a run could not be rendered, so later runs keep the places
        // that lineWidth counts on.
        x += runWidth(run);
    }
    SDL_Surface* out = pieces.empty()
                           ? nullptr
                           : SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, above + below),
                                                            32, SDL_PIXELFORMAT_ARGB8888);
    for (const auto& p : pieces) {
        if (out) {
            // Lowers a piece until its baseline meets the common one: with above 30 and a baseline
            // at 24 it starts at row 6.
            const int y0 = above - p.baseline;
            for (int y = 0; y < p.surface->h && y0 + y < out->h; ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(p.surface->pixels) + y * p.surface->pitch);
                auto* dst =
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + (y0 + y) * out->pitch);
                for (int i = 0; i < p.surface->w && p.x + i < out->w; ++i)
                    if ((src[i] >> 24) > (dst[p.x + i] >> 24))
                        dst[p.x + i] = src[i]; // overhangs keep the stronger
            }
        }
        // Pieces are freed even if the result surface could not be made.
        SDL_FreeSurface(p.surface);
    }
    return out;
}

} // namespace engine::render
