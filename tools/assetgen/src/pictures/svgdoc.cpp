/*
 * Reads an SVG drawing just far enough to list its shapes, and makes edited copies of its text.
 * parseEmoji walks the tags that nextTag finds and records where each shape, its fill and its path
 * data stand as offsets into the text. applyEdit cuts and inserts at those offsets, so everything
 * outside the edited place stays as written. The offsets belong to the text in that one EmojiDoc:
 * an edited text has to be parsed again before it can be edited further. Refusals come back as an
 * empty string.
 */
#include "svgdoc.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace assetgen::pictures {

namespace {

// The value is kept as a range without its quotes, because edits replace it in place.
struct Attribute {
    std::string name;
    size_t valueBegin = 0, valueEnd = 0; // in the document
};

struct Tag {
    size_t begin = 0, end = 0; // "<" .. one past ">"
    std::string name;          // without "/" for a closing tag
    bool closing = false, selfClosing = false;
    std::vector<Attribute> attributes;
};

// The next tag at or after `from`; quotes are respected so a ">" inside a value does not end it.
std::optional<Tag> nextTag(const std::string& s, size_t from) {
    size_t at = s.find('<', from);
    if (at == std::string::npos) return std::nullopt;
    Tag tag;
    tag.begin = at++;
    // Comments and declarations come back as a tag with an empty name, which parseEmoji passes
    // over.
    if (at < s.size() && (s[at] == '!' || s[at] == '?')) {
        size_t end = s.find('>', at);
        if (end == std::string::npos) return std::nullopt;
        tag.end = end + 1;
        return tag;
    }
    if (at < s.size() && s[at] == '/') tag.closing = true, ++at;
    while (at < s.size() && (std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == ':' || s[at] == '-'))
        tag.name += s[at++];
    for (;;) {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
            ++at;
        // Text that ends inside a tag looks like the end of the tags. The elements still open at
        // that point then make parseEmoji mark the document as not editable.
        if (at >= s.size()) return std::nullopt;
        if (s[at] == '>') {
            tag.end = at + 1;
            return tag;
        }
        if (s[at] == '/' && at + 1 < s.size() && s[at + 1] == '>') {
            tag.selfClosing = true;
            tag.end = at + 2;
            return tag;
        }
        Attribute a;
        while (at < s.size() && s[at] != '=' && s[at] != '>' &&
               !std::isspace(static_cast<unsigned char>(s[at])) && s[at] != '/')
            a.name += s[at++];
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
            ++at;
        if (at < s.size() && s[at] == '=') {
            ++at;
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
                ++at;
            // Values without quotes are not supported; reading stops here.
            if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return std::nullopt;
            char quote = s[at++];
            size_t end = s.find(quote, at);
            if (end == std::string::npos) return std::nullopt;
            a.valueBegin = at, a.valueEnd = end;
            at = end + 1;
        } else if (a.name.empty()) {
            // Without this step the loop would stand on the same character forever, for example on
            // a lone "/" inside a tag.
            ++at; // a stray character
            continue;
        }
        // An attribute without "=" keeps both offsets at 0, which reads as an empty value.
        tag.attributes.push_back(a);
    }
}

// Gives the first attribute of that name, or null. The pointer leads into the tag and is good as
// long as the tag is.
const Attribute* attribute(const Tag& tag, const char* name) {
    for (const auto& a : tag.attributes)
        if (a.name == name) return &a;
    return nullptr;
}

// A fill as written: unset (inherit), none (also gradients and patterns), or a colour.
struct Fill {
    // False lets the parent's fill through; true with an empty colour stops inheritance without
    // giving a colour.
    bool set = false;
    std::optional<unsigned> colour;
};

std::optional<unsigned> parseHex(std::string_view v) {
    if (v.empty() || v[0] != '#') return std::nullopt;
    std::string h(v.substr(1));
    // The short form doubles each digit: "f80" becomes "ff8800". Other lengths, such as eight
    // digits with alpha, are refused below.
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6) return std::nullopt;
    char* end = nullptr;
    unsigned long n = std::strtoul(h.c_str(), &end, 16);
    // Anything left over after the number means a character that is not a hex digit.
    if (*end) return std::nullopt;
    return static_cast<unsigned>(n);
}

