// art.h — the clip-art sources: the pinned npm packages under Context::artRoot, drawn with librsvg.
#pragma once

#include "../job.h"

#include <cairo.h>

#include <optional>
#include <string>
#include <string_view>

namespace assetgen {

// Empty when the art packages are installed, else a message telling what to run.
std::string checkArtPackages(const Context& context);

// The full SVG document of a fluent-emoji-flat icon ("red-apple"), aliases resolved; nullopt for
// an unknown name. The icon set is read once per run and shared by every thread.
std::optional<std::string> emojiSvg(const Context& context, std::string_view name);

// A file of the packages by path below node_modules, e.g. "flag-icons/flags/4x3/fr.svg".
std::optional<std::string> artFile(const Context& context, const std::string& relativePath);

// Draws an SVG document scaled into the box (x, y, w, h) of cr, aspect kept and centred.
// False when the document does not parse or leaves the context in an error.
bool drawSvg(cairo_t* cr, std::string_view svg, double x, double y, double w, double h);

} // namespace assetgen
