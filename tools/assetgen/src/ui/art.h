// art.h — the interface art catalogue: every image of the interface folder with its size in
// points and its drawing. The jobs write each at 1x and @2x (backgrounds once, at full size).
#pragma once

#include "job.h"

#include <cairo.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace assetgen::ui {

struct UiArt {
    std::string name;                                   // file name without extension, e.g. "button_green"
    double w, h;                                        // points
    bool jpeg = false;                                  // opaque art (backgrounds, tiles) ships as JPEG
    bool retina = true;                                 // false: one file only, drawn at w x h pixels
    std::function<void(cairo_t*, const Context&)> draw; // draws into (0, 0, w, h)
    std::string source; // inputs of the drawing besides the code (a header's title text)
    // The files hold the art at this share of its size in points: art that is only ever shown
    // smaller than its record's size (the screens scale the header records) ships no pixel more.
    double pixelScale = 1;
    std::string problem; // when set, the art is not written and its job fails with this
};

std::vector<UiArt> controlArt(); // buttons, popups, plates, progress, stars, marks
std::vector<UiArt> iconArt();    // icons, currencies, shop packs
std::vector<UiArt> frameArt();   // logo, countdown, zoom hint, worm, waves
std::vector<UiArt> sceneryArt(); // backgrounds, coming-soon tiles, photo placeholder

// The interface texts of each language: language code -> the file's JSON.
using TextsByLanguage = std::map<std::string, std::string>;

// The localised header images described by the interface texts (records with "image", "w",
// "h" and the title "text") of every language, lettered in the language's font; a language
// whose texts cannot be read has none.
std::vector<UiArt> headerArt(const TextsByLanguage& texts);

std::vector<UiArt> allArt(const TextsByLanguage& texts);

} // namespace assetgen::ui