Fill fillOf(const std::string& s, const Tag& tag) {
    const Attribute* a = attribute(tag, "fill");
    if (!a) return {};
    std::string_view v(s.data() + a->valueBegin, a->valueEnd - a->valueBegin);
    if (v == "none") return {true, std::nullopt};
    if (auto c = parseHex(v)) return {true, c};
    if (v == "black") return {true, 0x000000u};
    if (v == "white") return {true, 0xffffffu};
    // Every other value, such as a gradient reference or another colour name, counts as set but
    // without a known colour, so partsOf leaves the shape out.
    return {true, std::nullopt};
}

// The fallback stands in for a missing attribute only. strtod reads as far as the number goes, so
// "12px" gives 12, and text without a number gives 0.
double number(const std::string& s, const Tag& tag, const char* name, double fallback = 0) {
    const Attribute* a = attribute(tag, name);
    if (!a) return fallback;
    return std::strtod(s.substr(a->valueBegin, a->valueEnd - a->valueBegin).c_str(), nullptr);
}

// These elements hold definitions or text that is not painted where it stands. parseEmoji passes
// the mark on to everything inside them, so a shape within a clip path is not listed as a part.
bool isInert(const std::string& name) {
    static const char* names[] = {"defs",           "clipPath", "mask",   "pattern", "linearGradient",
                                  "radialGradient", "filter",   "symbol", "marker",  "title"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

std::string format(double v) {
    char buf[32];
    // Four significant digits keep the path data short: 12.3456 becomes "12.35". Values next to 0,
    // such as the cosine of 90 degrees in floating point, are written as a plain 0.
    std::snprintf(buf, sizeof buf, "%.4g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

// The element's text with a new fill (replaced or added) and, when given, new path data.
std::string elementWith(const EmojiDoc& doc, const DocPart& part, unsigned colour,
                        const std::string* d = nullptr) {
    // Works on a copy of the element alone, so offsets into the document are made relative to its
    // start.
    std::string text = doc.text.substr(part.begin, part.end - part.begin);
    auto rel = [&](size_t at) { return at - part.begin; };
    // Replace from the back so earlier offsets stay valid.
    struct Cut {
        // A length of 0 inserts without removing anything.
        size_t at, len;
        std::string with;
    };
    std::vector<Cut> cuts;
    // A fill with a value is overwritten. Without one a new attribute goes right behind the tag
    // name, at offset 5 for "<path", and there it overrides a colour inherited from a group.
    if (part.fillEnd > part.fillBegin)
        cuts.push_back({rel(part.fillBegin), part.fillEnd - part.fillBegin, hexColour(colour)});
    else
        cuts.push_back({1 + part.tag.size(), 0, " fill=\"" + hexColour(colour) + "\""});
    if (d) cuts.push_back({rel(part.dBegin), part.dEnd - part.dBegin, *d});
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.at > b.at; });
    for (const auto& c : cuts)
        text.replace(c.at, c.len, c.with);
    return text;
}

Box partBounds(const DocPart& p) {
    // A part without subpaths leaves this box inside out, which applyEdit recognises and refuses.
    Box b{1e18, 1e18, -1e18, -1e18};
    for (const auto& s : p.subpaths)
        b = {std::min(b.x0, s.bounds.x0), std::min(b.y0, s.bounds.y0), std::max(b.x1, s.bounds.x1),
             std::max(b.y1, s.bounds.y1)};
    return b;
}

} // namespace

// Wraps the content of the svg element in a group that maps x to 32 - x, so a point at 4 moves to
// 28 and the middle at 16 stays. This fits a drawing 32 units wide. Text without an opening or
// closing svg tag is returned unchanged.
std::string mirrorDocument(const std::string& svg) {
    size_t open = svg.find("<svg");
    open = open == std::string::npos ? std::string::npos : svg.find('>', open);
    size_t close = svg.rfind("</svg>");
    // Also covers an opening tag that never ends, because the second search then finds nothing.
    if (open == std::string::npos || close == std::string::npos || close < open) return svg;
    ++open;
    return svg.substr(0, open) + "<g transform=\"matrix(-1 0 0 1 32 0)\">" + svg.substr(open, close - open) +
           "</g>" + svg.substr(close);
}

std::string hexColour(unsigned rgb) {
    char buf[8];
    // The mask keeps the text to seven characters, which fill the buffer together with the final
    // zero. Leading zeros are written out, so 0xff comes out as "#0000ff".
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xffffffu);
    return buf;
}

