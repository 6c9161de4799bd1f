// Editing the parts of clip art: path data split into subpaths that draw as before, documents read
// as their drawn shapes, and each kind of edit touching only the shape it names.
#include "core/image.h"
#include "pictures/svgdoc.h"
#include "pictures/svgpath.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <gtest/gtest.h>

using namespace assetgen;
using namespace assetgen::pictures;

namespace {

// The pixels of a document drawn at 64 x 64.
std::vector<std::uint32_t> pixels(const std::string& svg) {
    Surface s = makeSurface(64, 64);
    {
        // The inner block ends the Cairo context before the surface's pixels are read.
        Cairo cr = makeCairo(s);
        GError* error = nullptr;
        RsvgHandle* h =
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
        EXPECT_TRUE(h) << svg;
        if (!h) return {};
        // The viewport is 64 pixels for a 32-unit document, so one unit is two pixels.
        RsvgRectangle box{0, 0, 64, 64};
        rsvg_handle_render_document(h, cr.get(), &box, nullptr);
        g_object_unref(h);
    }
    // Cairo may hold back drawing; the flush must come before the memory is read directly.
    cairo_surface_flush(s.get());
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s.get()));
    // The pixels are copied out, since the surface is freed on return. Rows are taken as 64 words
    // with no padding between them.
    return {data, data + 64 * 64};
}

std::string document(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">" +
           body + "</svg>";
}

std::string pathDoc(const std::string& d) {
    return document("<path fill=\"#204080\" d=\"" + d + "\"/>");
}

} // namespace

// Each piece must stand alone: it starts with an absolute move, splits again into just itself, and
// all pieces joined draw exactly the pixels of the source path.
TEST(SvgPath, SplitsSubpathsThatDrawAsTheWholeDid) {
    struct Case {
        const char* what;
        const char* d;
        size_t subpaths;
    };
    // The relative moves differ in where they count from. In the second case the close returns to
    // (2, 2), so "m10 0" starts at (12, 2). In the third nothing closes the path, the pen is at
    // (8, 8), and "m4 -6" leads to the same (12, 2).
    const Case cases[] = {
        {"absolute moves", "M2 2h6v6H2zM12 2h6v6h-6z", 2},
        {"a relative move after a close starts at the subpath's start", "M2 2h6v6h-6zm10 0h6v6h-6z", 2},
        {"a relative move without a close continues from the last point", "M2 2l6 0l0 6m4 -6l6 0l0 6z", 2},
        {"extra pairs after a relative move are relative linetos", "m2 2 6 0 0 6zm10-6 6 0 0 6z", 2},
        {"compact numbers and arc flags",
         "M4 10a3 3 0 1 0 6 0a3 3 0 0 0-6 0m10 0a3 3 0 1 0 6 0a3 3 0 0 0-6 0", 2},
        {"flags written without separators",
         "M4 20a3 3 0 106 0a3 3 0 00-6 0zM20 20a3 3 0 106 0a3 3 0 00-6 0z", 2},
        {"curves with reflected control points", "M2 28c2-4 6-4 8 0s6 4 8 0M20 28q2-4 4 0t4 0", 2},
        {"numbers like -.45.1 and 1e1", "M.5.5h1e1v-.45.1-4l-.2.3z", 1},
    };
    for (const auto& c : cases) {
        auto parts = splitSubpaths(c.d);
        ASSERT_TRUE(parts) << c.what;
        ASSERT_EQ(parts->size(), c.subpaths) << c.what;
        for (const auto& p : *parts) {
            // A leading relative move is read as absolute, so a piece that kept "m10 0" would
            // start at (10, 0) instead of (12, 2).
            EXPECT_EQ(p.d[0], 'M') << c.what << ": " << p.d;
            EXPECT_LE(p.bounds.x0, p.bounds.x1) << c.what;
            auto again = splitSubpaths(p.d);
            ASSERT_TRUE(again) << p.d;
            EXPECT_EQ(again->size(), 1u) << p.d;
        }
        EXPECT_EQ(pixels(pathDoc(joinSubpaths(*parts))), pixels(pathDoc(c.d))) << c.what;
    }
    // In turn: a path that does not begin with a move, a move with one coordinate, a stray letter,
    // and numbers without a command.
    for (const char* bad : {"L2 2", "M2", "M2 2 x", "12 4"})
        EXPECT_FALSE(splitSubpaths(bad)) << bad;
}

TEST(SvgPath, BoundsHoldTheDrawnShape) {
    auto parts = splitSubpaths("M4 4h8v8H4zM20 6c0 8 8 8 8 0z");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].bounds.x0, 4);
    EXPECT_EQ((*parts)[0].bounds.y1, 12);
    // The curve runs from (20, 6) to (28, 6) with control points at y 14, and its lowest drawn
    // point is 6 + 0.75 * 8 = 12. Bounds of the curve itself or of its control points both pass;
    // smaller ones would cut the shape.
    EXPECT_GE((*parts)[1].bounds.y1, 12); // the curve's control points, beyond what it draws
    EXPECT_EQ((*parts)[1].bounds.x1, 28);
}

