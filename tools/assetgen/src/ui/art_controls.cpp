// art_controls.cpp — buttons, popups, plates, title ribbons, progress bar parts, stars and marks.
#include "ui/art.h"
#include "ui/paint.h"

#include <cmath>

namespace assetgen::ui {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The margins follow the height, so one routine serves large and small buttons. At h = 110, m is
// 8.8: the box starts at y = 5.28, is 90.64 high and leaves 14.08 below it, more than above. A
// radius of half the box height makes the ends full half circles. The edge width stops shrinking
// at 2, which takes over below a height of about 44. The lambda captures by value because it runs
// after this function has returned.
UiArt button(std::string name, double w, double h, Rgb top, Rgb bottom, Rgb edge) {
    return {.name = std::move(name), .w = w, .h = h, .draw = [=](cairo_t* cr, const Context&) {
                double m = h * 0.08;
                glossyBox(cr, {.x = m,
                               .y = m * 0.6,
                               .w = w - 2 * m,
                               .h = h - 2.2 * m,
                               .radius = (h - 2.2 * m) / 2,
                               .top = top,
                               .bottom = bottom,
                               .edge = edge,
                               .edgeWidth = std::max(2.0, h * 0.045)});
            }};
}

// A cream card with a brown rim, the look of every popup and tile.
void card(cairo_t* cr, double w, double h, double radius, double rim, Rgb rimColor = colors::brown) {
    // The margin is 2.5% of the shorter side but at least 4, a floor that counts for sides below
    // 160. A 312.5 x 270 card gets 6.75.
    double m = std::max(4.0, std::min(w, h) * 0.025);
    // The whole card is filled in the rim colour first; the cream box drawn over it leaves a band
    // of width rim showing.
    roundedRect(cr, m, m * 0.6, w - 2 * m, h - 2.2 * m, radius);
    dropShadow(cr, m * 1.2, m * 0.6, 0.35);
    setColor(cr, rimColor);
    cairo_fill(cr);
    roundedRect(cr, m + rim, m * 0.6 + rim, w - 2 * m - 2 * rim, h - 2.2 * m - 2 * rim, radius - rim);
    verticalGradient(cr, m, h - m, colors::creamTop, colors::creamBottom);
    cairo_fill(cr);
    // A thin light inner line gives the rim depth.
    roundedRect(cr, m + rim * 1.5, m * 0.6 + rim * 1.5, w - 2 * m - 3 * rim, h - 2.2 * m - 3 * rim,
                radius - rim * 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, std::max(1.0, rim * 0.25));
    cairo_stroke(cr);
}

// The sizes are copied into the drawing, and card works out its margin from them when it runs, so
// the corner radius and the rim are the only proportions a caller has to choose.
UiArt popup(std::string name, double w, double h, double radius, double rim) {
    return {.name = std::move(name), .w = w, .h = h, .draw = [=](cairo_t* cr, const Context&) {
                card(cr, w, h, radius, rim);
            }};
}

UiArt plate(std::string name, double w, double h) {
    return {.name = std::move(name), .w = w, .h = h, .draw = [=](cairo_t* cr, const Context&) {
                // The 2-point outline is centred on the path, so it covers 1 to 3 points from the
                // image's edge and is not cut off. The path is kept after the fill for that
                // outline.
                double m = 2;
                roundedRect(cr, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2);
                verticalGradient(cr, m, h - m, hex(0x3A2A5A), hex(0x24183C), 0.72);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }};
}

// Full and empty stars share one outline and differ in their finish: a full star has a shadow and
// a light spot, an empty one a darker star inside and no shadow, so it looks hollow.
UiArt star(std::string name, Rgb top, Rgb bottom, Rgb edge, bool empty) {
    return {.name = std::move(name), .w = 48, .h = 45, .draw = [=](cairo_t* cr, const Context&) {
                double cx = 24, cy = 24.5, outer = 21.5, inner = 10.5;
                starPath(cr, cx, cy, outer, inner);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                if (!empty) dropShadow(cr, 2, 1.2, 0.3);
                setColor(cr, edge);
                cairo_set_line_width(cr, 4);
                // The edge goes down before the fill, which then covers the inner half of the
                // 4-point line. About 2 points of edge colour stay visible outside the star; the
                // other order would eat into the gradient.
                cairo_stroke_preserve(cr);
                verticalGradient(cr, cy - outer, cy + outer, top, bottom);
                cairo_fill(cr);
                if (!empty) {
                    // The light spot is a smaller star moved up and to the left, with radii 10.75
                    // and 4.725, as if lit from that side.
                    starPath(cr, cx - 2, cy - 3, outer * 0.5, inner * 0.45);
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
                    cairo_fill(cr);
                } else {
                    // This star is moved down by 1.5 instead, which reads as a hollow rather than
                    // a highlight.
                    starPath(cr, cx, cy + 1.5, outer * 0.72, inner * 0.72);
                    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
                    cairo_fill(cr);
                }
            }};
}

// The rival's ring is dashed and carries a badge, so the two rings differ by shape as well as by
// colour (green and red look alike to many players).
UiArt ring(std::string name, Rgb color, bool rival) {
    return {.name = std::move(name), .w = 128, .h = 128, .draw = [=](cairo_t* cr, const Context&) {
                // White halo, coloured ring, a lighter inner line: visible on any picture.
                const double period = 2 * kPi * 54 / 14; // fourteen dashes with clear gaps
                // The period divides the circumference at radius 54 exactly, so the pattern closes
                // on itself without a cut dash: about 24.2 points, 13.3 of dash and 10.9 of gap. A
                // new radius for the arcs below must be put into the period as well.
                const double dash[] = {period * 0.55, period * 0.45};
                if (rival) cairo_set_dash(cr, dash, 2, 0);
                // Both passes follow the same circle. The white one is 15 wide and spans radii
                // 46.5 to 61.5, inside the image's 64; the coloured one is 9 wide and spans 49.5
                // to 58.5, which leaves 3 points of white on either side.
                cairo_arc(cr, 64, 64, 54, 0, 2 * kPi);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
                cairo_set_line_width(cr, 15);
                cairo_stroke(cr);
                cairo_arc(cr, 64, 64, 54, 0, 2 * kPi);
                setColor(cr, color);
                cairo_set_line_width(cr, 9);
                cairo_stroke(cr);
                // The dash pattern stays set on the context until it is cleared; without this the
                // badge's rim and cross would be dashed too.
                cairo_set_dash(cr, nullptr, 0, 0);
                if (rival) {
                    // A badge on the lower right: a disc with a white cross.
                    const double bx = 64 + 54 * 0.7071, by = 64 + 54 * 0.7071;
                    // 0.7071 is the sine and cosine of 45 degrees, so the badge is centred on the
                    // ring at about (102.2, 102.2); y grows downwards. With half its outline it
                    // reaches about 117.7, inside the 128-point image.
                    cairo_arc(cr, bx, by, 14, 0, 2 * kPi);
                    setColor(cr, color);
                    cairo_fill_preserve(cr);
                    cairo_set_source_rgb(cr, 1, 1, 1);
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                    cairo_move_to(cr, bx - 5, by - 5);
                    cairo_line_to(cr, bx + 5, by + 5);
                    cairo_move_to(cr, bx + 5, by - 5);
                    cairo_line_to(cr, bx - 5, by + 5);
                    cairo_set_line_width(cr, 3.5);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    cairo_stroke(cr);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
                    return;
                }
                // The solid ring alone gets this gleam, since the rival's returns above. The
                // angles run from -171 to -63 degrees, which with y downwards is from the left
                // over the top, and the line spans radii 51.25 to 53.75, within the coloured band.
                cairo_arc(cr, 64, 64, 52.5, -kPi * 0.95, -kPi * 0.35);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
                cairo_set_line_width(cr, 2.5);
                cairo_stroke(cr);
            }};
}

// Painted from back to front: tails, band with its shadow, light line, then the text. The measures
// are shares of w and h apart from a few fixed line widths and insets. An empty text leaves the
// band blank, as victorytitle does.
UiArt ribbon(std::string name, double w, double h, Rgb top, Rgb bottom, Rgb edge, std::string text) {
    return {.name = std::move(name), .w = w, .h = h, .draw = [=](cairo_t* cr, const Context&) {
                double bandY = h * 0.22, bandH = h * 0.56, tail = w * 0.1;
                // Folded tails behind the band.
                for (int side : {-1, 1}) {
                    // The tail's inner end lies beyond the band's end so that no gap shows between
                    // them: at w = 547.5 the left tail runs from 4 to 87.6 while the band begins
                    // at 54.75.
                    double x0 = side < 0 ? 4 : w - 4, x1 = side < 0 ? tail * 1.6 : w - tail * 1.6;
                    cairo_move_to(cr, x0, bandY + bandH * 0.25);
                    cairo_line_to(cr, x1, bandY + bandH * 0.25);
                    cairo_line_to(cr, x1, bandY + bandH * 1.25);
                    cairo_line_to(cr, x0, bandY + bandH * 1.25);
                    // The notch point is halfway down the tail's outer end. Multiplying by side
                    // and then negating moves it inwards on both sides, on the left from x = 4 to
                    // about 28.6.
                    cairo_line_to(cr, x0 + side * -tail * 0.45, bandY + bandH * 0.75);
                    cairo_close_path(cr);
                    setColor(cr, edge);
                    cairo_fill(cr);
                }
                cairo_move_to(cr, tail, bandY);
                // Both control points are raised by 0.12 h, which lifts the middle of the curve by
                // three quarters of that, 0.09 h. The lower edge has the same lift, so the band
                // keeps its height along the arch.
                cairo_curve_to(cr, w * 0.35, bandY - h * 0.12, w * 0.65, bandY - h * 0.12, w - tail, bandY);
                cairo_line_to(cr, w - tail, bandY + bandH);
                cairo_curve_to(cr, w * 0.65, bandY + bandH - h * 0.12, w * 0.35, bandY + bandH - h * 0.12,
                               tail, bandY + bandH);
                cairo_close_path(cr);
                dropShadow(cr, 5, 3, 0.35);
                setColor(cr, edge);
                cairo_set_line_width(cr, 5);
                cairo_stroke_preserve(cr);
                // The gradient starts 0.1 h above the band's ends, just over the crest of the arch
                // at 0.09 h, so the crest still lies within it.
                verticalGradient(cr, bandY - h * 0.1, bandY + bandH, top, bottom);
                cairo_fill(cr);
                cairo_move_to(cr, tail + 8, bandY + 9);
                cairo_curve_to(cr, w * 0.35, bandY - h * 0.12 + 9, w * 0.65, bandY - h * 0.12 + 9,
                               w - tail - 8, bandY + 9);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
                // The text sits at 0.42 of the band's height rather than the middle because the
                // arch lifts the band there. Its width limit is 0.7 w, about 383 points for a
                // 547.5-point ribbon.
                if (!text.empty())
                    lettering(cr, {.text = text,
                                   .cx = w / 2,
                                   .cy = bandY + bandH * 0.42,
                                   .size = bandH * 0.62,
                                   .maxWidth = w - 3 * tail,
                                   .outline = edge});
            }};
}

// Track and fill have the same image size, so they line up when laid on each other. The fill is
// drawn at full length and inset by 2, which lets the track's rim show around it.
UiArt bar(std::string name, bool fill) {
    return {.name = std::move(name), .w = 425, .h = 17.5, .draw = [=](cairo_t* cr, const Context&) {
                double h = 17.5, w = 425;
                if (!fill) {
                    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2);
                    verticalGradient(cr, 0, h, hex(0x5A3D22), hex(0x7A5532), 0.85);
                    cairo_fill_preserve(cr);
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
                    cairo_set_line_width(cr, 1.5);
                    cairo_stroke(cr);
                    return;
                }
                roundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
                verticalGradient(cr, 2, h - 2, hex(0xC8F27A), hex(0x55B02A));
                cairo_fill(cr);
                // The gloss lies in the upper part of the fill, from y = 3.5 to 8, with a radius
                // of half its height for round ends.
                roundedRect(cr, 6, 3.5, w - 12, 4.5, 2.25);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
                cairo_fill(cr);
            }};
}

} // namespace