// Keeps a stack of open elements, each with the fill, the inert mark and the group already worked
// out for its children. Parts are listed in document order, which is also painting order. If the
// tags do not match, the parts found so far are still returned, but editable is false.
EmojiDoc parseEmoji(std::string text) {
    EmojiDoc doc;
    doc.text = std::move(text);
    const std::string& s = doc.text;
    struct Open {
        std::string name;
        Fill fill;
        bool inert = false;
        int group = -1;
    };
    std::vector<Open> stack;
    int groups = 0;
    bool ok = true, references = false;
    size_t svgClose = std::string::npos;
    for (size_t at = 0;;) {
        auto tag = nextTag(s, at);
        if (!tag) break;
        at = tag->end;
        if (tag->name.empty()) continue; // comment or declaration
        if (tag->closing) {
            // A closing tag must match the innermost open element; otherwise the nesting cannot be
            // trusted and reading stops.
            if (stack.empty() || stack.back().name != tag->name) {
                ok = false;
                break;
            }
            stack.pop_back();
            // Nested svg elements leave something on the stack, so this records the end of the
            // outermost one.
            if (tag->name == "svg" && stack.empty()) svgClose = tag->begin;
            continue;
        }
        // With these elements present a drawing is more than its listed shapes, so it is marked as
        // not editable, though its parts are still listed.
        if (tag->name == "use" || tag->name == "filter" || tag->name == "mask" || tag->name == "image")
            references = true;
        Open here;
        here.name = tag->name;
        here.inert = isInert(tag->name) || (!stack.empty() && stack.back().inert);
        Fill own = fillOf(s, *tag);
        // A parent on the stack already carries its inherited fill, so looking one level up is
        // enough.
        here.fill = own.set ? own : (stack.empty() ? Fill{} : stack.back().fill);
        // Groups are numbered in the order they open; other elements take the number of the group
        // around them, or -1 outside any.
        here.group = tag->name == "g" ? groups++ : (stack.empty() ? -1 : stack.back().group);
        bool shape =
            tag->name == "path" || tag->name == "circle" || tag->name == "ellipse" || tag->name == "rect";
        if (shape && !here.inert) {
            DocPart part;
            part.begin = tag->begin;
            part.tag = tag->name;
            // Unset everywhere means SVG's default black fill.
            part.fill = here.fill.set ? here.fill.colour : std::optional<unsigned>(0x000000u);
            // These offsets cover a fill written on the shape itself. They stay equal when the
            // colour is inherited, which tells elementWith to add an attribute.
            if (const Attribute* f = attribute(*tag, "fill"))
                part.fillBegin = f->valueBegin, part.fillEnd = f->valueEnd;
            if (const Attribute* r = attribute(*tag, "fill-rule"))
                part.evenOdd = s.compare(r->valueBegin, r->valueEnd - r->valueBegin, "evenodd") == 0;
            part.parent = stack.empty() ? -1 : stack.back().group;
            if (tag->name == "path") {
                if (const Attribute* d = attribute(*tag, "d")) {
                    part.dBegin = d->valueBegin, part.dEnd = d->valueEnd;
                    // When the path data cannot be split, the part stays in the list without
                    // subpaths: it can still be removed or filled, but not striped, dotted or cut.
                    if (auto subs = splitSubpaths(
                            std::string_view(s).substr(d->valueBegin, d->valueEnd - d->valueBegin)))
                        part.subpaths = std::move(*subs);
                }
            } else {
                // Circles, ellipses and rectangles as one subpath of their box, for bounds only.
                Box b;
                if (tag->name == "rect") {
                    double x = number(s, *tag, "x"), y = number(s, *tag, "y");
                    b = {x, y, x + number(s, *tag, "width"), y + number(s, *tag, "height")};
                } else {
                    double cx = number(s, *tag, "cx"), cy = number(s, *tag, "cy");
                    double rx = number(s, *tag, tag->name == "circle" ? "r" : "rx");
                    // A circle with cx 16, cy 16 and r 10 gets the box 6 to 26 both ways.
                    double ry = tag->name == "circle" ? rx : number(s, *tag, "ry");
                    b = {cx - rx, cy - ry, cx + rx, cy + ry};
                }
                // There is no path data to store; applyEdit refuses subpath edits for such tags.
                part.subpaths.push_back({std::string(), b});
            }
            if (!tag->selfClosing) {
                // A shape with children (an animation, a title): the part ends at its closing tag.
                size_t close = s.find("</" + tag->name + ">", tag->end);
                if (close == std::string::npos) {
                    ok = false;
                    break;
                }
                // The 3 stands for "</" and ">". Reading goes on behind the closing tag, so
                // neither it nor the children reach the stack.
                at = close + tag->name.size() + 3;
                part.end = at;
            } else {
                part.end = tag->end;
            }
            doc.parts.push_back(std::move(part));
            continue;
        }
        // A self-closing element has no closing tag that would take it off the stack again.
        if (!tag->selfClosing) stack.push_back(here);
    }
    ok = ok && stack.empty() && svgClose != std::string::npos;
    // Just before the closing svg tag is the last place to paint, so an added shape lies on top of
    // the drawing.
    doc.topInsert = ok ? svgClose : s.size();
    doc.editable = ok && !references;
    return doc;
}

