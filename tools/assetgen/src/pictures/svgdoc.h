// svgdoc.h — a clip-art SVG document as the list of shapes it draws, and edits of single shapes:
// a new fill, a shape or one subpath taken out or recoloured, a small shape added on top, stripes
// or dots laid over a shape. The edits work on the document text, so everything else draws as
// the artist made it.
#pragma once

#include "svgpath.h"

#include <optional>
#include <string>
#include <vector>

namespace assetgen::pictures {

struct DocPart {
    size_t begin = 0, end = 0;         // the element's bytes in the document
    std::string tag;                   // path, circle, ellipse or rect
    std::optional<unsigned> fill;      // 0xRRGGBB when the shape is filled with one colour
    size_t fillBegin = 0, fillEnd = 0; // the value of its own fill attribute (both 0 when inherited)
    size_t dBegin = 0, dEnd = 0;       // the value of a path's d attribute
    std::vector<SubPath> subpaths;     // of a path, when its data parses
    bool evenOdd = false;
    int parent = -1; // which enclosing group it sits in (to compare shapes of one context)
};

struct EmojiDoc {
    std::string text;
    std::vector<DocPart> parts; // in drawing order
    size_t topInsert = 0;       // where a shape drawn over everything goes (before "</svg>")
    bool editable = false;      // parsed, with no references (use, filters) that edits could break
};

EmojiDoc parseEmoji(std::string text);

struct SvgEdit {
    enum class Op { SetFill, Remove, RemoveSubpath, RecolourSubpath, AddShape, Stripes, Dots };
    Op op = Op::SetFill;
    int part = -1;
    int subpath = -1;
    unsigned colour = 0; // the new fill, or the colour of stripes, dots and added shapes
    std::string shape;   // AddShape: an element in the document's own units, drawn on top
    double spacing = 3;  // Stripes and Dots: distance between lines or dots, document units
    double angle = 35;   // Stripes: degrees
};

// The edited document; empty when the edit does not apply to the document.
std::string applyEdit(const EmojiDoc& doc, const SvgEdit& edit);

// The document drawn as its mirror image about the vertical middle of its 32-unit view box.
// (librsvg 2.48 fails on some icons drawn through a mirroring cairo matrix and leaves the cairo
// state unbalanced; a flip inside the document draws them whole.)
std::string mirrorDocument(const std::string& svg);

// "#rrggbb".
std::string hexColour(unsigned rgb);

} // namespace assetgen::pictures