// Builds the list without drawing anything: each entry holds a function that is run later with a
// context. The entries drawn by a lambda written here repeat their w and h as plain numbers inside
// it, so a change of size must be made in both places.
std::vector<UiArt> controlArt() {
    using namespace colors;
    std::vector<UiArt> art;
    // Draws nothing, so the image keeps whatever the new surface held.
    art.push_back({.name = "null", .w = 4, .h = 4, .draw = [](cairo_t*, const Context&) {}});
    art.push_back(button("button_green", 357.5, 110, greenTop, greenBottom, greenEdge));
    art.push_back(button("button_green_mini", 150, 50, greenTop, greenBottom, greenEdge));
    art.push_back(button("button_yel", 205, 65, yellowTop, yellowBottom, yellowEdge));
    art.push_back(popup("popup", 312.5, 270, 26, 6));
    art.push_back(popup("popupbig", 611.52, 782.6, 40, 9));
    art.push_back(popup("popupsmall", 611.52, 681.2, 40, 9));
    art.push_back(popup("popupbonus", 550, 250, 34, 7));
    art.push_back({.name = "popupbutton", .w = 527.5, .h = 140, .draw = [](cairo_t* cr, const Context&) {
                       roundedRect(cr, 6, 5, 515.5, 126, 28);
                       dropShadow(cr, 4, 3, 0.25);
                       setColor(cr, hex(0xE3C48C));
                       cairo_fill(cr);
                       // Inset by 3 on each side with the radius reduced from 28 to 25, so an even
                       // 3-point rim of the darker fill remains.
                       roundedRect(cr, 9, 8, 509.5, 120, 25);
                       verticalGradient(cr, 8, 128, hex(0xFFFFFF), hex(0xFFF1D2));
                       cairo_fill(cr);
                   }});
    art.push_back({.name = "popuponline", .w = 560, .h = 300, .draw = [](cairo_t* cr, const Context&) {
                       card(cr, 560, 300, 36, 8, hex(0x5B3C8C));
                       // The margin in card is 7.5 at this size and the rim 8, so the cream begins
                       // at y = 12.5 and this faint bar, from 20 to 28, lies on it. It runs from x
                       // = 26 to 534, centred in 560.
                       roundedRect(cr, 26, 20, 508, 8, 4);
                       cairo_set_source_rgba(cr, 0.36, 0.24, 0.55, 0.25);
                       cairo_fill(cr);
                   }});
    art.push_back({.name = "ropes-online", .w = 560, .h = 220, .draw = [](cairo_t* cr, const Context&) {
                       // The ropes hang 110 points from either side of an image as wide as
                       // popuponline.
                       for (double x : {110.0, 450.0}) {
                           cairo_rectangle(cr, x - 7, 0, 14, 206);
                           // The gradient runs across the rope, dark at the sides and bright in
                           // the middle, to make it look round. Its coordinates are absolute, so
                           // each rope needs a pattern of its own.
                           cairo_pattern_t* p = cairo_pattern_create_linear(x - 7, 0, x + 7, 0);
                           cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.38, 0.2);
                           cairo_pattern_add_color_stop_rgb(p, 0.5, 0.85, 0.66, 0.4);
                           cairo_pattern_add_color_stop_rgb(p, 1, 0.5, 0.33, 0.17);
                           cairo_set_source(cr, p);
                           cairo_fill(cr);
                           // The context holds its own reference to the source, so this gives up
                           // just the one from the creation.
                           cairo_pattern_destroy(p);
                           for (double y = 4; y < 206; y += 14) { // twist of the rope
                               cairo_move_to(cr, x - 7, y);
                               cairo_line_to(cr, x + 7, y + 8);
                           }
                           // The loop only collects segments; this one stroke draws all fifteen,
                           // from y = 4 to y = 200 in steps of 14.
                           cairo_set_source_rgba(cr, 0.35, 0.22, 0.1, 0.5);
                           cairo_set_line_width(cr, 2);
                           cairo_stroke(cr);
                           // With half its line width the ring ends at y = 219.5, just inside the
                           // height of 220.
                           cairo_arc(cr, x, 206, 11, 0, 2 * kPi); // ring where it meets the card
                           cairo_set_source_rgb(cr, 0.62, 0.62, 0.66);
                           cairo_set_line_width(cr, 5);
                           cairo_stroke(cr);
                       }
                   }});
    art.push_back({.name = "online-panel", .w = 545, .h = 220, .draw = [](cairo_t* cr, const Context&) {
                       roundedRect(cr, 6, 4, 533, 206, 34);
                       dropShadow(cr, 6, 3, 0.3);
                       verticalGradient(cr, 4, 210, hex(0x6E55B8), hex(0x3E2D7A), 0.92);
                       cairo_fill_preserve(cr);
                       cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
                       cairo_set_line_width(cr, 3);
                       cairo_stroke(cr);
                       // The shelf spans x = 140 to 405, centred on 272.5, the middle of the
                       // panel.
                       roundedRect(cr, 140, 150, 265, 52, 26); // star shelf
                       cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
                       cairo_fill(cr);
                   }});
    art.push_back(plate("e_panel_text", 155, 47.5));
    art.push_back(plate("e_panel_textbig", 210, 47.5));
    art.push_back({.name = "greentop", .w = 312.5, .h = 62, .draw = [](cairo_t* cr, const Context&) {
                       // A band across the tile's top with rounded upper corners.
                       double w = 312.5, h = 62, r = 24;
                       // The outline goes up the left side, over the top and down the right.
                       // cairo_arc joins the current point to its start with a straight line, so
                       // the top edge between the two corners needs no call of its own, and
                       // closing the path draws the flat bottom.
                       cairo_move_to(cr, 8, h - 6);
                       cairo_line_to(cr, 8, r + 4);
                       cairo_arc(cr, 8 + r, 4 + r, r, kPi, 1.5 * kPi);
                       cairo_arc(cr, w - 8 - r, 4 + r, r, 1.5 * kPi, 2 * kPi);
                       cairo_line_to(cr, w - 8, h - 6);
                       cairo_close_path(cr);
                       verticalGradient(cr, 4, h, greenTop, greenBottom);
                       cairo_fill_preserve(cr);
                       setColor(cr, greenEdge);
                       cairo_set_line_width(cr, 3);
                       cairo_stroke(cr);
                   }});
    art.push_back(ribbon("victorytitle", 547.5, 140, hex(0xFF9B5A), hex(0xE8452E), hex(0x9A2417), ""));
    art.push_back(ribbon("losetitle", 547.5, 170, hex(0x9DB3C8), hex(0x5C7590), hex(0x34465A), "Defeat"));
    art.push_back(bar("backprogress", false));
    art.push_back(bar("fillprogress", true));
    art.push_back({.name = "pritem", .w = 74, .h = 40, .draw = [](cairo_t* cr, const Context&) {
                       // A marker bubble pointing down at the fill's end.
                       roundedRect(cr, 4, 2, 66, 28, 14);
                       // The pointer is a second part of the bubble's path, so shadow, fill and
                       // outline treat both together. Its base at y = 29 lies one point inside the
                       // bubble, which ends at 30, and its tip is at the middle of the width, x =
                       // 37.
                       cairo_move_to(cr, 30, 29);
                       cairo_line_to(cr, 37, 38);
                       cairo_line_to(cr, 44, 29);
                       cairo_close_path(cr);
                       dropShadow(cr, 2, 1.5, 0.3);
                       verticalGradient(cr, 2, 38, yellowTop, yellowBottom);
                       cairo_fill_preserve(cr);
                       setColor(cr, yellowEdge);
                       cairo_set_line_width(cr, 2.5);
                       cairo_stroke(cr);
                       starPath(cr, 37, 16, 9, 4.2);
                       cairo_set_source_rgb(cr, 1, 1, 1);
                       cairo_fill(cr);
                   }});
    art.push_back(star("star-on", goldTop, goldBottom, goldEdge, false));
    // Drawn as a full star, so it has the same shadow and light spot as star-on and differs from
    // it in colour alone.
    art.push_back(star("star-no", hex(0xFF9A8A), hex(0xD9263D), hex(0x8A1020), false));
    art.push_back(star("star-off", hex(0xE3E8EE), hex(0xB7C2CE), hex(0x7D8A99), true));
    art.push_back(ring("circle", hex(0x3FBF2A), false));
    art.push_back(ring("circle-no", hex(0xE3303A), true));
    art.push_back({.name = "circlemask", .w = 128, .h = 128, .draw = [](cairo_t* cr, const Context&) {
                       // The radius stops half a point short of the image's edge, which leaves
                       // room for the smoothed rim.
                       cairo_arc(cr, 64, 64, 63.5, 0, 2 * kPi);
                       cairo_set_source_rgb(cr, 1, 1, 1);
                       cairo_fill(cr);
                   }});
    art.push_back({.name = "error", .w = 75, .h = 66.5, .draw = [](cairo_t* cr, const Context&) {
                       cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                       // cairo_stroke clears the path, so the cross is built anew for the second
                       // pass. The 19-point white line under the 11-point red one leaves a 4-point
                       // white border, and the round caps carry it around the ends: the white
                       // reaches from x = 7.5 to 67.5 in a width of 75.
                       auto cross = [&] {
                           cairo_move_to(cr, 17, 13);
                           cairo_line_to(cr, 58, 53.5);
                           cairo_move_to(cr, 58, 13);
                           cairo_line_to(cr, 17, 53.5);
                       };
                       cross();
                       cairo_set_line_width(cr, 19);
                       dropShadow(cr, 3, 2, 0.35, true);
                       cairo_set_source_rgb(cr, 1, 1, 1);
                       cairo_stroke(cr);
                       cross();
                       cairo_set_line_width(cr, 11);
                       verticalGradient(cr, 10, 56, redTop, redBottom);
                       cairo_stroke(cr);
                   }});
    return art;
}

} // namespace assetgen::ui