// Leaves doc as it is and returns the whole edited text. An empty result means that the edit does
// not fit: the document is not editable, the index is out of range, or the part lacks what the
// edit needs.
std::string applyEdit(const EmojiDoc& doc, const SvgEdit& edit) {
    if (!doc.editable) return {};
    using Op = SvgEdit::Op;
    // Handled before the index check, because a new shape belongs to no part.
    if (edit.op == Op::AddShape) {
        std::string out = doc.text;
        out.insert(doc.topInsert, edit.shape);
        return out;
    }
    if (edit.part < 0 || edit.part >= static_cast<int>(doc.parts.size())) return {};
    const DocPart& part = doc.parts[static_cast<size_t>(edit.part)];
    std::string out = doc.text;
    switch (edit.op) {
    case Op::SetFill:
        return out.replace(part.begin, part.end - part.begin, elementWith(doc, part, edit.colour));
    case Op::Remove:
        // The range runs to the end of the closing tag when there is one, so children go with the
        // shape.
        return out.erase(part.begin, part.end - part.begin);
    case Op::RemoveSubpath:
    case Op::RecolourSubpath: {
        // At least two subpaths are needed, as taking out the only one would leave an empty path;
        // Remove serves that case.
        if (part.tag != "path" || edit.subpath < 0 ||
            edit.subpath >= static_cast<int>(part.subpaths.size()) || part.subpaths.size() < 2)
            return {};
        std::string rest = joinSubpaths(part.subpaths, edit.subpath);
        // The original element with the remaining path data put in; the rest of its text stays as
        // it was.
        std::string replaced = out.substr(part.begin, part.dBegin - part.begin) + rest +
                               out.substr(part.dEnd, part.end - part.dEnd);
        // The subpath comes back as an element of its own right behind the original, with the same
        // other attributes but the new fill, so it keeps its place in the painting order.
        if (edit.op == Op::RecolourSubpath)
            replaced +=
                elementWith(doc, part, edit.colour, &part.subpaths[static_cast<size_t>(edit.subpath)].d);
        return out.replace(part.begin, part.end - part.begin, replaced);
    }
    case Op::Stripes:
    case Op::Dots: {
        Box b = partBounds(part);
        // Refuses an empty box and the inside-out one of a part without subpaths. A spacing of 0
        // would keep the loops below from ever advancing.
        if (!(b.x1 > b.x0 && b.y1 > b.y0) || edit.spacing <= 0) return {};
        std::string shape = out.substr(part.begin, part.end - part.begin);
        // A copy of the shape serves as the clip, so the pattern shows only inside its outline.
        std::string clip = "<clipPath id=\"kestrelle-part\">" + shape + "</clipPath>";
        if (part.evenOdd) {
            // Inside a clip path the winding rule is clip-rule, not fill-rule.
            size_t close = clip.find("/>");
            if (close != std::string::npos) clip.insert(close, " clip-rule=\"evenodd\"");
        }
        std::string overlay;
        std::string colour = hexColour(edit.colour);
        if (edit.op == Op::Stripes) {
            // (dx, dy) points along the stripes and (-dy, dx) across them. Angle 0 gives
            // horizontal stripes that follow each other downwards.
            double a = edit.angle * 3.14159265358979 / 180, dx = std::cos(a), dy = std::sin(a);
            double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
            // Half the diagonal plus one spacing covers the box at any angle. A box of 6 by 8 with
            // spacing 2 gives 7, so t runs from -7 to 7 and draws eight lines, each 14 long.
            double reach = std::hypot(b.width(), b.height()) / 2 + edit.spacing;
            std::string d;
            for (double t = -reach; t <= reach; t += edit.spacing) {
                double px = cx - dy * t, py = cy + dx * t; // a point on the line, across the stripes
                d += "M" + format(px - dx * reach) + " " + format(py - dy * reach) + "L" +
                     format(px + dx * reach) + " " + format(py + dy * reach);
            }
            // A stripe takes 0.45 of the spacing: with spacing 2 it is 0.9 wide and leaves a gap
            // of 1.1.
            overlay = "<path fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
                      format(edit.spacing * 0.45) + "\" d=\"" + d + "\"/>";
        } else {
            std::string d;
            // With spacing 2 the radius is 0.56, which leaves 0.88 between neighbours in a row.
            double r = edit.spacing * 0.28;
            int row = 0;
            // Rows stand 0.87 spacings apart and every second one is shifted by half a spacing, so
            // a dot is about equally far from its neighbours in the next row and in its own. Each
            // dot is two half-circle arcs that start and end at its right edge.
            for (double y = b.y0 + edit.spacing * 0.4; y < b.y1; y += edit.spacing * 0.87, ++row)
                for (double x = b.x0 + (row % 2 ? edit.spacing * 0.5 : 0); x < b.x1 + r; x += edit.spacing)
                    d += "M" + format(x + r) + " " + format(y) + "a" + format(r) + " " + format(r) +
                         " 0 1 0 " + format(-2 * r) + " 0a" + format(r) + " " + format(r) + " 0 1 0 " +
                         format(2 * r) + " 0";
            overlay = "<path fill=\"" + colour + "\" d=\"" + d + "\"/>";
        }
        // Placed right behind the part, the pattern covers it but stays below the shapes painted
        // later.
        out.insert(part.end, clip + "<g clip-path=\"url(#kestrelle-part)\">" + overlay + "</g>");
        return out;
    }
    // Already answered above; listed so that the switch names every operation.
    case Op::AddShape:
        break;
    }
    return {};
}

} // namespace assetgen::pictures