namespace {

// Three shapes are drawn: a square, a circle coloured by its group, and one path of three small
// squares. They stand apart, so a change to one can be told from a change to another by its
// pixels. The outer group's fill of none must give way to the nearer fills.
const std::string kDoc =
    document("<g fill=\"none\"><path fill=\"#ff0000\" d=\"M2 2h10v10H2z\"/>"
             "<g fill=\"#00ff00\"><circle cx=\"24\" cy=\"8\" r=\"5\"/></g>"
             "<defs><clipPath id=\"c\"><path d=\"M0 0h4v4z\"/></clipPath></defs>"
             "<path fill=\"#0000ff\" fill-rule=\"evenodd\" d=\"M4 20h4v4H4zM14 20h4v4h-4zM24 20h4v4h-4z\"/>"
             "</g>");

} // namespace

TEST(SvgDocument, ListsTheShapesItDrawsWithTheirFills) {
    EmojiDoc doc = parseEmoji(kDoc);
    ASSERT_TRUE(doc.editable);
    ASSERT_EQ(doc.parts.size(), 3u) << "the clip path's shape is not drawn";
    EXPECT_EQ(doc.parts[0].fill, 0xff0000u);
    EXPECT_EQ(doc.parts[1].tag, "circle");
    EXPECT_EQ(doc.parts[1].fill, 0x00ff00u) << "inherited from its group";
    // The circle's bounds come from its centre and radius: 24 - 5 = 19.
    EXPECT_EQ(doc.parts[1].subpaths.front().bounds.x0, 19);
    EXPECT_TRUE(doc.parts[2].evenOdd);
    EXPECT_EQ(doc.parts[2].subpaths.size(), 3u);
    // What is inserted at this offset becomes the last child of the root, and so is drawn on top
    // of the rest.
    EXPECT_EQ(doc.text.substr(doc.topInsert), "</svg>");

    EXPECT_FALSE(parseEmoji(document("<use href=\"#x\"/>")).editable) << "references would break";
    EXPECT_FALSE(parseEmoji("<svg><g></svg>").editable) << "unbalanced";
    // An edit of a document that cannot be edited gives an empty text, the same answer as for an
    // edit that does not fit its part.
    EXPECT_TRUE(applyEdit(parseEmoji("<svg><g></svg>"), {.op = SvgEdit::Op::Remove, .part = 0}).empty());
}

TEST(SvgDocument, EachEditChangesOnlyItsShape) {
    EmojiDoc doc = parseEmoji(kDoc);
    auto before = pixels(kDoc);
    // Draws the edited text and counts the differing pixels inside and outside a half-open box. At
    // least one must differ inside, which shows the edit did something, and none outside. Each
    // edit starts from the same unedited document, so the edits do not add up.
    auto changed = [&](const std::string& edited, int x0, int y0, int x1, int y1) {
        auto after = pixels(edited);
        int inside = 0, outside = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (before[y * 64 + x] != after[y * 64 + x]) (in ? inside : outside)++;
            }
        EXPECT_GT(inside, 0) << edited;
        EXPECT_EQ(outside, 0) << edited;
    };
    using Op = SvgEdit::Op;
    // Pixel boxes (64 / 32 = 2 pixels per unit) around each shape, one pixel of antialiasing.
    changed(applyEdit(doc, {.op = Op::SetFill, .part = 0, .colour = 0x123456}), 3, 3, 25, 25);
    // The circle spans x 19 to 29 and y 3 to 13, which is 38 to 58 and 6 to 26 in pixels; one
    // pixel more on each side gives this box.
    changed(applyEdit(doc, {.op = Op::SetFill, .part = 1, .colour = 0x123456}), 37, 5, 59, 27);
    changed(applyEdit(doc, {.op = Op::Remove, .part = 1}), 37, 5, 59, 27);
    // Subpath 1 is the middle square, x 14 to 18 and y 20 to 24, so pixels 28 to 36 and 40 to 48.
    // Its neighbours in the same path must stay as they were.
    changed(applyEdit(doc, {.op = Op::RemoveSubpath, .part = 2, .subpath = 1}), 27, 39, 37, 49);
    changed(applyEdit(doc, {.op = Op::RecolourSubpath, .part = 2, .subpath = 2, .colour = 0xffff00}), 47, 39,
            57, 49);
    changed(
        applyEdit(doc, {.op = Op::AddShape, .shape = "<circle cx=\"16\" cy=\"28\" r=\"2\" fill=\"#000\"/>"}),
        27, 51, 37, 61);
    // The pattern must be cut to the square it decorates: stripes or dots running past its edge
    // would count as outside.
    changed(applyEdit(doc, {.op = Op::Stripes, .part = 0, .colour = 0xffffff, .spacing = 3}), 3, 3, 25, 25);
    changed(applyEdit(doc, {.op = Op::Dots, .part = 0, .colour = 0xffffff, .spacing = 3}), 3, 3, 25, 25);
    // The circle does list an outline, used for its bounds above, yet that outline cannot be
    // removed as a subpath.
    EXPECT_TRUE(applyEdit(doc, {.op = Op::RemoveSubpath, .part = 1, .subpath = 0}).empty())
        << "a circle has none";
    EXPECT_TRUE(applyEdit(doc, {.op = Op::Remove, .part = 9}).empty());
}
